#include <gtest/gtest.h>
#include "audio/AudioFixtures.h"
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "audio/AlertSound.h"
#include "prefs/VxLookAndFeel.h"
#include "base/Globals.h"

namespace
{
    // Runs the callback in blocks as a stereo device would, into buffers
    // that start with garbage; returns what it wrote.
    AudioBuffer<float> runCallback (AlertSound& sound, int blocks, const std::function<void (int)>& beforeBlock = {})
    {
        const int blockSize = 512;
        AudioBuffer<float> out (2, blocks * blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            if (beforeBlock)
                beforeBlock (b);

            float* channels[] = { out.getWritePointer (0, b * blockSize), out.getWritePointer (1, b * blockSize) };

            for (auto* c : channels)
                FloatVectorOperations::fill (c, 0.77f, blockSize);

            sound.audioDeviceIOCallbackWithContext (nullptr, 0, channels, 2, blockSize, {});
        }

        return out;
    }
}

// The clip plays once from play() at the gain asked, on every channel; an
// idle callback writes silence over whatever the buffer held.
TEST (AlertSound, PlaysItsClipOnceAtTheGainAsked)
{
    ScopedServices services;
    AudioDeviceManager unopened;
    AlertSound sound (unopened);
    sound.prepare (44100.0);

    const auto clip = AlertSound::makeClip (44100.0);
    EXPECT_EQ (clip.getNumSamples(), 8820);
    EXPECT_NEAR (clip.getMagnitude (0, 0, clip.getNumSamples()), 0.4f, 0.01f);

    auto idle = runCallback (sound, 2);
    EXPECT_EQ (idle.getMagnitude (0, idle.getNumSamples()), 0.0f);

    auto out = runCallback (sound, 40, [&] (int block) { if (block == 3) sound.play (0.5f); });
    const auto span = fixtures::activeSpan (out, 0.001f);
    EXPECT_GE (span.first, 3 * 512);
    EXPECT_NEAR (span.second - span.first, 8820, 600);
    EXPECT_NEAR (out.getMagnitude (0, 0, out.getNumSamples()), 0.2f, 0.01f);
    EXPECT_FALSE (sound.isPlaying());

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));

    // Playing again while it plays starts it over.
    auto twice = runCallback (sound, 40, [&] (int block) { if (block == 0 || block == 10) sound.play (1.0f); });
    const auto longer = fixtures::activeSpan (twice, 0.001f);
    EXPECT_NEAR (longer.second - longer.first, 10 * 512 + 8820, 600);
}

// Through the look and feel, a wrong answer's alert reaches the private
// sound server's sink at the mixer's volume.
TEST (AlertSound, TheLookAndFeelsAlertReachesTheSink)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
    AlertSound sound (*deviceManager);
    alertSound = &sound;
    waveformGain = 0.5f;

    fixtures::SinkRecorder recorder;
    ASSERT_TRUE (recorder.start());
    runMessageLoopUntil ([] { return false; }, 300);

    VxLookAndFeel look;
    look.playAlertSound();
    runMessageLoopUntil ([&] { return ! sound.isPlaying(); }, 30000);
    auto recorded = recorder.stopWhenQuiet();
    alertSound = nullptr;
    waveformGain = 1.0f;

    const auto span = fixtures::activeSpan (recorded, 0.05f);
    ASSERT_GT (span.second, span.first) << "nothing reached the sink";
    // The sound server may add silent gaps on a loaded machine, never sound.
    EXPECT_GT (span.second - span.first, 44100 / 10);
    EXPECT_NEAR (recorded.getMagnitude (0, span.first, span.second - span.first), 0.2f, 0.03f);
}
