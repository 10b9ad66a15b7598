#pragma once

#include "base/JuceHeader.h"

// A positionable source over one audio reader (or another source) that applies a smoothed gain:
// a change of `gain` takes effect over the next block as a linear ramp from
// the gain reached at the end of the previous block. Used by the sentence
// player and the renderer.
class EffectAudioSource : public PositionableAudioSource
{
public:
    // `deleteReaderWhenDeleted` says whether the source deletes the reader.
    EffectAudioSource (AudioFormatReader* reader, bool deleteReaderWhenDeleted);
    // Over any positionable source (which it owns), for example a stretched one.
    explicit EffectAudioSource (std::unique_ptr<PositionableAudioSource> input);
    ~EffectAudioSource() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const AudioSourceChannelInfo& info) override;
    void setNextReadPosition (int64 newPosition) override;
    int64 getNextReadPosition() const override;
    int64 getTotalLength() const override;
    bool isLooping() const override;

    // Sets the gain before the first block is played, so that the source
    // starts at this gain instead of ramping to it from unity.
    void setInitialGain (float newGain) noexcept;

    // The target gain, written by the message thread and read by the audio
    // thread once per block. 1.0 leaves the samples unchanged.
    std::atomic<float> gain { 1.0f };

private:
    std::unique_ptr<PositionableAudioSource> source;
    CriticalSection lock;
    float lastGain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectAudioSource)
};
