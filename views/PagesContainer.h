#pragma once

#include "views/Page.h"
#include "views/PopupMenuComponent.h"

// The pages area: the course's page cards distributed in order over
// fixed-size pages, arranged one below the other (or side by side), zoomable
// between 0.1 and 26, with the floating menu button on top. It sits in a
// scrolling viewport; it owns the pages, the course model owns the cards.
// Only the pages in or near the view are on the page holder, with their
// cards; the others wait, empty, until they come near.
class PagesContainer : public SentencesContainer
{
public:
    PagesContainer();
    ~PagesContainer() override;

    void setViewport (Viewport* viewportToUse) noexcept { viewport = viewportToUse; }
    Viewport* getViewport() const noexcept { return viewport; }

    // Counts the cards and the cards per page again, then rebuilds the
    // pages (when there are cards) and lays out.
    void addAllSentences() override;
    void resetLayout() { addAllSentences(); }
    void sentenceInserted (int index) override;
    void sentenceRemoved (int index, int removedSamples) override;

    // Deletes every page and resets the zoom (a course was closed).
    void clearPages();
    // Refills the pages from the one holding card fromSentence onwards,
    // adding or deleting pages at the end, and numbers them all.
    void rebuildPages (int fromSentence);

    // Zooms by 5 %, snapping to 1.0 near it and keeping within 0.1 to 26.
    void zoomPages (bool zoomIn);
    // Back to zoom 1.0 ("All pages no zoom").
    void resetZoom();
    // Pages side by side instead of one below the other, or back; saved.
    void toggleArrangement();

    // Scrolls so that a card is in view: centred horizontally, and with some
    // room above when it was not fully visible.
    void bringCardIntoView (Component* card);
    void bringSentenceIntoView (int index);
    // Where the card of sentence index lies (or would lie) in the area.
    Rectangle<int> getCardArea (int index) const;

    int getNumPages() const noexcept { return pages.size(); }
    Page* getPage (int index) const noexcept { return pages[index]; }
    int getSentencesPerPage() const noexcept { return sentencesPerPage; }
    float getPageZoom() const noexcept { return pageZoom; }
    Component& getPageHolder() noexcept { return pageHolder; }
    PopupMenuComponent& getPopupButton() noexcept { return *popupButton; }

    // While there are no pages (no course is open) the area shows a short
    // centred hint from this source (one paragraph per line); an empty text
    // shows nothing. The source is asked whenever the area is painted.
    void setHintSource (std::function<String()> source);
    // The hint shown now: empty while there are pages.
    String getHintText() const;

    void paint (Graphics&) override;
    void resized() override;
    void moved() override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;

    static constexpr float minimumZoom = 0.1f;
    static constexpr float maximumZoom = 26.0f;

protected:
    void sentenceMade (int index, SentenceComponent*) override;

private:
    // Puts the pages in or near the view on the holder, filled, and takes
    // the others off.
    void updateShownPages();

    OwnedArray<Page> pages;
    bool updatingShown = false;
    Viewport* viewport = nullptr;
    std::unique_ptr<PopupMenuComponent> popupButton;
    int sentencesPerPage = 4;
    int sentenceCount = 0;
    int pageCount = 0;
    Component pageHolder;
    float pageZoom = 1.0f;
    std::function<String()> hintSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PagesContainer)
};
