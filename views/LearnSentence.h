#pragma once

#include "views/PageSentence.h"

// The page card of a sentence while its course is being learned.
class LearnSentence : public PageSentence
{
public:
    LearnSentence (AudioThumbnail& thumbnail, int startSample, int endSample);
    ~LearnSentence() override;

    void setNeedReview (bool shouldNeedReview) override;

    // Opens the foreign text's editor; when one of the two texts is being
    // edited, keeps what was typed and moves to the other text.
    void switchTextEditor() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnSentence)
};
