#pragma once

#include "views/SentenceComponent.h"

// A sentence as a block of the waveform strip.
class ThumbSentence : public SentenceComponent
{
public:
    ThumbSentence (AudioThumbnail& thumbnail, int startSample, int endSample);
    ~ThumbSentence() override;

    void setNeedReview (bool shouldNeedReview) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbSentence)
};
