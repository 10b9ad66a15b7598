#pragma once

#include "views/PageSentence.h"
#include "views/ReviewAnswer.h"

class ReviewSentence;

// The answer editor of a review card: locked (read-only, no caret) until the
// learner opens it for typing by a double-click or the card's beginAnswer.
class TransTextEditor : public TextEditor
{
public:
    explicit TransTextEditor (ReviewSentence& owner);
    ~TransTextEditor() override;

    ReviewSentence& getOwnerSentence() const noexcept { return ownerSentence; }
    bool isEditing() const noexcept { return editing; }

    void mouseDown (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseDoubleClick (const MouseEvent&) override;
    // Ctrl+R replays the word the last checked answer got wrong.
    bool keyPressed (const KeyPress&) override;

    static KeyPress replayWrongWordKey() { return KeyPress ('r', ModifierKeys::commandModifier, 0); }

private:
    friend class ReviewSentence;

    ReviewSentence& ownerSentence;
    bool editing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransTextEditor)
};

// The page card of a sentence while its course is being reviewed. A due card
// asks for the foreign text in its answer editor instead of showing it:
// Return checks the answer, marks the first wrong word and counts the tries
// down ("AtMostWhenReviewWrong"); the result goes to the listeners, which
// reschedule the sentence.
class ReviewSentence : public PageSentence,
                       public Button::Listener,
                       public TextEditor::Listener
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

    // Opens the editor for typing as a double-click on it does.
    void openForTyping();

    // Ends typing: read-only, no caret, no selection, out of the modal state.
    void lockAnswer();

    // Selects the word of the typed text that starts at `from` (up to the
    // next separator character), or the single character there.
    void markFirstDifference (int from);

    // The word of the foreign text (counted between white space from 0) at
    // which the last checked answer went wrong; -1 before any wrong answer
    // and after a right one.
    int getWrongWord() const noexcept { return wrongWord; }
    // Plays that word alone; false when there is none.
    bool replayWrongWord();

    int getTriesLeft() const noexcept { return answer.getTriesLeft(); }
    int getWrongTries() const noexcept { return answer.getWrongTries(); }

    TransTextEditor& getAnswerEditor() const noexcept { return *answerEditor; }
    TextButton& getInterpretButton() const noexcept { return *interpretButton; }

    void applyTextStyle() override;
    void resized() override;

    void buttonClicked (Button*) override;
    void textEditorReturnKeyPressed (TextEditor&) override;
    void textEditorEscapeKeyPressed (TextEditor&) override;

private:
    void checkAnswer();
    void reportReviewed (bool counted);
    static bool isTypedReviewCounted();
    static int getAllowedTries();

    std::unique_ptr<TransTextEditor> answerEditor;
    std::unique_ptr<TextButton> interpretButton;
    ReviewAnswer answer;
    bool isDue = false;
    int wrongWord = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReviewSentence)
};
