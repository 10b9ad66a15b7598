#include "views/ThumbSentence.h"

ThumbSentence::ThumbSentence (AudioThumbnail& thumbnailToUse, int start, int end)
    : SentenceComponent (thumbnailToUse, start, end)
{
}

ThumbSentence::~ThumbSentence() = default;

void ThumbSentence::setNeedReview (bool shouldNeedReview)
{
    needReview = shouldNeedReview;
    repaint();
}
