#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "views/ViewTestSupport.h"
#include "views/PagesContainer.h"
#include "views/LearnSentence.h"
#include "app/window/MainComponent.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    // Cards of one-second sentences in a pages viewport of 800 x 600, with the
    // default pages (660 x 550, 4 cards each, one below the other).
    struct PagesFixture
    {
        explicit PagesFixture (int numCards)
        {
            for (int i = 0; i < numCards; ++i)
                addCard (i);

            pages.setViewport (&viewport);
            viewport.setViewedComponent (&pages, false);
            viewport.setSize (800, 600);
            pages.setSentences (&cards);
            pages.resetLayout();
        }

        ~PagesFixture()
        {
            viewport.setViewedComponent (nullptr, false);
            cards.clear();
        }

        SentenceComponent* addCard (int index)
        {
            return cards.insert (index, new LearnSentence (thumbnail, index * 44100, (index + 1) * 44100));
        }

        Array<SentenceComponent*> cardsOnPage (int page) { return pages.getPage (page)->getPageSentences(); }

        StringArray pageNumbers()
        {
            StringArray numbers;

            for (int i = 0; i < pages.getNumPages(); ++i)
                numbers.add (pages.getPage (i)->getNumberLabel().getText());

            return numbers;
        }

        ScopedServices services;
        AudioThumbnailCache cache { 1 };
        AudioThumbnail thumbnail { 64, *formatManager, cache };
        SentenceRow cards;
        MainComponent::SentencesViewport viewport;
        PagesContainer pages;
    };
}

TEST (PagesContainer, NineCardsMakeThreeNumberedPages)
{
    PagesFixture f (9);

    EXPECT_EQ (f.pages.getSentencesPerPage(), 4);
    EXPECT_EQ (f.pages.getNumPages(), 3);
    EXPECT_EQ (f.pageNumbers(), StringArray ({ "1 / 3", "2 / 3", "3 / 3" }));

    for (int i = 0; i < 9; ++i)
    {
        auto* page = f.pages.getPage (i / 4);
        EXPECT_EQ (f.cards[i]->getParentComponent(), page) << i;
        EXPECT_EQ (f.cards[i]->getBounds(), Rectangle<int> (40, 40 + (i % 4) * 118, 660 - 70, 100)) << i;
    }

    // Pages one below the other, 20 pixels apart, centred in the view.
    auto& holder = f.pages.getPageHolder();
    EXPECT_EQ (f.pages.getPage (1)->getBounds(), Rectangle<int> (0, 20 + 570, 660, 550));
    EXPECT_EQ (holder.getHeight(), 20 + 3 * 570);
    EXPECT_EQ (f.pages.getHeight(), holder.getHeight());
    EXPECT_EQ (f.pages.getWidth(), f.viewport.getMaximumVisibleWidth());
    EXPECT_EQ (holder.getX(), (f.pages.getWidth() - 660) / 2);

    // Removing a card leaves two pages; the third is deleted.
    Component::SafePointer<Page> third (f.pages.getPage (2));
    f.cards.remove (8);
    f.pages.sentenceRemoved (8, 44100);
    EXPECT_EQ (f.pages.getNumPages(), 2);
    EXPECT_EQ (third.getComponent(), nullptr);
    EXPECT_EQ (f.pageNumbers(), StringArray ({ "1 / 2", "2 / 2" }));

    // Inserting at index 5 refills the second page only.
    const auto firstPage = f.cardsOnPage (0);
    auto* inserted = f.addCard (5);
    f.pages.sentenceInserted (5);
    EXPECT_EQ (f.cardsOnPage (0), firstPage);
    EXPECT_EQ (f.cardsOnPage (1), Array<SentenceComponent*> ({ f.cards[4], inserted, f.cards[6], f.cards[7] }));
    EXPECT_EQ (f.pages.getNumPages(), 3);
    EXPECT_EQ (f.cardsOnPage (2), Array<SentenceComponent*> ({ f.cards[8] }));
    EXPECT_EQ (f.pageNumbers(), StringArray ({ "1 / 3", "2 / 3", "3 / 3" }));

    // A closed course: no pages.
    f.cards.clear();
    f.pages.clearPages();
    EXPECT_EQ (f.pages.getNumPages(), 0);
}

TEST (PagesContainer, ZoomSnapsToOneAndStaysBetweenATenthAnd26)
{
    PagesFixture f (5);

    f.pages.zoomPages (true);
    EXPECT_FLOAT_EQ (f.pages.getPageZoom(), 1.05f);
    EXPECT_FLOAT_EQ (f.pages.getPageHolder().getTransform().mat00, 1.05f);
    EXPECT_FLOAT_EQ (f.pages.getPageHolder().getTransform().mat11, 1.05f);
    EXPECT_EQ (f.pages.getHeight(), (int) ((20 + 2 * 570) * 1.05f));

    f.pages.zoomPages (false);
    EXPECT_EQ (f.pages.getPageZoom(), 1.0f);
    EXPECT_TRUE (f.pages.getPageHolder().getTransform().isIdentity());

    f.pages.zoomPages (false);
    EXPECT_FLOAT_EQ (f.pages.getPageZoom(), 0.95f);

    for (int i = 0; i < 100; ++i)
        f.pages.zoomPages (false);

    EXPECT_FLOAT_EQ (f.pages.getPageZoom(), 0.1f);
    EXPECT_TRUE (f.pages.getPageHolder().getTransform() == AffineTransform::scale (0.1f));
    // Never smaller than the view.
    EXPECT_EQ (f.pages.getWidth(), f.viewport.getMaximumVisibleWidth());

    for (int i = 0; i < 200; ++i)
        f.pages.zoomPages (true);

    EXPECT_FLOAT_EQ (f.pages.getPageZoom(), 26.0f);
    EXPECT_TRUE (f.pages.getPageHolder().getTransform() == AffineTransform::scale (26.0f));

    f.pages.resetZoom();
    EXPECT_EQ (f.pages.getPageZoom(), 1.0f);
    EXPECT_TRUE (f.pages.getPageHolder().getTransform().isIdentity());

    // Ctrl + wheel zooms, but not without cards.
    MouseWheelDetails up {};
    up.deltaY = 0.25f;
    const ModifierKeys ctrl (ModifierKeys::commandModifier);
    f.pages.mouseWheelMove (makeMouseEvent (f.pages, { 10, 10 }, { 10, 10 }, ctrl), up);
    EXPECT_FLOAT_EQ (f.pages.getPageZoom(), 1.05f);

    PagesFixture empty (0);
    empty.pages.mouseWheelMove (makeMouseEvent (empty.pages, { 10, 10 }, { 10, 10 }, ctrl), up);
    EXPECT_EQ (empty.pages.getPageZoom(), 1.0f);
}

TEST (PagesContainer, WheelScrollsAlongThePagesAndShiftAcross)
{
    PagesFixture f (40);
    MouseWheelDetails down {};
    down.deltaY = -0.25f;
    auto wheel = [&] (ModifierKeys mods) { f.pages.mouseWheelMove (makeMouseEvent (f.pages, { 10, 10 }, { 10, 10 }, mods), down); };

    // Zoomed in, so that there is room to scroll both ways.
    for (int i = 0; i < 10; ++i)
        f.pages.zoomPages (true);

    f.viewport.setViewPosition (0, 0);
    wheel ({});
    EXPECT_EQ (f.viewport.getViewPosition(), Point<int> (0, 2 * 40));
    wheel (ModifierKeys (ModifierKeys::shiftModifier));
    EXPECT_EQ (f.viewport.getViewPosition(), Point<int> (4 * 40, 2 * 40));

    // Side by side the roles swap.
    systemData->pageHorArrange = true;
    f.pages.resized();
    f.viewport.setViewPosition (0, 0);
    wheel ({});
    EXPECT_EQ (f.viewport.getViewPosition(), Point<int> (4 * 40, 0));
    wheel (ModifierKeys (ModifierKeys::shiftModifier));
    EXPECT_EQ (f.viewport.getViewPosition(), Point<int> (4 * 40, 2 * 40));
}

TEST (PagesContainer, SideBySideAndPageNumberPlaces)
{
    PagesFixture f (9);

    f.pages.toggleArrangement();
    EXPECT_TRUE (systemData->pageHorArrange);
    EXPECT_EQ (f.pages.getPage (1)->getBounds(), Rectangle<int> (20 + 680, 0, 660, 550));
    EXPECT_EQ (f.pages.getPageHolder().getWidth(), 20 + 3 * 680);
    EXPECT_EQ (f.pages.getWidth(), 20 + 3 * 680);
    f.pages.toggleArrangement();
    EXPECT_FALSE (systemData->pageHorArrange);

    struct Case { int place; bool visible; Point<int> topLeft; };
    const Case cases[] = {
        { 0, false, {} },
        { 1, true, { 5, 5 } },
        { 2, true, { 330 - 45, 17 - 10 } },
        { 3, true, { 660 - 90 - 10, 5 } },
        { 4, true, { 5, 550 - 30 } },
        { 5, true, { 330 - 45, 550 - 17 - 10 } },
        { 6, true, { 660 - 90 - 10, 550 - 30 } },
        { 9, false, {} },
    };

    for (auto& c : cases)
    {
        systemData->pageNumberPlace = c.place;
        f.pages.resetLayout();
        auto& label = f.pages.getPage (0)->getNumberLabel();
        EXPECT_EQ (label.isVisible(), c.visible) << c.place;

        if (c.visible)
        {
            EXPECT_EQ (label.getPosition(), c.topLeft) << c.place;
        }
    }
}

TEST (PagesContainer, BringsTheCurrentCardIntoView)
{
    PagesFixture f (20);
    const int viewHeight = f.viewport.getViewHeight();

    // Card 13 is the second card of page 4.
    f.pages.bringCardIntoView (f.cards[13]);
    const int cardY = 20 + 3 * 570 + 40 + 118;
    EXPECT_EQ (f.viewport.getViewPositionY(), cardY - 60);

    // Already well inside the view: nothing moves.
    f.pages.bringCardIntoView (f.cards[14]);
    EXPECT_EQ (f.viewport.getViewPositionY(), cardY - 60);

    // Too close to the bottom edge: it moves up to 60 pixels below the top.
    const int y16 = 20 + 4 * 570 + 40;
    ASSERT_GE (y16 + 120, cardY - 60 + viewHeight);
    f.pages.bringCardIntoView (f.cards[16]);
    EXPECT_EQ (f.viewport.getViewPositionY(), y16 - 60);

    // Zoomed, the card's place on screen counts.
    for (int i = 0; i < 15; ++i)
        f.pages.zoomPages (true);

    f.pages.bringCardIntoView (f.cards[0]);
    const auto topLeft = f.pages.getLocalPoint (f.cards[0], Point<int>());
    const auto view = f.viewport.getViewPosition();
    EXPECT_GT (topLeft.y, view.y + 20 - 1);
    EXPECT_LT (topLeft.y + 120, view.y + viewHeight + 1);
    // Centred across: (view width - card width) / 2 to its left.
    EXPECT_EQ (view.x, topLeft.x - (f.viewport.getViewWidth() - 590) / 2);
}
