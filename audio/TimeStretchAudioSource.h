#pragma once

#include "base/JuceHeader.h"

namespace RubberBand { class RubberBandStretcher; }

// Plays its input faster or slower with the pitch kept, through Rubber Band's
// real-time stretcher. At a speed of exactly 1.0 the stretcher is left out
// and the input's samples pass unchanged.
//
// Positions and the length are the input's (the recording's time): the read
// position is the place in the input that the next output sample comes
// from, so a cursor driven by it moves at the played speed. The stretcher is
// padded before each start, its delay trimmed from the output and its tail
// flushed at the end of the input, so all of the input is heard; the
// position passes the end only once the last stretched sample has been
// played.
//
// Everything is allocated on construction; the audio thread never waits.
// The stretcher gets its input in small pieces, so that no callback does
// the work of several.
// A position set from another thread is taken over at the next block.
class TimeStretchAudioSource : public PositionableAudioSource
{
public:
    enum class Engine
    {
        faster, // Rubber Band's R2 engine
        finer   // its R3 engine
    };

    // The engine the sentence player uses.
    static constexpr Engine defaultEngine = Engine::finer;

    static constexpr double minimumSpeed = 0.5, maximumSpeed = 1.5;

    // Takes ownership of the input, which has `numChannels` channels (the
    // stretcher works on these; more output channels repeat the last one).
    TimeStretchAudioSource (std::unique_ptr<PositionableAudioSource> input, int numChannels,
                            double sampleRate, Engine engine = defaultEngine);
    ~TimeStretchAudioSource() override;

    // The speed, clipped to 0.5 - 1.5; heard from the next block on.
    void setSpeed (double newSpeed) noexcept;
    double getSpeed() const noexcept { return speed.load(); }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const AudioSourceChannelInfo& info) override;
    void setNextReadPosition (int64 newPosition) override;
    int64 getNextReadPosition() const override;
    int64 getTotalLength() const override;
    bool isLooping() const override { return false; }

    bool isStretching() const noexcept { return stretching; }

private:
    void startAt (int64 position, double currentSpeed);
    void stretchBlock (const AudioSourceChannelInfo& info, double currentSpeed);
    // Reads up to `count` input samples into the input buffer, silence
    // past the end.
    void readInput (int count);

    std::unique_ptr<PositionableAudioSource> input;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    const int numChannels;

    std::atomic<double> speed { 1.0 };
    std::atomic<int64> pendingPosition { -1 };
    std::atomic<int64> reportedPosition { 0 };

    // Owned by the audio thread.
    AudioBuffer<float> inBuffer, outBuffer;
    HeapBlock<float*> channelPointers;
    bool stretching = false, finalGiven = false, finished = false, flushedAgain = false;
    int64 inputPosition = 0;
    double outputPosition = 0.0; // in input samples
    int64 samplesToDrop = 0;
    double ratioSpeed = 1.0;

    static constexpr int chunkSize = 4096;
    // The most input given to the stretcher at once.
    static constexpr int feedSize = 256;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeStretchAudioSource)
};
