#pragma once

#include "views/SentencesContainer.h"

// One paper-like page of the pages area: a run of page cards, one below the
// other, and the page number. The page knows which sentences are its cards;
// the cards are put on it (made if need be) when it comes near the view.
class Page : public SentencesContainer
{
public:
    Page();
    ~Page() override;

    // The cards shown on this page (not owned), in order; empty until the
    // page is filled.
    Array<SentenceComponent*>& getPageSentences() noexcept { return pageSentences; }

    // The sentences whose cards belong on this page; a new range empties it.
    void setSentenceRange (Range<int> sentencesOnPage);
    Range<int> getSentenceRange() const noexcept { return range; }
    // Puts the cards of its range on the page, made by the row.
    void fill (SentenceRow& row);
    bool isFilled() const noexcept { return filled; }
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
    void empty();

    Array<SentenceComponent*> pageSentences;
    Range<int> range;
    bool filled = false;
    Label numberLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
