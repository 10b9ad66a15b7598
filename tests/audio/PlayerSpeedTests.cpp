#include <gtest/gtest.h>
#include "audio/AudioFixtures.h"
#include "audio/StubLoopController.h"
#include "support/TestSupport.h"
#include "support/SpokenFixture.h"
#include "course/CourseTestSupport.h"
#include "audio/AudioSentencesPlayer.h"
#include "audio/MixerAndLoopPanel.h"
#include "base/Globals.h"

// The sentence player at other speeds than 1.0, judged by the samples it
// made (what the mixer panel sent to the device); one test follows them to
// the private sound server's sink.
namespace
{
    struct EndCounter : public AudioSentencesPlayer::Listener
    {
        void playbackFinished (AudioSentencesPlayer*) override { ++finished; }
        void playbackStarted (AudioSentencesPlayer*) override {}
        void playbackStopped (AudioSentencesPlayer*) override {}
        int finished = 0;
    };

    // Plays the reader once at `speed` through the mixer panel: the samples
    // the panel sent to the device, or with atSink what the sink got.
    AudioBuffer<float> playOnce (AudioFormatReader* reader, double speed, bool atSink = false,
                                 int* primedStarts = nullptr)
    {
        AudioSentencesPlayer player;
        StubLoopController controller;
        EndCounter counter;
        player.addListener (&counter);
        MixerAndLoopPanel panel (controller, player);
        player.setSpeed (speed);

        std::unique_ptr<fixtures::SinkRecorder> recorder;

        if (atSink)
        {
            recorder = std::make_unique<fixtures::SinkRecorder>();

            if (! recorder->start())
                return {};
        }

        runMessageLoopUntil ([] { return false; }, 200);
        fixtures::OutputCapture capture (panel);
        player.loadSentence (reader);
        player.play (0.0);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.finished > 0; }, 60000));
        auto produced = capture.stopAfter();
        player.removeListener (&counter);

        if (primedStarts != nullptr)
            *primedStarts = player.getNumPrimedStarts();

        return atSink ? recorder->stopWhenQuiet() : produced;
    }
}

// A second of 440 Hz at each speed is played lasting 1/speed s, still at
// 440 Hz; the stretcher's start was made ready off the audio thread.
TEST (AudioSentencesPlayer, PlaysAToneAtEachSpeedWithItsPitch)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
    TemporaryFile wav (".wav");
    ASSERT_TRUE (fixtures::writeWav (wav.getFile(), 1, 44100.0, 44100, fixtures::sine (440.0, 0.5f)));

    for (double speed : { 0.5, 0.75, 1.25, 1.5 })
    {
        SCOPED_TRACE (speed);
        int primedStarts = 0;
        const auto recorded = playOnce (fixtures::openWav (wav.getFile()).release(), speed, false, &primedStarts);
        ASSERT_GT (recorded.getNumSamples(), 0) << "nothing played";
        EXPECT_EQ (primedStarts, 1);

        // From the first to the last sample over half the amplitude: within
        // 3 % of 1/speed (a sentence played at the wrong speed is 25 % off or
        // more; the block-by-block test of the stretcher holds its length
        // to 1 %).
        const auto half = fixtures::activeSpan (recorded, 0.25f);
        const auto heard = (half.second - half.first) / 44100.0;
        EXPECT_LT (heard, 1.03 / speed);
        EXPECT_GT (heard, 0.97 / speed);
        EXPECT_EQ (fixtures::samplesLessGaps (recorded, half.first, half.second), half.second - half.first)
            << "the player made gaps";

        const auto span = fixtures::activeSpan (recorded, 0.05f);
        ASSERT_GT (span.second - span.first, 16384);
        EXPECT_NEAR (fixtures::peakFrequency (recorded, (span.first + span.second) / 2 - 8192, 16384, 44100.0),
                     440.0, 4.4);
    }
}

// End to end, at 1.0: the sink gets exactly the samples the reader gives
// (16-bit ones, so exact through the sound server's formats), in order; a
// loaded machine's sound server may drop a late block.
TEST (AudioSentencesPlayer, NormalSpeedReachesTheSinkUnchanged)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
    TemporaryFile wav (".wav");
    Random random (15);
    ASSERT_TRUE (fixtures::writeWav (wav.getFile(), 1, 44100.0, 44100, [&] (int, int64 i)
    {
        // A tone with a little noise: no sample repeats by chance.
        return 0.4f * (float) std::sin (i * 0.0627) + 0.05f * (random.nextFloat() - 0.5f);
    }));

    const auto recorded = playOnce (fixtures::openWav (wav.getFile()).release(), 1.0, true);
    AudioBuffer<float> expected (1, 44100);
    fixtures::openWav (wav.getFile())->read (&expected, 0, 44100, 0, true, false);

    auto nonZero = [] (const AudioBuffer<float>& b)
    {
        std::vector<int> samples;
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (const auto v = (int) std::lround (b.getSample (0, i) * 32768.0f); v != 0)
                samples.push_back (v);
        return samples;
    };

    // Every sample heard is the reader's next one, unchanged; a starved
    // machine may only have dropped some pieces (played as silence): up to
    // 9 % measured with four busy processes on two cores.
    const auto heard = nonZero (recorded), read = nonZero (expected);
    size_t j = 0, skipped = 0;

    for (size_t i = 0; i < heard.size(); ++i, ++j)
    {
        while (j < read.size() && read[j] != heard[i])
            ++j, ++skipped;

        ASSERT_LT (j, read.size()) << "sample " << i << " heard is none of the reader's";
    }

    EXPECT_LT ((double) (skipped + read.size() - j), 0.2 * (double) read.size());

    for (int i = 0; i < recorded.getNumSamples(); ++i)
        ASSERT_EQ (recorded.getSample (0, i), recorded.getSample (1, i)) << i;
}

// A spoken sentence at half speed keeps its first and last syllable: energy
// in the first and the last 50 ms of the span it should fill.
TEST (AudioSentencesPlayer, SlowSpeechKeepsItsFirstAndLastSyllable)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
    Array<int64> starts;
    int64 total = 0;
    const auto talk = makeSpokenRecording (testDocuments(), starts, total);
    ASSERT_TRUE (talk.existsAsFile());
    ASSERT_GE (starts.size(), 2);

    // The first line and half the pause after it.
    auto sentence = std::make_unique<AudioSubsectionReader> (fixtures::openWav (talk).release(), 0, starts[1], true);
    AudioBuffer<float> source (1, (int) starts[1]);
    sentence->read (&source, 0, source.getNumSamples(), 0, true, false);
    const auto speech = fixtures::activeSpan (source, 0.02f);
    ASSERT_GT (speech.second, speech.first);

    constexpr double speed = 0.5;
    const auto recorded = playOnce (sentence.release(), speed);
    const auto heard = fixtures::activeSpan (recorded, 0.02f);
    ASSERT_GT (heard.second, heard.first) << "nothing played";

    constexpr int window = 2205; // 50 ms
    const int expectedEnd = heard.first + (int) ((speech.second - speech.first) / speed);
    ASSERT_LE (expectedEnd, recorded.getNumSamples());

    const auto firstSource = fixtures::rms (source, 0, speech.first, window);
    const auto lastSource = fixtures::rms (source, 0, speech.second - window, window);
    EXPECT_GT (fixtures::rms (recorded, 0, heard.first, window), 0.25f * firstSource);
    EXPECT_GT (fixtures::rms (recorded, 0, expectedEnd - window, window), 0.25f * lastSource);
}
