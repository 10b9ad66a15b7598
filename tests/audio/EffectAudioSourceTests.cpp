#include <gtest/gtest.h>
#include "audio/AudioFixtures.h"
#include "audio/EffectAudioSource.h"
#include "audio/SilenceAudioSource.h"

namespace
{
    constexpr float level = 0.25f;
    constexpr int blockSize = 512;

    File makeConstantWav()
    {
        auto f = File::createTempFile (".wav");
        fixtures::writeWav (f, 2, 44100.0, 44100, [] (int, int64) { return level; });
        return f;
    }

    AudioBuffer<float> nextBlock (EffectAudioSource& source)
    {
        AudioBuffer<float> b (2, blockSize);
        source.getNextAudioBlock (AudioSourceChannelInfo (&b, 0, blockSize));
        return b;
    }
}

// Each row: how the gain is set before a block, and the gain factor expected
// at the first and the last sample of that block (the ramp runs from the
// previous block's gain to the new one).
TEST (EffectAudioSource, GainRampsOverOneBlock)
{
    struct Step { float gain; bool initial; float first; float last; };
    struct Case { const char* name; std::vector<Step> steps; };

    const float rampEnd = 1.0f + (float) (blockSize - 1) * (0.5f - 1.0f) / (float) blockSize;
    const float rampUp = 1.0f + (float) (blockSize - 1) * (1.5f - 1.0f) / (float) blockSize;

    const std::vector<Case> cases {
        { "unity leaves samples alone", { { 1.0f, false, 1.0f, 1.0f } } },
        { "volume 150 % ramps up, then holds",
          { { 1.0f, false, 1.0f, 1.0f }, { 1.5f, false, 1.0f, rampUp }, { 1.5f, false, 1.5f, 1.5f } } },
        { "a fresh source given a gain ramps from unity", { { 0.5f, false, 1.0f, rampEnd } } },
        { "an initial gain starts there", { { 0.5f, true, 0.5f, 0.5f } } },
        { "gain 0 zeroes", { { 0.0f, true, 0.0f, 0.0f } } },
    };

    auto wav = makeConstantWav();

    for (auto& c : cases)
    {
        auto reader = fixtures::openWav (wav);
        ASSERT_NE (reader, nullptr);
        EffectAudioSource source (reader.release(), true);
        source.prepareToPlay (blockSize, 44100.0);

        for (auto& step : c.steps)
        {
            if (step.initial)
                source.setInitialGain (step.gain);
            else
                source.gain = step.gain;

            auto b = nextBlock (source);

            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_NEAR (b.getSample (ch, 0), level * step.first, 1e-4f) << c.name;
                EXPECT_NEAR (b.getSample (ch, blockSize - 1), level * step.last, 1e-4f) << c.name;
            }
        }
    }

    wav.deleteFile();
}

TEST (EffectAudioSource, ForwardsPositionAndLengthAndDeletesItsReaderOnlyWhenAsked)
{
    auto wav = makeConstantWav();
    auto reader = fixtures::openWav (wav);
    {
        EffectAudioSource source (reader.get(), false);
        EXPECT_EQ (source.getTotalLength(), 44100);
        source.setNextReadPosition (1000);
        EXPECT_EQ (source.getNextReadPosition(), 1000);
        EXPECT_FALSE (source.isLooping());
        source.setLooping (true);
        EXPECT_FALSE (source.isLooping());
    }
    // Still usable: the source didn't own it.
    EXPECT_EQ (reader->lengthInSamples, 44100);
    wav.deleteFile();
}

TEST (SilenceAudioSource, ClearsWhatItIsAskedForAndHasAFixedLength)
{
    SilenceAudioSource silence (12345);
    EXPECT_EQ (silence.getTotalLength(), 12345);
    silence.setNextReadPosition (500);
    EXPECT_EQ (silence.getNextReadPosition(), 0);

    AudioBuffer<float> b (2, 100);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 100; ++i)
            b.setSample (c, i, 0.5f);

    silence.getNextAudioBlock (AudioSourceChannelInfo (&b, 20, 50));

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (b.getSample (c, 19), 0.5f);
        EXPECT_EQ (b.getMagnitude (c, 20, 50), 0.0f);
        EXPECT_EQ (b.getSample (c, 70), 0.5f);
    }
}
