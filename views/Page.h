#pragma once

#include "views/SentencesContainer.h"

// One paper-like page of the pages area: a run of page cards, one below the
// other, and the page number.
class Page : public SentencesContainer
{
public:
    Page();
    ~Page() override;

    // The cards shown on this page (not owned), in order.
    Array<SentenceComponent*>& getPageSentences() noexcept { return pageSentences; }
    Label& getNumberLabel() noexcept { return numberLabel; }

    void paint (Graphics&) override;
    void resized() override;
    void parentSizeChanged() override {}

    // Card geometry on a page.
    static constexpr int cardHeight = 100;
    static constexpr int cardStep = 118;
    static constexpr int margin = 40;

    // Cards per page for a page height (at least one).
    static int cardsPerPage (int pageHeight) noexcept { return jmax (1, (pageHeight - 70) / cardStep); }

private:
    Array<SentenceComponent*> pageSentences;
    Label numberLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
