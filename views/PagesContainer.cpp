/*
 * Splits the sentences into pages, lays these out in a row or column on a holder that carries the
 * zoom, and fills them with cards only near the view. A change in the sentences updates the count
 * and goes through rebuildPages, which deals out the ranges and ends in resized. That sizes the
 * holder and this component, then calls updateShownPages, as do scrolling and a card made
 * elsewhere. Card positions are computed from the layout, so a sentence can be scrolled to before
 * its card is on a page.
 */
#include "views/PagesContainer.h"
#include "base/InterfaceTypeface.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    int pageWidthSetting()  { return systemData != nullptr ? systemData->pageWidth : 660; }
    int pageHeightSetting() { return systemData != nullptr ? systemData->pageHeight : 550; }
    bool horizontalSetting() { return systemData != nullptr && systemData->pageHorArrange; }
}

PagesContainer::PagesContainer()
{
    // The holder carries the zoom; only the pages on it take clicks.
    pageHolder.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (pageHolder);

    popupButton = std::make_unique<PopupMenuComponent>();
    popupButton->setAlwaysOnTop (true);
    addAndMakeVisible (popupButton.get());

    resetLayout();
}

PagesContainer::~PagesContainer()
{
    // The cards belong to the course model: take them off the pages first.
    for (auto* page : pages)
        page->removeAllChildren();
}

//==============================================================================
void PagesContainer::addAllSentences()
{
    sentenceCount = getNumSentences();
    // A height of 550 gives (550 - 70) / 118 = 4 cards. The number is kept, since finding the page
    // of a sentence later must use the same one as the ranges.
    sentencesPerPage = Page::cardsPerPage (pageHeightSetting());

    if (sentenceCount > 0)
        rebuildPages (0);
    else
        resized();
}

void PagesContainer::sentenceInserted (int index)
{
    ++sentenceCount;
    rebuildPages (index);
}

void PagesContainer::sentenceRemoved (int index, int)
{
    sentenceCount = jmax (0, sentenceCount - 1);
    rebuildPages (index);
}

void PagesContainer::clearPages()
{
    sentenceCount = 0;
    pageCount = 0;

    for (auto* page : pages)
        page->removeAllChildren();

    pages.clear();
    pageZoom = 1.0f;
    pageHolder.setTransform ({});
    resized();
    resized();
    repaint();
}

// The page count rounds up: 9 sentences at 4 a page make (9 + 3) / 4 = 3 pages, the last with one
// card. A change at sentence 6 starts at page 1, counted from 0; page 0 keeps its range and cards,
// while the pages from there on are emptied and filled again once they are near the view.
void PagesContainer::rebuildPages (int fromSentence)
{
    pageCount = (sentenceCount + sentencesPerPage - 1) / sentencesPerPage;

    // (Pages go on the holder when they come near the view.)
    pages.ensureStorageAllocated (pageCount);

    while (pages.size() < pageCount)
        pages.add (new Page());

    while (pages.size() > pageCount)
        pages.removeLast();

    const int available = jmin (sentenceCount, getNumSentences());

    for (int p = jmax (0, fromSentence) / sentencesPerPage; p < pages.size(); ++p)
    {
        const int first = jmin (available, p * sentencesPerPage);
        pages.getUnchecked (p)->setSentenceRange ({ first, jmin (available, first + sentencesPerPage) });
    }

    const auto numberColour = (systemData != nullptr ? systemData->foreignTextColour : Colours::black).withAlpha (0.4f);

    for (int i = 0; i < pages.size(); ++i)
    {
        auto& label = pages.getUnchecked (i)->getNumberLabel();
        label.setText (String (i + 1) + " / " + String (pageCount), dontSendNotification);
        label.setColour (Label::textColourId, numberColour);
    }

    resized();
}

//==============================================================================
void PagesContainer::setHintSource (std::function<String()> source)
{
    hintSource = std::move (source);
    repaint();
}

String PagesContainer::getHintText() const
{
    return pages.isEmpty() && hintSource != nullptr ? hintSource() : String();
}

void PagesContainer::paint (Graphics& g)
{
    const auto hint = getHintText();

    if (hint.isEmpty())
        return;

    // Centred in the part of the area that is in view.
    const auto area = (viewport != nullptr ? viewport->getViewArea() : getLocalBounds()).reduced (30, 20);
    const auto background = systemData != nullptr ? systemData->pagesBgColour : Colour (0xff333333);
    const auto lines = StringArray::fromLines (hint);

    AttributedString text;
    text.setJustification (Justification::centred);
    text.setLineSpacing (8.0f);

    for (int i = 0; i < lines.size(); ++i)
    {
        // The first line says what to do; the others, smaller, tell more.
        const bool first = i == 0;
        text.append (lines[i] + (i + 1 < lines.size() ? "\n" : ""),
                     InterfaceTypeface::getFont (first ? 22.0f : 17.0f).withStyle (first ? Font::bold : Font::plain),
                     background.contrasting (first ? 0.7f : 0.55f));
    }

    TextLayout layout;
    layout.createLayout (text, (float) area.getWidth());
    // Capped at the area's height: a taller box kept on the centre would start above the area and
    // push the first line out of it.
    const float height = jmin (layout.getHeight(), (float) area.getHeight());
    layout.draw (g, area.toFloat().withSizeKeepingCentre ((float) area.getWidth(), height));
}

// Pages are placed on the holder in unzoomed coordinates, 20 apart: at a width of 660 a row starts
// them at 20, 700 and 1380. The zoom enters only in the size of this component, so that the scroll
// range fits the scaled holder.
void PagesContainer::resized()
{
    const int visibleWidth = viewport != nullptr ? viewport->getMaximumVisibleWidth() : getWidth();
    const int visibleHeight = viewport != nullptr ? viewport->getMaximumVisibleHeight() : getHeight();
    const int pageWidth = pageWidthSetting();
    const int pageHeight = pageHeightSetting();
    const int minW = jmax (visibleWidth, pageWidth + 40);
    const int minH = jmax (visibleHeight, pageHeight + 40);
    int contentWidth = 0, contentHeight = 0;

    if (horizontalSetting())
    {
        int x = 20;

        for (auto* page : pages)
        {
            page->setBounds (x, 0, page->getWidth(), page->getHeight());
            x += pageWidth + 20;
        }

        pageHolder.setSize (x, pageHeight);
        contentWidth = pageHolder.getWidth();
        contentHeight = minH;
    }
    else
    {
        int y = 20;

        for (auto* page : pages)
        {
            page->setBounds (0, y, page->getWidth(), page->getHeight());
            y += pageHeight + 20;
        }

        pageHolder.setSize (pageWidth, y);
        contentWidth = minW;
        contentHeight = pageHolder.getHeight();
    }

    // Changing the size calls this again, which then finds nothing to change.
    setSize (jmax (minW, (int) (contentWidth * pageZoom)), jmax (minH, (int) (contentHeight * pageZoom)));

    if (pageZoom == 1.0f)
        pageHolder.setCentreRelative (0.5f, 0.5f);

    updateShownPages();
}

void PagesContainer::moved()
{
    // The viewport scrolls by moving this component, so scrolling gets here and brings the pages
    // up to date.
    updateShownPages();
}

void PagesContainer::updateShownPages()
{
    // Filling a page can make cards, and sentenceMade calls this again; the inner call must not
    // touch the pages while the loop runs.
    if (updatingShown)
        return;

    const ScopedValueSetter<bool> updating (updatingShown, true);

    // The view (the viewport's content moves opposite to it) and one view
    // more on every side, on the holder.
    const auto view = viewport != nullptr ? Rectangle<int> (-getX(), -getY(), viewport->getMaximumVisibleWidth(),
                                                            viewport->getMaximumVisibleHeight())
                                          : getLocalBounds();
    // A view of 800 by 600 grows to 2400 by 1800. getLocalArea undoes the zoom, so the result can
    // be compared with the page bounds.
    const auto near = pageHolder.getLocalArea (this, view.expanded (view.getWidth(), view.getHeight()));

    for (auto* page : pages)
    {
        if (page->getBounds().intersects (near))
        {
            if (! page->isFilled() && sentences != nullptr)
                page->fill (*sentences);

            if (page->getParentComponent() != &pageHolder)
                pageHolder.addAndMakeVisible (page);
        }
        else if (page->getParentComponent() == &pageHolder && ! page->hasKeyboardFocus (true))
        {
            // The page keeps its cards and stays filled, so it comes back without asking the row
            // again. A page with the keyboard focus in it isn't taken off, as that would take the
            // focus from an open text editor.
            pageHolder.removeChildComponent (page);
        }
    }
}

void PagesContainer::sentenceMade (int index, SentenceComponent* card)
{
    // A card made for someone else goes on its page when the page is out.
    if (auto* page = pages[index / jmax (1, sentencesPerPage)])
        if (page->isFilled() && page->getSentenceRange().contains (index) && card->getParentComponent() != page)
            page->setSentenceRange (page->getSentenceRange());

    // Setting the same range again has emptied the page; this refills it, now with the new card,
    // if it is near the view.
    updateShownPages();
}

Rectangle<int> PagesContainer::getCardArea (int index) const
{
    auto* page = pages[index / jmax (1, sentencesPerPage)];

    if (page == nullptr || index < 0)
        return {};

    // With 4 cards a page, sentence 6 is in slot 2 of page 1, its top at 40 + 2 * 118 = 276 on the
    // page. The geometry must match Page::resized, which places the real cards.
    const int slot = index - page->getSentenceRange().getStart();
    const Rectangle<int> card (Page::margin, Page::margin + slot * Page::cardStep, page->getWidth() - 70,
                               Page::cardHeight);
    return getLocalArea (&pageHolder, card + page->getPosition());
}

void PagesContainer::zoomPages (bool zoomIn)
{
    const auto viewPosition = viewport != nullptr ? viewport->getViewPosition() : Point<int>();
    const float s = zoomIn ? 1.05f : 0.95f;
    const auto t = pageHolder.getTransform();

    AffineTransform zoomed (t.mat00 * s, t.mat01 * s, t.mat02 * s, t.mat10 * s, t.mat11 * s, t.mat12 * s);
    pageZoom = (std::abs (zoomed.mat00) + std::abs (zoomed.mat11)) / 2.0f;

    // Near 1 the zoom snaps to exactly 1, the value resized tests for before it centres the
    // holder. One step in and one out give 1.05 * 0.95 = 0.9975, so 1 again. The limits themselves
    // don't snap, or a single step could never leave 1.
    if (pageZoom > 0.95f && pageZoom < 1.05f)
    {
        pageZoom = 1.0f;
        zoomed = {};
    }
    else if (pageZoom < minimumZoom)
    {
        pageZoom = minimumZoom;
        zoomed = AffineTransform::scale (minimumZoom);
    }
    else if (pageZoom > maximumZoom)
    {
        pageZoom = maximumZoom;
        zoomed = AffineTransform::scale (maximumZoom);
    }

    pageHolder.setTransform (zoomed);
    resized();

    if (viewport != nullptr)
    {
        // The squares of 1.05 and 0.95: zooming in takes a view position of 190 to 200 * 1.1025,
        // cut to 220.
        const double f = zoomIn ? 1.1025 : 0.9025;
        viewport->setViewPosition ((int) ((viewPosition.x + 10) * f), (int) ((viewPosition.y + 10) * f));
    }
}

void PagesContainer::resetZoom()
{
    pageZoom = 1.0f;
    pageHolder.setTransform ({});
    resized();
}

void PagesContainer::toggleArrangement()
{
    if (systemData == nullptr)
        return;

    systemData->pageHorArrange = ! systemData->pageHorArrange;
    resized();
    systemData->saveSettings();
}

void PagesContainer::bringCardIntoView (Component* card)
{
    if (sentences != nullptr)
        if (auto* s = dynamic_cast<SentenceComponent*> (card))
            bringSentenceIntoView (sentences->indexOf (s));
}

void PagesContainer::bringSentenceIntoView (int index)
{
    // From the pages' layout: the card may not be on its page yet.
    const auto area = getCardArea (index);

    if (viewport == nullptr || ! isPositiveAndBelow (index, sentenceCount) || area.isEmpty())
        return;

    const int x = area.getX(), y = area.getY();
    const int cw = pages[index / jmax (1, sentencesPerPage)]->getWidth() - 70;
    const int viewWidth = viewport->getViewWidth();
    const int viewHeight = viewport->getViewHeight();
    auto view = viewport->getViewPosition();

    if (x + cw / 2 != view.x + viewWidth / 2)
    {
        // Centres the card but keeps at least 50 pixels to its left: with a card 590 wide, a view
        // of 800 leaves (800 - 590) / 2 = 105, while one of 640 leaves 25 and so uses 50.
        const int f = (viewWidth - cw) / 2;
        viewport->setViewPosition (x - jmax (f, 50), view.y);
        view = viewport->getViewPosition();
    }

    // In a view 600 high at position 0, a card at 394 stays put, as 514 is above the bottom; for
    // one at 512 the sum is 632, so the view moves to 452 and shows the card 60 below its top.
    if (y > view.y + 20 && y + 120 < view.y + viewHeight)
        return;

    viewport->setViewPosition (view.x, y - 60);
}

void PagesContainer::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    if (e.mods.withoutMouseButtons() == ModifierKeys (ModifierKeys::commandModifier) && getNumSentences() > 0)
    {
        if (wheel.deltaY != 0)
            zoomPages (wheel.deltaY > 0);

        return;
    }

    if (viewport == nullptr || wheel.deltaY == 0)
        return;

    // Plain wheel along the pages, Shift across them.
    const bool alongHorizontal = horizontalSetting() != e.mods.isShiftDown();
    // Just the sign of deltaY counts: an event moves 4 steps horizontally or 2 vertically, however
    // far the wheel turned.
    const bool down = wheel.deltaY < 0;

    if (alongHorizontal)
        viewport->getHorizontalScrollBar().moveScrollbarInSteps (down ? 4 : -4, sendNotificationSync);
    else
        viewport->getVerticalScrollBar().moveScrollbarInSteps (down ? 2 : -2, sendNotificationSync);
}
