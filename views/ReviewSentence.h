#pragma once

#include "views/PageSentence.h"

// The page card of a sentence while its course is being reviewed. A due card
// asks for the foreign text in its answer editor instead of showing it.
class ReviewSentence : public PageSentence
{
public:
    // isDue: the sentence is unfamiliar and its review date has come.
    ReviewSentence (AudioThumbnail& thumbnail, int startSample, int endSample, bool isDue);
    ~ReviewSentence() override;

    // Clearing the flag ends the card's due state for good.
    void setNeedReview (bool shouldNeedReview) override;

    bool isDueForReview() const noexcept { return isDue; }

    // The answer typed so far equals the foreign text (both trimmed).
    bool answerMatches() const;

    // Opens the answer editor for typing when the card is due and not yet
    // answered, with the keyboard focus; false otherwise.
    bool beginAnswer();

    TextEditor& getAnswerEditor() const noexcept { return *answerEditor; }

protected:
    std::unique_ptr<TextEditor> answerEditor;
    bool isDue = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReviewSentence)
};
