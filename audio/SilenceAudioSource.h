#pragma once

#include "base/JuceHeader.h"

// A positionable source of a fixed number of zero samples: the pauses of a
// rendered file.
class SilenceAudioSource : public PositionableAudioSource
{
public:
    // `lengthInSamples` counts samples in the rate of the sentence it follows.
    explicit SilenceAudioSource (int64 lengthInSamples) noexcept : totalLength (lengthInSamples) {}

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}

    void getNextAudioBlock (const AudioSourceChannelInfo& info) override
    {
        // Only the block asked for: a resampler hands over its whole ring buffer.
        if (! info.buffer->hasBeenCleared())
            info.clearActiveBufferRegion();
    }

    void setNextReadPosition (int64) override {}
    int64 getNextReadPosition() const override { return 0; }
    int64 getTotalLength() const override { return totalLength; }
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}

private:
    int64 totalLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SilenceAudioSource)
};
