#include "views/ReviewSentence.h"

ReviewSentence::ReviewSentence (AudioThumbnail& thumbnailToUse, int start, int end, bool due)
    : PageSentence (thumbnailToUse, start, end), isDue (due)
{
    answerEditor = std::make_unique<TextEditor> ("answerEditor");
    answerEditor->setReadOnly (true);
    addChildComponent (answerEditor.get());
}

ReviewSentence::~ReviewSentence() = default;

void ReviewSentence::setNeedReview (bool shouldNeedReview)
{
    needReview = shouldNeedReview;

    if (! shouldNeedReview)
        isDue = false;

    answerEditor->setVisible (needReview && isDue);
    foreignLabel->setVisible (! isDue);
    resized();
    repaint();
}

bool ReviewSentence::answerMatches() const
{
    return answerEditor->getText().trim() == foreignLabel->getText().trim();
}

bool ReviewSentence::beginAnswer()
{
    if (! isDue || answerMatches())
        return false;

    answerEditor->setReadOnly (false);
    answerEditor->setCaretVisible (true);

    if (answerEditor->isShowing())
        answerEditor->grabKeyboardFocus();

    return true;
}
