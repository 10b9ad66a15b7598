#include <gtest/gtest.h>
#include "audio/AudioFixtures.h"
#include "audio/TimeStretchAudioSource.h"

// The stretcher driven block by block as the audio thread drives it (no
// device): what comes out, and where the position says it is.
namespace
{
    constexpr double rate = 44100.0;

    // A mono second of 440 Hz at amplitude 0.5.
    AudioBuffer<float> tone (double seconds = 1.0)
    {
        AudioBuffer<float> b (1, (int) (seconds * rate));
        auto sample = fixtures::sine (440.0, 0.5f);

        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, sample (0, i));

        return b;
    }

    // Plays the source to its end in blocks of `blockSize` into stereo; the
    // positions it reported after each block go into `positions`.
    AudioBuffer<float> playToEnd (TimeStretchAudioSource& source, int blockSize, std::vector<int64>* positions = nullptr,
                                  std::function<void (int)> beforeBlock = {})
    {
        AudioBuffer<float> all (2, 0);
        AudioBuffer<float> block (2, blockSize);
        int blocks = 0;

        while (source.getNextReadPosition() <= source.getTotalLength() + 1 && blocks < 2000)
        {
            if (beforeBlock)
                beforeBlock (blocks);

            AudioSourceChannelInfo info (&block, 0, blockSize);
            source.getNextAudioBlock (info);
            const int at = all.getNumSamples();
            all.setSize (2, at + blockSize, true);
            all.copyFrom (0, at, block, 0, 0, blockSize);
            all.copyFrom (1, at, block, 1, 0, blockSize);
            ++blocks;

            if (positions != nullptr)
                positions->push_back (source.getNextReadPosition());
        }

        return all;
    }

    // The memory source stops at its end; the stretcher's input must say it ended.
    struct EndingMemorySource : public MemoryAudioSource
    {
        using MemoryAudioSource::MemoryAudioSource;

        void getNextAudioBlock (const AudioSourceChannelInfo& info) override
        {
            MemoryAudioSource::getNextAudioBlock (info);
            position += info.numSamples;
        }

        void setNextReadPosition (int64 p) override { position = p; MemoryAudioSource::setNextReadPosition (p); }
        int64 getNextReadPosition() const override { return position; }

        int64 position = 0;
    };

    std::unique_ptr<PositionableAudioSource> memory (AudioBuffer<float>& b)
    {
        return std::make_unique<EndingMemorySource> (b, false, false);
    }

    // First and one past the last sample of channel 0 above half the tone's amplitude.
    std::pair<int, int> halfAmplitudeSpan (const AudioBuffer<float>& b)
    {
        return fixtures::activeSpan (b, 0.25f);
    }
}

// At each speed the whole second comes out lasting 1/speed s, starting at
// once (the stretcher's delay is trimmed, not played as silence or lost),
// at the tone's pitch; the position moves through the input's time and
// passes the end only after the last stretched block. (The engine the
// player uses; R2 smears a pure tone by up to 1.6 % and shortens 1.5x by 1.2 %.)
TEST (TimeStretchAudioSource, StretchesAWholeToneKeepingItsPitch)
{
    for (auto engine : { TimeStretchAudioSource::defaultEngine })
    {
        for (auto [speed, blockSize] : { std::pair { 0.5, 512 }, { 0.75, 512 }, { 1.25, 512 }, { 1.5, 512 },
                                         { 1.5, 1024 }, { 1.5, 441 }, { 0.5, 2048 } })
        {
            SCOPED_TRACE ((engine == TimeStretchAudioSource::Engine::finer ? "R3 at " : "R2 at ") + String (speed)
                          + " in blocks of " + String (blockSize));
            auto input = tone();
            TimeStretchAudioSource source (memory (input), 1, rate, engine);
            source.setSpeed (speed);
            source.prepareToPlay (512, rate);
            source.setNextReadPosition (0);

            std::vector<int64> positions;
            const auto out = playToEnd (source, blockSize, &positions);
            const auto span = halfAmplitudeSpan (out);
            const double expected = rate / speed;

            EXPECT_LT (span.first, (int) (0.01 * rate)) << "late start";
            EXPECT_NEAR ((double) (span.second - span.first), expected, expected * 0.01);
            const int middle = (span.first + span.second) / 2;
            EXPECT_NEAR (fixtures::peakFrequency (out, middle - 8192, 16384, rate), 440.0, 4.4);

            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;

            // The position: never backwards, inside the input until the end,
            // about halfway when half the stretched tone has been played.
            for (size_t i = 1; i < positions.size(); ++i)
                ASSERT_GE (positions[i], positions[i - 1]) << i;

            const auto lastInside = std::find_if (positions.begin(), positions.end(),
                                                  [&] (int64 p) { return p > source.getTotalLength(); });
            ASSERT_NE (lastInside, positions.end());
            EXPECT_GE ((lastInside - positions.begin() + 1) * blockSize, span.second) << "ended before its last samples";
            EXPECT_NEAR ((double) positions[(size_t) (middle / blockSize)], rate / 2, rate * 0.05);
        }
    }
}

// At 1.0 the stretcher is left out: exactly the input's samples. Speed
// changes in the middle go on from where the output stands, and the play
// still ends with all of the input heard.
TEST (TimeStretchAudioSource, NormalSpeedPassesTheSamplesAndChangesGoOn)
{
    auto input = tone (2.0);
    TimeStretchAudioSource source (memory (input), 1, rate);
    source.prepareToPlay (512, rate);
    source.setNextReadPosition (0);
    const auto out = playToEnd (source, 512);

    ASSERT_GE (out.getNumSamples(), input.getNumSamples());
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), input.getSample (0, i)) << i;

    // 1.0 for 0.5 s of input, then 0.5 until 1.0 s, then 1.0 to the end:
    // about 0.5 + 1.0 + 1.0 s played.
    source.setNextReadPosition (0);
    const auto changed = playToEnd (source, 512, nullptr, [&] (int)
    {
        const auto p = source.getNextReadPosition();
        source.setSpeed (p >= (int64) (0.5 * rate) && p < (int64) rate ? 0.5 : 1.0);
    });
    const auto span = halfAmplitudeSpan (changed);
    EXPECT_NEAR ((double) (span.second - span.first), 2.5 * rate, 0.05 * rate);
    EXPECT_FALSE (source.isStretching());
}

// A new position (a seek, a replay) starts the stretcher afresh there;
// from the end or past it the source has ended at once.
TEST (TimeStretchAudioSource, PositionsStartAfresh)
{
    auto input = tone();
    TimeStretchAudioSource source (memory (input), 1, rate);
    source.setSpeed (0.5);
    source.prepareToPlay (512, rate);

    source.setNextReadPosition ((int64) (0.5 * rate));
    EXPECT_EQ (source.getNextReadPosition(), (int64) (0.5 * rate));
    const auto half = playToEnd (source, 512);
    const auto span = halfAmplitudeSpan (half);
    EXPECT_LT (span.first, (int) (0.01 * rate));
    EXPECT_NEAR ((double) (span.second - span.first), rate, rate * 0.01);

    // Played to its end and started again: the whole again.
    source.setNextReadPosition (0);
    const auto again = halfAmplitudeSpan (playToEnd (source, 512));
    EXPECT_NEAR ((double) (again.second - again.first), 2.0 * rate, rate * 0.02);

    source.setNextReadPosition (source.getTotalLength());
    AudioBuffer<float> block (2, 512);
    AudioSourceChannelInfo info (&block, 0, 512);
    source.getNextAudioBlock (info);
    EXPECT_GT (source.getNextReadPosition(), source.getTotalLength() + 1);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
}

namespace
{
    // A priming reader over the buffer, counting its reads; `fails` makes it
    // say the samples are not to be had.
    TimeStretchAudioSource::PrimingReader bufferReader (const AudioBuffer<float>& b, int& reads, bool fails = false)
    {
        return [&b, &reads, fails] (float* const* dest, int numChannels, int64 start, int numSamples)
        {
            ++reads;

            if (fails)
                return false;

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    dest[c][i] = start + i < b.getNumSamples() ? b.getSample (0, (int) start + i) : 0.0f;

            return true;
        };
    }
}

// A start made ready on the thread that sets the position (or the speed,
// after the position) plays exactly the samples of one the audio thread
// makes itself; a reader that cannot give the samples leaves the start to
// the audio thread.
TEST (TimeStretchAudioSource, StartsMadeReadyAheadPlayTheSameSamples)
{
    auto input = tone();

    for (auto [speed, start, speedLast] : { std::tuple { 0.5, (int64) 0, false }, { 0.75, (int64) 30000, false },
                                            { 1.5, (int64) 12345, false }, { 0.75, (int64) 30000, true } })
    {
        SCOPED_TRACE (String (speed) + " from " + String (start) + (speedLast ? ", speed set last" : ""));

        TimeStretchAudioSource cold (memory (input), 1, rate);
        cold.setSpeed (speed);
        cold.prepareToPlay (512, rate);
        cold.setNextReadPosition (start);
        const auto expected = playToEnd (cold, 512);
        EXPECT_EQ (cold.getNumPrimedStarts(), 0);

        for (bool fails : { false, true })
        {
            int reads = 0;
            TimeStretchAudioSource primed (memory (input), 1, rate);
            primed.setPrimingReader (bufferReader (input, reads, fails));
            primed.prepareToPlay (512, rate);

            if (! speedLast)
                primed.setSpeed (speed);

            primed.setNextReadPosition (start);

            if (speedLast)
                primed.setSpeed (speed);

            EXPECT_GT (reads, 0);
            const auto out = playToEnd (primed, 512);

            EXPECT_EQ (primed.getNumPrimedStarts(), fails ? 0 : 1);
            ASSERT_EQ (out.getNumSamples(), expected.getNumSamples());

            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (0, i), expected.getSample (0, i)) << i;
        }
    }
}

// A change away from 1.0 in the middle of a play is made ready a few
// blocks ahead: the input plays unchanged exactly up to there, then
// stretched from there on, with nothing lost or repeated at the joint.
TEST (TimeStretchAudioSource, AChangeFromNormalSpeedTakesOverWhereItWasMadeReady)
{
    auto input = tone (2.0);
    int reads = 0;
    TimeStretchAudioSource source (memory (input), 1, rate);
    source.setPrimingReader (bufferReader (input, reads));
    source.prepareToPlay (512, rate);
    source.setNextReadPosition (0);
    EXPECT_EQ (reads, 0) << "nothing to make ready at 1.0";

    int64 changedAt = -1;
    const auto out = playToEnd (source, 512, nullptr, [&] (int block)
    {
        if (block == 40)
        {
            changedAt = source.getNextReadPosition();
            source.setSpeed (0.5);
        }
    });

    ASSERT_EQ (changedAt, 40 * 512);
    EXPECT_EQ (source.getNumPrimedStarts(), 1);

    // Unchanged up to the joint, which lies a few blocks on.
    int joint = 0;

    while (joint < input.getNumSamples() && out.getSample (0, joint) == input.getSample (0, joint))
        ++joint;

    EXPECT_GT (joint, changedAt + 512);
    EXPECT_LE (joint, changedAt + 8 * 512);

    // From the joint on: exactly what a start there at 0.5 plays.
    TimeStretchAudioSource cold (memory (input), 1, rate);
    cold.setSpeed (0.5);
    cold.prepareToPlay (512, rate);
    cold.setNextReadPosition (joint);
    const auto rest = playToEnd (cold, 512);
    const auto restSpan = halfAmplitudeSpan (rest);
    ASSERT_GE (out.getNumSamples() - joint, restSpan.second);

    for (int i = 0; i < restSpan.second; ++i)
        ASSERT_EQ (out.getSample (0, joint + i), rest.getSample (0, i)) << i;

    EXPECT_TRUE (source.isStretching());
}
