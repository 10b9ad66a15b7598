#pragma once

#include "views/SentenceComponent.h"

// What the waveform strip and the pages area have in common: they show one
// of the course model's two rows of sentence components (not owned) and
// open the sentence menu from their empty background.
class SentencesContainer : public Component
{
public:
    SentencesContainer();
    ~SentencesContainer() override;

    // The row of components to show (owned by the course model), or nullptr.
    void setSentences (OwnedArray<SentenceComponent>* sentencesToShow) noexcept { sentences = sentencesToShow; }
    OwnedArray<SentenceComponent>* getSentences() const noexcept { return sentences; }
    int getNumSentences() const noexcept { return sentences != nullptr ? sentences->size() : 0; }

    // Shows every component of the row, then lays them out.
    virtual void addAllSentences();
    // A sentence was added at index / removed from index (its length in
    // samples given); the model has already changed the row.
    virtual void sentenceInserted (int index);
    virtual void sentenceRemoved (int index, int removedSamples);

    void mouseUp (const MouseEvent&) override;
    void parentSizeChanged() override;

protected:
    OwnedArray<SentenceComponent>* sentences = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SentencesContainer)
};
