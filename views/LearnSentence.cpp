#include "views/LearnSentence.h"

LearnSentence::LearnSentence (AudioThumbnail& thumbnailToUse, int start, int end)
    : PageSentence (thumbnailToUse, start, end)
{
}

LearnSentence::~LearnSentence() = default;

void LearnSentence::setNeedReview (bool shouldNeedReview)
{
    needReview = shouldNeedReview;
    repaint();
}
