#include <gtest/gtest.h>
#include "audio/AudioFixtures.h"
#include "audio/StubLoopController.h"
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "course/CourseModel.h"
#include "audio/AudioSentencesPlayer.h"
#include "audio/AudioDataPlayer.h"
#include "audio/MixerAndLoopPanel.h"
#include "base/Globals.h"

namespace
{
    // Counts the notifications of either player.
    struct Counter : public AudioSentencesPlayer::Listener,
                     public AudioDataPlayer::Listener
    {
        void playbackFinished (AudioSentencesPlayer*) override { ++finished; }
        void playbackStarted (AudioSentencesPlayer*) override  { ++started; }
        void playbackStopped (AudioSentencesPlayer*) override  { ++stopped; }
        void playbackFinished (AudioDataPlayer*) override      { ++finished; }
        void playbackStarted (AudioDataPlayer*) override       { ++started; }
        void playbackStopped (AudioDataPlayer*) override       { ++stopped; }

        int finished = 0, started = 0, stopped = 0;
    };

    // A sentence of `seconds` of 440 Hz at amplitude 0.5, mono.
    struct Sentence
    {
        explicit Sentence (double seconds)
        {
            fixtures::writeWav (temp.getFile(), 1, 44100.0, (int64) (seconds * 44100.0), fixtures::sine (440.0, 0.5f));
        }

        AudioFormatReader* reader() const { return fixtures::openWav (temp.getFile()).release(); }
        TemporaryFile temp { ".wav" };
    };

    void settle (int ms)
    {
        runMessageLoopUntil ([] { return false; }, ms);
    }
}

// What the sentence player plays reaches the device through the mixer panel,
// at the volume set on the panel, all of the sentence and nothing more; its
// end reports playbackFinished once.
TEST (AudioSentencesPlayer, ReachesTheSinkAtTheSetVolume)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";

    Sentence sentence (1.0);
    AudioSentencesPlayer player;
    StubLoopController controller;
    Counter counter;
    player.addListener (&counter);
    MixerAndLoopPanel panel (controller, player);

    panel.getVolumeSlider().setValue (50.0, sendNotificationSync);
    EXPECT_FLOAT_EQ (player.getVolume(), 0.5f);
    EXPECT_FLOAT_EQ (waveformGain, 0.5f);
    EXPECT_EQ (controller.gainChanges, 1);

    fixtures::SinkRecorder recorder;
    ASSERT_TRUE (recorder.start());
    settle (200);

    player.loadSentence (sentence.reader());
    player.play (0.0);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.finished > 0; }, 60000));
    auto recorded = recorder.stopWhenQuiet();

    EXPECT_EQ (counter.started, 1);
    EXPECT_EQ (counter.finished, 1);
    EXPECT_FALSE (player.isPlaying());

    // How many samples of the tone arrived, from the recording's energy: a
    // tone of peak a has a mean square of a^2 / 2. An underrun of the sound
    // server on a loaded machine only adds silent gaps, which add no energy;
    // a block the read-ahead thread had not decoded in time plays as silence
    // (the audio thread never waits), which may lose a few blocks on a
    // starved machine. Never more than the sentence, though.
    const auto span = fixtures::activeSpan (recorded, 0.05f);
    ASSERT_GT (span.second, span.first) << "nothing reached the sink";

    for (int c = 0; c < 2; ++c)
    {
        double sum = 0.0;
        for (int i = 0; i < recorded.getNumSamples(); ++i)
            sum += (double) recorded.getSample (c, i) * recorded.getSample (c, i);

        const auto samples = sum / (0.25 * 0.25 / 2.0);
        EXPECT_GT (samples, 44100.0 * 0.6) << "channel " << c;
        EXPECT_LT (samples, 44100.0 * 1.02) << "channel " << c;
    }

    // The level: peaks of 0.5 x 0.5 on both channels (the median over the
    // 10 ms windows that hold any of the tone, so that silent gaps of a
    // starved sound server don't count).
    for (int c = 0; c < 2; ++c)
    {
        std::vector<float> peaks;
        for (int start = span.first; start + 441 <= span.second; start += 441)
            if (const auto peak = recorded.getMagnitude (c, start, 441); peak > 0.05f)
                peaks.push_back (peak);

        ASSERT_FALSE (peaks.empty());
        std::nth_element (peaks.begin(), peaks.begin() + (long) peaks.size() / 2, peaks.end());
        EXPECT_NEAR (peaks[peaks.size() / 2], 0.25f, 0.015f) << "channel " << c;
    }
}

// Only the transport reaching the end of a sentence reports playbackFinished:
// never the player's own start, stop or load.
TEST (AudioSentencesPlayer, OnlyTheEndOfASentenceIsReportedAsFinished)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";

    Sentence longOne (3.0), shortOne (0.4);
    StubLoopController controller;

    struct Case
    {
        const char* name;
        std::function<void (AudioSentencesPlayer&)> act;
        int finished, started, stopped;
    };

    const std::vector<Case> cases {
        { "stop while playing", [&] (AudioSentencesPlayer& p) { p.play (0.0); settle (300); p.stop(); }, 0, 1, 1 },
        { "reload while playing keeps playing",
          [&] (AudioSentencesPlayer& p)
          {
              p.play (0.0); settle (300);
              p.loadSentence (longOne.reader());
              EXPECT_TRUE (p.isPlaying());
              settle (300); p.stop();
          }, 0, 1, 1 },
        { "reload while idle", [&] (AudioSentencesPlayer& p) { p.loadSentence (longOne.reader()); }, 0, 0, 0 },
        { "loading nothing stops", [&] (AudioSentencesPlayer& p) { p.play (0.0); settle (200); p.loadSentence (nullptr); }, 0, 1, 1 },
        { "seek then stop", [&] (AudioSentencesPlayer& p) { p.play (0.0); settle (200); p.play (1.0); settle (200); p.stop(); }, 0, 2, 1 },
        { "the end of a sentence",
          [&] (AudioSentencesPlayer& p)
          {
              p.loadSentence (shortOne.reader());
              p.play (0.0);
              runMessageLoopUntil ([&] { return ! p.isPlaying(); }, 60000);
          }, 1, 1, 0 },
        { "resuming at the end finishes at once",
          [&] (AudioSentencesPlayer& p)
          {
              p.loadSentence (shortOne.reader());
              p.play (0.0);
              runMessageLoopUntil ([&] { return ! p.isPlaying(); }, 60000);
              settle (200);
              p.play (-1.0);
          }, 2, 2, 0 },
    };

    for (auto& c : cases)
    {
        AudioSentencesPlayer player;
        MixerAndLoopPanel panel (controller, player);
        player.loadSentence (longOne.reader());
        Counter counter;
        player.addListener (&counter);

        c.act (player);
        // An end is reported once the device has pulled the next block,
        // which a starved machine may take long to do; then late change
        // messages would arrive.
        runMessageLoopUntil ([&] { return counter.finished >= c.finished; }, 30000);
        settle (700);

        EXPECT_EQ (counter.finished, c.finished) << c.name;
        EXPECT_EQ (counter.started, c.started) << c.name;
        EXPECT_EQ (counter.stopped, c.stopped) << c.name;
        player.removeListener (&counter);
    }
}

TEST (AudioSentencesPlayer, ResetRemovesTheSentenceAndTheVolumeSilently)
{
    ScopedServices services;
    Sentence sentence (0.5);
    AudioSentencesPlayer player;
    Counter counter;
    player.addListener (&counter);

    player.setVolume (2.0f);
    player.loadSentence (sentence.reader());
    EXPECT_TRUE (player.hasSentence());
    player.reset();

    EXPECT_FALSE (player.hasSentence());
    EXPECT_FLOAT_EQ (player.getVolume(), 1.0f);
    EXPECT_EQ (counter.stopped + counter.started + counter.finished, 0);
}

// The data player: a reload followed at once by play doesn't report the
// interrupted file; a reload alone doesn't either; the end does.
TEST (AudioDataPlayer, ReportsOnlyTheEndOfItsFile)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";

    Sentence longOne (3.0), shortOne (0.4);

    struct Case { const char* name; std::function<void (AudioDataPlayer&)> act; int finished; };
    const std::vector<Case> cases {
        { "reload and play at once",
          [&] (AudioDataPlayer& p) { p.play(); settle (300); p.loadReader (longOne.reader()); p.play(); settle (300); p.stop(); }, 0 },
        { "reload while playing", [&] (AudioDataPlayer& p) { p.play(); settle (300); p.loadReader (longOne.reader()); }, 0 },
        { "stop", [&] (AudioDataPlayer& p) { p.play(); settle (300); p.stop(); }, 0 },
        { "the end",
          [&] (AudioDataPlayer& p)
          {
              EXPECT_TRUE (p.loadFile (shortOne.temp.getFile()));
              p.play();
              runMessageLoopUntil ([&] { return ! p.isPlaying(); }, 60000);
          }, 1 },
    };

    for (auto& c : cases)
    {
        AudioDataPlayer player;
        player.loadReader (longOne.reader());
        Counter counter;
        player.addListener (&counter);

        c.act (player);
        settle (700);

        EXPECT_EQ (counter.finished, c.finished) << c.name;
        player.removeListener (&counter);
    }
}

// A sentence of the course, as the model cuts it, is what the player plays:
// its length, and its samples at 100 %.
TEST (AudioSentencesPlayer, PlaysTheCourseSentenceTheModelGives)
{
    ScopedServices services;
    auto xml = makeTestCourse (testDocuments().getChildFile ("course"), "2026-1214-1358-12",
                               { { "0", "44099" }, { "44100", "66149" } });
    ASSERT_TRUE (xml.existsAsFile());

    StandInController controller;
    CourseModel model (&controller);
    ASSERT_TRUE (model.loadCourse (xml));

    AudioSentencesPlayer player;
    player.getSourcePlayer().prepareToPlay (44100.0, 512);
    player.loadSentence (model.createSentenceReader (1).release());
    EXPECT_DOUBLE_EQ (player.getTransport().getLengthInSeconds(), 0.5);

    player.play (0.0);
    AudioBuffer<float> out (1, 512);
    AudioIODeviceCallbackContext context;
    player.getSourcePlayer().audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 1, 512, context);

    AudioBuffer<float> expected (1, 512);
    model.getAudioReader()->read (&expected, 0, 512, 44100, true, false);

    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (out.getSample (0, i), expected.getSample (0, i), 1e-6f) << i;

    player.stop();
    model.clearCourse();
}
