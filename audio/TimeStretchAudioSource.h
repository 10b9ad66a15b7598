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
// padded before each start and its delay trimmed from the output; at the end
// of the input it is given silence until the last input sample has come
// out, so all of the input is heard and no callback flushes a whole window
// at once; the position passes the end only once the last stretched sample
// has been played.
//
// Everything is allocated on construction; the audio thread never waits.
// The stretcher gets its input in small pieces, so that no callback does
// the work of several. A start costs the stretcher a window of work before
// its first sample: given a reader of the same samples (`setPrimingReader`),
// a new position is made ready on the thread that sets it, with a spare
// stretcher, and the audio thread only takes it over.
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

    // Reads `numSamples` input samples from `start` into `numChannels`
    // channels; false when they are not to be had now. Called on the thread
    // that sets a position, while the audio thread may read the input.
    using PrimingReader = std::function<bool (float* const* dest, int numChannels, int64 start, int numSamples)>;

    // Takes ownership of the input, which has `numChannels` channels (the
    // stretcher works on these; more output channels repeat the last one).
    TimeStretchAudioSource (std::unique_ptr<PositionableAudioSource> input, int numChannels,
                            double sampleRate, Engine engine = defaultEngine);
    ~TimeStretchAudioSource() override;

    // Set before playing starts. Without it the audio thread starts the
    // stretcher itself.
    void setPrimingReader (PrimingReader reader);

    // The speed, clipped to 0.5 - 1.5; heard from the next block on. With a
    // priming reader, a change away from 1.0 makes the stretcher ready here
    // a few blocks ahead of the playing position, and is heard from there.
    void setSpeed (double newSpeed);
    double getSpeed() const noexcept { return speed.load(); }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const AudioSourceChannelInfo& info) override;
    // With a priming reader, prepares the start here (not on the audio thread).
    void setNextReadPosition (int64 newPosition) override;
    int64 getNextReadPosition() const override;
    int64 getTotalLength() const override;
    bool isLooping() const override { return false; }

    bool isStretching() const noexcept { return stretching.load(); }
    // How many starts the audio thread took over ready-made (for tests and
    // benchmarks).
    int getNumPrimedStarts() const noexcept { return numPrimedStarts.load(); }

private:
    // A stretcher and where it stands. Its state says who may touch it: a
    // free one the priming thread may claim; one being primed, ready or in
    // use belongs to that thread, to whoever takes it, to the audio thread.
    struct Lane
    {
        enum State { free, priming, ready, inUse };

        std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
        std::atomic<int> state { free };
        std::atomic<int64> startPosition { -1 }; // where it was made ready to start
        int64 inputPosition = 0;     // the next input sample it gets
        double outputPosition = 0.0; // the input's time of its next output sample
        int64 samplesToDrop = 0;
        double ratioSpeed = 1.0;
    };

    void startAt (int64 position, double currentSpeed);
    // Makes a spare lane ready to start at `position`, unless another thread
    // is priming.
    void primeSpare (int64 position, double currentSpeed);
    bool takeReadyLane (int64 position, double currentSpeed, bool anySpeed);
    // Where a ready lane waits to take over from the unstretched input at
    // `position` or a little later; -1 if none.
    int64 readySwitchPosition (int64 position) const;
    void stretchBlock (const AudioSourceChannelInfo& info, double currentSpeed);
    // Puts `count` samples into the input buffer: `real` from the input,
    // then silence.
    void readInput (int count, int real);

    // Resets the lane to start at `position` at the speed: padded with
    // silence (from `scratch`), its delay still to be dropped.
    void restart (Lane& lane, int64 position, double currentSpeed, AudioBuffer<float>& scratch, float** pointers);
    // How much input the lane gets next.
    static int nextFeed (const Lane& lane);
    // Restarts the lane and gives it input through the priming reader until
    // its delay is dropped and output waits; false when the reader fails.
    bool prime (Lane& lane, int64 position, double currentSpeed);

    std::unique_ptr<PositionableAudioSource> input;
    const int numChannels;
    Lane lanes[3];

    std::atomic<double> speed { 1.0 };
    std::atomic<int64> pendingPosition { -1 };
    std::atomic<int64> reportedPosition { 0 };
    std::atomic<int> numPrimedStarts { 0 };

    // Owned by the audio thread.
    Lane* active = nullptr;
    AudioBuffer<float> inBuffer, outBuffer;
    HeapBlock<float*> channelPointers;
    std::atomic<bool> stretching { false };
    bool finished = false;
    // Since the last start (a change of speed waits for one made ready
    // only in the middle of an unstretched play).
    bool playedUnstretched = false;
    std::atomic<int> blockSize { 512 };

    // Owned by the thread that primes (one at a time).
    PrimingReader primingReader;
    std::atomic<bool> primerBusy { false };
    AudioBuffer<float> primeBuffer;
    HeapBlock<float*> primePointers;

    static constexpr int chunkSize = 4096;
    // The most input given to the stretcher at once.
    static constexpr int feedSize = 256;
    // How far ahead a change of speed away from 1.0 is made ready, in blocks.
    static constexpr int switchLeadBlocks = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeStretchAudioSource)
};
