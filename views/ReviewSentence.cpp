#include "views/ReviewSentence.h"
#include "base/CommandIds.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "views/SentenceWords.h"


//==============================================================================
TransTextEditor::TransTextEditor (ReviewSentence& owner)
    : TextEditor ("answerEditor"), ownerSentence (owner)
{
}

TransTextEditor::~TransTextEditor() = default;

void TransTextEditor::mouseDown (const MouseEvent& e)
{
    Component::SafePointer<Component> safeThis (this);
    ownerSentence.mouseDown (e.getEventRelativeTo (&ownerSentence));

    if (safeThis != nullptr)
        TextEditor::mouseDown (e);
}

void TransTextEditor::mouseUp (const MouseEvent& e)
{
    Component::SafePointer<Component> safeThis (this);

    // While typing the editor's own menu answers the right button.
    if (! editing)
        ownerSentence.mouseUp (e.getEventRelativeTo (&ownerSentence));

    if (safeThis != nullptr)
        TextEditor::mouseUp (e);
}

void TransTextEditor::mouseDoubleClick (const MouseEvent&)
{
    ownerSentence.openForTyping();
}

bool TransTextEditor::keyPressed (const KeyPress& key)
{
    if (key == replayWrongWordKey() && ownerSentence.replayWrongWord())
        return true;

    return TextEditor::keyPressed (key);
}

//==============================================================================
ReviewSentence::ReviewSentence (AudioThumbnail& thumbnailToUse, int start, int end, bool due)
    : PageSentence (thumbnailToUse, start, end), answer (getAllowedTries()), isDue (due)
{
    answerEditor = std::make_unique<TransTextEditor> (*this);
    answerEditor->setReadOnly (true);
    answerEditor->setCaretVisible (false);
    answerEditor->setPopupMenuEnabled (false);
    answerEditor->setMouseCursor (MouseCursor::NormalCursor);
    answerEditor->setColour (TextEditor::backgroundColourId, Colours::transparentBlack);
    answerEditor->setColour (TextEditor::shadowColourId, Colours::transparentBlack);
    answerEditor->addListener (this);
    addChildComponent (answerEditor.get());

    interpretButton = std::make_unique<TextButton>();
    interpretButton->setSize (22, 22);
    interpretButton->setTooltip (TRANS ("Interpret and contrast audition"));
    interpretButton->setColour (TextButton::buttonColourId, Colours::red);
    interpretButton->addListener (this);
    addChildComponent (interpretButton.get());

    applyTextStyle();
}

ReviewSentence::~ReviewSentence()
{
    // A card deleted while its editor is typing leaves no modal component
    // behind.
    if (answerEditor->isCurrentlyModal (false))
        answerEditor->exitModalState (0);
}

int ReviewSentence::getAllowedTries()
{
    return systemData != nullptr ? systemData->atMostWhenReviewWrong : 2;
}

bool ReviewSentence::isTypedReviewCounted()
{
    return systemData != nullptr && systemData->transWhenReview;
}

//==============================================================================
void ReviewSentence::setNeedReview (bool shouldNeedReview)
{
    needReview = shouldNeedReview;

    if (! shouldNeedReview)
        isDue = false;

    if (! isDue)
        lockAnswer();

    answerEditor->setVisible (needReview && isDue);
    interpretButton->setVisible (needReview && isDue);
    foreignLabel->setVisible (! isDue);
    resized();
    repaint();
}

void ReviewSentence::resized()
{
    PageSentence::resized();

    if (needReview && isDue)
    {
        interpretButton->setTopLeftPosition (1, 4);
        answerEditor->setBounds (foreignLabel->getBounds());
    }
}

void ReviewSentence::applyTextStyle()
{
    PageSentence::applyTextStyle();

    if (systemData == nullptr || answerEditor == nullptr)
        return;

    answerEditor->applyFontToAllText (systemData->foreignFont.withStyle (systemData->foreignFontStyle));
    answerEditor->setColour (TextEditor::focusedOutlineColourId, systemData->pageReviewThumbColour.withAlpha (0.6f));
}

//==============================================================================
bool ReviewSentence::answerMatches() const
{
    return ReviewAnswer::matches (foreignLabel->getText(), answerEditor->getText());
}

void ReviewSentence::markFirstDifference (int from)
{
    if (! needReview)
        return;

    auto& editor = *answerEditor;
    editor.setVisible (true);
    editor.setReadOnly (false);
    editor.setCaretVisible (true);

    if (editor.isShowing())
        editor.grabKeyboardFocus();

    editor.setHighlightedRegion (ReviewAnswer::wordAt (editor.getText().trim(), from));
}

void ReviewSentence::lockAnswer()
{
    auto& editor = *answerEditor;
    editor.setReadOnly (true);
    editor.setCaretVisible (false);
    editor.setPopupMenuEnabled (false);
    editor.setMouseCursor (MouseCursor::NormalCursor);
    editor.setHighlightedRegion ({});
    editor.setCaretPosition (0);

    if (editor.isCurrentlyModal (false))
        editor.exitModalState (0);

    editor.editing = false;
}

void ReviewSentence::openForTyping()
{
    if (answerMatches())
        return;

    auto& editor = *answerEditor;
    editor.setReadOnly (false);
    editor.setCaretVisible (true);
    editor.setMouseCursor (MouseCursor::IBeamCursor);
    editor.setPopupMenuEnabled (true);
    editor.editing = true;

    if (systemData != nullptr)
    {
        editor.applyColourToAllText (systemData->foreignTextColour);
        editor.applyFontToAllText (editor.getFont().withStyle (Font::plain));
    }

    if (! editor.isCurrentlyModal (false))
    {
        editor.enterModalState (false);

        if (editor.isShowing())
            editor.grabKeyboardFocus();
    }

    if (editor.getText().isEmpty() || editor.getText() == " ")
        editor.setText ({}, true);

    editor.selectAll();

    callListeners ([this] (SentenceComponent::Listener& l) { l.stopPlaybackRequested (this); });
}

bool ReviewSentence::beginAnswer()
{
    if (! isDue || answerMatches())
        return false;

    markFirstDifference (0);

    auto& editor = *answerEditor;

    if (systemData != nullptr)
    {
        editor.applyColourToAllText (systemData->foreignTextColour);
        editor.applyFontToAllText (systemData->foreignFont.withStyle (systemData->foreignFontStyle));
    }

    editor.editing = true;

    if (! editor.isCurrentlyModal (false))
        editor.enterModalState (false);

    if (editor.isShowing())
        editor.grabKeyboardFocus();

    return true;
}

//==============================================================================
void ReviewSentence::buttonClicked (Button* button)
{
    if (button != interpretButton.get())
        return;

    Component::SafePointer<Component> safeThis (this);
    callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceMouseDown (this); });

    if (safeThis != nullptr)
        callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceClicked (this, 0); });

    if (commandManager != nullptr)
        commandManager->invokeDirectly (CommandIds::interpretCurrentSentence, true);
}

void ReviewSentence::textEditorReturnKeyPressed (TextEditor& editor)
{
    if (&editor == answerEditor.get())
        checkAnswer();
}

void ReviewSentence::textEditorEscapeKeyPressed (TextEditor& editor)
{
    if (&editor != answerEditor.get())
        return;

    answerEditor->setText ({}, false);
    lockAnswer();
    answer.restart (getAllowedTries());
}

void ReviewSentence::reportReviewed (bool counted)
{
    callListeners ([this, counted] (SentenceComponent::Listener& l) { l.sentenceReviewed (this, counted); });
}

bool ReviewSentence::replayWrongWord()
{
    if (wrongWord < 0)
        return false;

    const int word = wrongWord;
    callListeners ([this, word] (SentenceComponent::Listener& l) { l.sentenceWordPlayRequested (this, word, true); });
    return true;
}

void ReviewSentence::checkAnswer()
{
    const auto reference = foreignLabel->getText();
    const auto verdict = answer.check (reference, answerEditor->getText(), isTypedReviewCounted());
    const bool right = verdict.outcome == ReviewAnswer::Outcome::right
                       || verdict.outcome == ReviewAnswer::Outcome::rightAfterTheTries;
    // Where typed and reference part, they agree on the words before: the
    // reference word there is the one to hear again.
    wrongWord = right ? -1 : SentenceWords::wordOfCharacter (reference.trim(), jmax (0, verdict.firstWrong));

    switch (verdict.outcome)
    {
        case ReviewAnswer::Outcome::right:
        case ReviewAnswer::Outcome::rightAfterTheTries:
            lockAnswer();
            reportReviewed (verdict.countedAsKnown);
            return;

        case ReviewAnswer::Outcome::wrongTryAgain:
            getLookAndFeel().playAlertSound();
            markFirstDifference (verdict.firstWrong);
            return;

        case ReviewAnswer::Outcome::lastTryFailed:
            break;
    }

    // The last try failed: it counts as a failure once, whether the learner
    // tries again, cancels or starts over with Escape.
    getLookAndFeel().playAlertSound();
    Component::SafePointer<ReviewSentence> safeThis (this);

    if (verdict.reportFailure)
        callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceReviewFailed (this); });

    if (safeThis == nullptr)
        return;

    const bool tryAgain = Dialogs::askOkCancel (MessageBoxIconType::InfoIcon, TRANS ("Incorrect!"),
                                                TRANS ("If you want to know the correct answer,") + "\r\n"
                                                    + TRANS ("try again or cancel, and please press [ctrl + G]."),
                                                TRANS ("Try again"), TRANS ("Cancel"));
    if (safeThis == nullptr)
        return;

    if (tryAgain)
    {
        markFirstDifference (verdict.firstWrong);
        return;
    }

    lockAnswer();
    answerEditor->applyColourToAllText (Colours::red);
    answerEditor->applyFontToAllText (answerEditor->getFont().boldened());
}
