#pragma once

#include "views/SentenceRow.h"

// What the waveform strip and the pages area have in common: they show one
// of the course model's two rows of sentence components (not owned), only
// the components in or near the view being made and shown, and open the
// sentence menu from their empty background.
class SentencesContainer : public Component
{
public:
    SentencesContainer();
    ~SentencesContainer() override;

    // The row of components to show (owned by the course model), or nullptr;
    // the container places each component the row makes.
    void setSentences (SentenceRow* sentencesToShow);
    SentenceRow* getSentences() const noexcept { return sentences; }
    int getNumSentences() const noexcept { return sentences != nullptr ? sentences->size() : 0; }

    // Lays out the row anew (a course was opened).
    virtual void addAllSentences();
    // A sentence was added at index / removed from index (its length in
    // samples given); the model has already changed the row.
    virtual void sentenceInserted (int index);
    virtual void sentenceRemoved (int index, int removedSamples);

    void mouseUp (const MouseEvent&) override;
    void parentSizeChanged() override;

protected:
    // A component the row has just made: the container places it.
    virtual void sentenceMade (int, SentenceComponent*) {}
    // A sentence without a component changed its look.
    virtual void sentenceChanged (int) {}

    SentenceRow* sentences = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SentencesContainer)
};
