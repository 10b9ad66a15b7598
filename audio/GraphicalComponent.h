#pragma once

#include "base/JuceHeader.h"

// A component that shows something computed from audio blocks: the audio
// thread copies its blocks in (copySamples), a TimeSliceThread processes the
// newest block (process) every few milliseconds, and a 30 ms timer on the
// message thread turns the result into pixels.
//
// The audio thread never waits here: the block store has a fixed capacity
// (allocated once) and copySamples skips a block while the processing thread
// holds the lock.
class GraphicalComponent : public Component,
                           public TimeSliceClient,
                           public Timer
{
public:
    GraphicalComponent();
    ~GraphicalComponent() override;

    // Runs on the TimeSliceThread: processes the waiting block, if any.
    int useTimeSlice() override;

    // Called with the newest block, on the processing thread.
    virtual void process (const float* samples, int numSamples) = 0;

    // Audio thread: stores the block, keeping for two channels the sample of
    // larger magnitude (with its sign) at each index, and for more channels
    // the largest magnitude.
    virtual void copySamples (const float* const* channels, int numChannels, int numSamples);
    // Audio thread: stores one channel.
    virtual void copySamples (const float* samples, int numSamples);

    void setPaused (bool shouldBePaused) noexcept { paused = shouldBePaused; }

    // The largest block stored at once; longer blocks are folded into it,
    // keeping the larger magnitude.
    static constexpr int maxBlockSize = 16384;

protected:
    std::atomic<bool> paused { false };
    std::atomic<bool> needToProcess { true };
    int sleepTime = 5;

private:
    template <typename Store> void storeBlock (int n, Store&& store);

    int numSamples = 0;
    HeapBlock<float> samples, processing;
    CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicalComponent)
};
