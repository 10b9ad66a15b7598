#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "audio/AudioFixtures.h"
#include "app/window/MainComponent.h"
#include "app/window/StatusBar.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "views/ThumbsContainer.h"
#include "workflow/CourseController.h"
#include "audio/MixerAndLoopPanel.h"

// The controller driving the sentence player on the private sound server's
// device (the mixer window, which the open course creates, is the device's
// callback). The tests judge what the sequencing decides (the order of plays
// and pauses, how long the controller meant each pause to last and that it
// never ended one early, that a play ends only when its whole sentence has
// been read) and what reached the sound server, never how long anything took
// by the wall clock: a loaded machine may stretch every step.
namespace
{
    // What the learner would see, sampled while the message loop runs:
    // playing ('P'), pausing between repetitions ('-') or idle ('I'), and
    // the current sentence; one step per change. A pause step gets the
    // controller's own timing of it when it ends.
    class Trace : private AudioSentencesPlayer::Listener
    {
    public:
        explicit Trace (CourseController& c) : controller (c)
        {
            // Added after the controller, so told of the end of a sentence
            // before the controller goes on.
            controller.getPlayer().addListener (this);
        }

        ~Trace() override { controller.getPlayer().removeListener (this); }

        void sample()
        {
            auto& player = controller.getPlayer();
            char state = 'I';

            if (player.isPlaying())
                state = 'P';
            else if (controller.isPausing())
                state = '-';
            else if (controller.isPositionTimerRunning())
                return; // the end of a sentence, not yet heard by the controller

            const int index = controller.getModel().getCurrentIndex();

            if (steps.empty() || steps.back().state != state || steps.back().index != index)
            {
                if (! steps.empty() && steps.back().state == '-' && state == 'P')
                {
                    steps.back().pauseMs = (double) controller.getLastPauseMs();
                    steps.back().pauseTargetMs = controller.getLastPauseTargetMs();
                }

                steps.push_back ({ state, index });
            }
        }

        // Runs the message loop until the condition holds (or the time is up),
        // sampling all the while.
        bool runUntil (const std::function<bool()>& condition, int timeoutMs)
        {
            const auto end = Time::getMillisecondCounter() + (uint32) timeoutMs;
            sample();

            while (! condition())
            {
                if (Time::getMillisecondCounter() > end)
                    return false;

                MessageManager::getInstance()->runDispatchLoopUntil (5);
                sample();
            }

            return true;
        }

        bool runUntilIdle (int timeoutMs)
        {
            return runUntil ([this]
            {
                return ! controller.isPlaybackActive() && ! controller.isPositionTimerRunning();
            }, timeoutMs);
        }

        // "P0 -0 P1 ..."
        String text() const
        {
            StringArray parts;

            for (auto& s : steps)
                parts.add (String::charToString (s.state) + String (s.index));

            return parts.joinIntoString (" ");
        }

        // Every pause that ended in a play: it was meant to last `targetMs`
        // (within a millisecond) and the controller did not end it early.
        void expectPauses (double targetMs) const
        {
            int pauses = 0;

            for (size_t i = 0; i + 1 < steps.size(); ++i)
            {
                if (steps[i].state != '-' || steps[i + 1].state != 'P')
                    continue;

                ++pauses;
                EXPECT_NEAR (steps[i].pauseTargetMs, targetMs, 1.0) << "pause at step " << i;
                EXPECT_GE (steps[i].pauseMs, steps[i].pauseTargetMs) << "pause at step " << i;
            }

            EXPECT_GT (pauses, 0) << text();
        }

        struct Step
        {
            char state;
            int index;
            double pauseMs = -1.0, pauseTargetMs = -1.0;
        };

        std::vector<Step> steps;

        // Each end of a sentence the player reported: where its transport
        // stood, and the sentence's length, in samples.
        std::vector<std::pair<int64, int64>> ends;
        // The player's speed at each start.
        std::vector<double> speeds;

    private:
        void playbackFinished (AudioSentencesPlayer* p) override
        {
            ends.push_back ({ p->getTransport().getNextReadPosition(), p->getTransport().getTotalLength() });
        }

        void playbackStarted (AudioSentencesPlayer* p) override { speeds.push_back (p->getSpeed()); }
        void playbackStopped (AudioSentencesPlayer*) override {}

        CourseController& controller;
    };

    // The signal energy of channel 0 (the sum of the squared samples).
    double energy (const AudioBuffer<float>& b, int start, int length)
    {
        double sum = 0.0;

        for (int i = start; i < start + length; ++i)
            sum += (double) b.getSample (0, i) * b.getSample (0, i);

        return sum;
    }

    const String courseName ("2026-1214-1358-12");

    // `count` sentences of `seconds` each, end to end (an import takes more
    // than half a second of audio).
    File makeCourse (int count, double seconds)
    {
        const auto length = (int64) std::llround (seconds * 44100.0);
        std::vector<TestSentence> sentences;

        for (int i = 0; i < count; ++i)
            sentences.push_back ({ String (i * length), String ((i + 1) * length - 1) });

        return makeTestCourse (SystemData::getTempFolder(), courseName, sentences, 0, count * length);
    }

    // A course open in the main area; the test's ScopedServices has opened
    // the device.
    struct OpenCourse
    {
        OpenCourse (int count, double seconds)
        {
            main.setSize (1000, 700);
            ok = deviceManager != nullptr && deviceManager->getCurrentAudioDevice() != nullptr
                 && controller().openCourse (makeCourse (count, seconds));
        }

        ~OpenCourse() { controller().closeCourse(); }

        CourseController& controller() { return main.getController(); }
        String field (int index) { return main.getStatusBar().getLabel (index).getText(); }

        ScriptedResponder boxes;
        MainComponent main;
        bool ok = false;
    };
}

// Sentence loop 3 times with a pause of 0.9 x the length: play, pause of
// 1.8 s, play, pause, play, pause, then the next sentence. All three plays
// of the sentence reach the sound server in full.
TEST (PlaybackSequencing, SentenceLoopRepeatsWithPauses)
{
    ScopedServices services (true);
    OpenCourse s (2, 2.0);
    ASSERT_TRUE (s.ok) << "no sound server";
    auto& controller = s.controller();
    controller.setSentenceLoop (true, 3, 0.9);

    fixtures::SinkRecorder recorder;
    ASSERT_TRUE (recorder.start());

    Trace trace (controller);
    controller.togglePlayback();
    ASSERT_TRUE (trace.runUntil ([&] { return controller.getModel().getCurrentIndex() == 1; }, 120000)) << trace.text();
    controller.togglePlayback();
    const auto recorded = recorder.stopWhenQuiet();

    ASSERT_EQ (trace.text(), "P0 -0 P0 -0 P0 -0 P1");
    trace.expectPauses (1800.0);

    // Each play ended only at the end of the sentence.
    ASSERT_EQ (trace.ends.size(), 3u);

    for (auto& end : trace.ends)
        EXPECT_GE (end.first, end.second);

    // The sound server got three whole plays of sentence 0 and at most the
    // beginning of sentence 1: the recording's energy against the course's.
    auto reader = fixtures::openWav (SystemData::getTempFolder().getChildFile (courseName + ".wav"));
    ASSERT_NE (reader, nullptr);
    AudioBuffer<float> course (1, 2 * 88200);
    reader->read (&course, 0, course.getNumSamples(), 0, true, false);
    const auto gain = (double) controller.getPlayer().getVolume();
    const auto sentence0 = energy (course, 0, 88200) * gain * gain;
    const auto sentence1 = energy (course, 88200, 88200) * gain * gain;
    const auto heard = energy (recorded, 0, recorded.getNumSamples());

    // (A block not decoded in time on a starved machine plays as silence.)
    EXPECT_GT (heard, 3.0 * sentence0 * 0.75) << "heard " << heard / sentence0 << " plays";
    EXPECT_LT (heard, (3.0 * sentence0 + sentence1) * 1.03) << "heard " << heard / sentence0 << " plays";
}

// The end of each sentence with the other loop settings: the course's end
// stops on sentence 1 with the time display at 0, the sentence still loaded.
TEST (PlaybackSequencing, SentenceAndCourseEnds)
{
    struct Case
    {
        const char* name;
        int sentences;
        bool sentenceLoop;
        int times;
        double factor;
        bool courseLoop;
        const char* expected;
    };

    const Case cases[] = {
        { "sentence loop once", 3, true, 1, 0.5, false, "P0 -0 P1 -1 P2 -2 I0" },
        { "one sentence, no loops", 1, false, 3, 0.9, false, "P0 I0" },
        { "course loop twice", 3, false, 3, 0.9, true, "P0 P1 P2 P0 P1 P2 I0" },
    };

    ScopedServices services (true);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OpenCourse s (c.sentences, 0.6);
        ASSERT_TRUE (s.ok) << "no sound server";
        auto& controller = s.controller();
        controller.setSentenceLoop (c.sentenceLoop, c.times, c.factor);
        controller.setCourseLoop (c.courseLoop);
        controller.setCourseLoopTimes (2);

        Trace trace (controller);
        controller.togglePlayback();
        EXPECT_TRUE (trace.runUntil ([&] { return controller.isPlaybackActive(); }, 30000));
        EXPECT_TRUE (trace.runUntilIdle (120000)) << trace.text();
        trace.sample();

        EXPECT_EQ (trace.text(), c.expected);
        EXPECT_FALSE (controller.isPausing());
        EXPECT_FALSE (controller.isPositionTimerRunning());
        EXPECT_TRUE (controller.getPlayer().hasSentence());
        EXPECT_EQ (controller.getPlayer().getTransport().getNextReadPosition(), 0);
        EXPECT_TRUE (controller.getModel().getThumbSentences()[0]->isSelected());
        EXPECT_EQ (s.main.getStripContainer().getCursorX(), 0);
        EXPECT_EQ (s.field (StatusBar::playPosition), "0:00.00");
        EXPECT_EQ (s.field (StatusBar::sentenceNumber), "1 -");

        // Every pause is meant to last half the sentence; every play ended at
        // its sentence's end.
        if (c.sentenceLoop)
            trace.expectPauses (300.0);

        for (auto& end : trace.ends)
            EXPECT_GE (end.first, end.second);
    }
}

// "Play/Stop" during a pause stops everything; pressed again it resumes at
// the sentence's end, which counts as one more play and pauses again.
TEST (PlaybackSequencing, PlayStopDuringAPause)
{
    ScopedServices services (true);
    OpenCourse s (2, 0.4);
    ASSERT_TRUE (s.ok) << "no sound server";
    auto& controller = s.controller();
    controller.setSentenceLoop (true, 3, 3.0);

    Trace trace (controller);
    controller.togglePlayback();
    ASSERT_TRUE (trace.runUntil ([&] { return controller.isPausing(); }, 30000));
    EXPECT_EQ (controller.getPlayCount(), 1);

    controller.togglePlayback();
    EXPECT_FALSE (controller.isPlaybackActive());
    EXPECT_FALSE (controller.isPositionTimerRunning());
    trace.runUntil ([] { return false; }, 300);
    EXPECT_EQ (trace.text(), "P0 -0 I0");

    // It resumes where the sentence ended: nothing more of it is played.
    auto& transport = controller.getPlayer().getTransport();
    controller.togglePlayback();
    EXPECT_GE (transport.getNextReadPosition(), transport.getTotalLength());
    EXPECT_TRUE (trace.runUntil ([&] { return controller.isPausing(); }, 30000)) << trace.text();
    EXPECT_EQ (controller.getPlayCount(), 2);
    EXPECT_EQ (controller.getModel().getCurrentIndex(), 0);
    ASSERT_EQ (trace.ends.size(), 2u);
    EXPECT_GE (trace.ends[1].first, trace.ends[1].second);
}

// The navigation commands: where they go, and that they keep an idle player
// idle and make a pausing one play the target at once.
TEST (PlaybackSequencing, NavigationWrapsAndKeepsThePlayerState)
{
    ScopedServices services (true);
    OpenCourse s (7, 0.4);
    ASSERT_TRUE (s.ok) << "no sound server";
    auto& controller = s.controller();
    auto& model = controller.getModel();

    struct Case
    {
        const char* name;
        int from;
        std::function<void()> go;
        int to;
    };

    const Case cases[] = {
        { "next on the last", 6, [&] { controller.goToNextSentence(); }, 0 },
        { "previous on the first", 0, [&] { controller.goToPreviousSentence(); }, 6 },
        { "next", 2, [&] { controller.goToNextSentence(); }, 3 },
        { "page up from 2", 2, [&] { controller.pageUp(); }, 0 },
        { "page up from 5", 5, [&] { controller.pageUp(); }, 1 },
        { "page down from 4", 4, [&] { controller.pageDown(); }, 6 },
        { "page down from 1", 1, [&] { controller.pageDown(); }, 5 },
        { "last", 1, [&] { controller.goToLastSentence(); }, 6 },
        { "first", 5, [&] { controller.goToFirstSentence(); }, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        model.highlightSentence (c.from, true);
        controller.cueCurrentSentence (true, 0.0);

        c.go();

        EXPECT_EQ (model.getCurrentIndex(), c.to);
        EXPECT_FALSE (controller.isPlaybackActive());
        EXPECT_EQ (controller.getPlayer().getTransport().getTotalLength(), model.getSentenceLengthSamples (c.to) + 1);
        EXPECT_EQ (s.field (StatusBar::sentenceNumber), String (c.to + 1) + " -");
        EXPECT_EQ (s.main.getStripContainer().getCursorX(), c.to == 0 ? 0 : model.getThumbSentences()[c.to]->getX());
    }

    // From a pause the target plays at once, from its start.
    controller.setSentenceLoop (true, 3, 5.0);
    controller.goToFirstSentence();
    controller.togglePlayback();
    Trace trace (controller);
    ASSERT_TRUE (trace.runUntil ([&] { return controller.isPausing(); }, 30000));

    controller.goToNextSentence();
    EXPECT_TRUE (controller.getPlayer().isPlaying());
    EXPECT_FALSE (controller.isPausing());
    EXPECT_EQ (controller.getPlayCount(), 0);
    EXPECT_EQ (model.getCurrentIndex(), 1);
    EXPECT_LT (controller.getPlayer().getTransport().getCurrentPosition(), 0.2); // not a wall-clock bound: no message ran since
}

// "Dictate on" during a pause replays the sentence at once with the
// dictation's loop (100 plays, the DictateInterval pause); "Dictate off"
// brings back the learner's loop.
TEST (PlaybackSequencing, DictateOnDuringAPause)
{
    ScopedServices services (true);
    OpenCourse s (2, 0.4);
    ASSERT_TRUE (s.ok) << "no sound server";
    auto& controller = s.controller();
    systemData->dictateInterval = 0.5;
    controller.setSentenceLoop (true, 2, 4.0);

    Trace trace (controller);
    controller.togglePlayback();
    ASSERT_TRUE (trace.runUntil ([&] { return controller.isPausing(); }, 30000));

    controller.dictateOn();
    EXPECT_TRUE (controller.getPlayer().isPlaying());
    EXPECT_EQ (controller.getPlayCount(), 0);
    EXPECT_EQ (controller.getSentenceLoopTimes(), 100);
    EXPECT_DOUBLE_EQ (controller.getIntervalFactor(), 0.5);

    // Short pauses now, on the same sentence, well past the old two plays.
    ASSERT_TRUE (trace.runUntil ([&] { return controller.getPlayCount() >= 3; }, 60000)) << trace.text();
    EXPECT_EQ (controller.getModel().getCurrentIndex(), 0);

    // The dictation's pauses: half the sentence, not the old four times.
    for (size_t i = 2; i + 1 < trace.steps.size(); ++i)
    {
        if (trace.steps[i].state == '-' && trace.steps[i + 1].state == 'P')
        {
            EXPECT_NEAR (trace.steps[i].pauseTargetMs, 200.0, 1.0) << i;
            EXPECT_GE (trace.steps[i].pauseMs, trace.steps[i].pauseTargetMs) << i;
        }
    }

    // A second "Dictate on" (a second editor) keeps the saved values.
    controller.dictateOn();
    controller.dictateOff();
    EXPECT_TRUE (controller.isSentenceLoopOn());
    EXPECT_EQ (controller.getSentenceLoopTimes(), 2);
    EXPECT_DOUBLE_EQ (controller.getIntervalFactor(), 4.0);
    EXPECT_EQ (controller.getPlayCount(), 0);

    // "Dictate off" without "Dictate on" leaves the loop alone.
    controller.dictateOff();
    EXPECT_EQ (controller.getSentenceLoopTimes(), 2);
}

// The sentence loop at a slower speed, and climbing from it to normal
// speed: each play at its speed, played lasting length / speed, each
// pause the interval factor times that played duration; the next sentence
// starts again at the set speed.
TEST (PlaybackSequencing, LoopAtASpeedAndClimbingToNormal)
{
    struct Case
    {
        const char* name;
        double speed;
        bool climb;
        std::vector<double> playSpeeds;
    };

    const Case cases[] = {
        { "at 0.75", 0.75, false, { 0.75, 0.75, 0.75 } },
        { "climbing from 0.5", 0.5, true, { 0.5, 0.75, 1.0 } },
    };

    ScopedServices services (true);
    constexpr double seconds = 1.2, factor = 0.5;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OpenCourse s (2, seconds);
        ASSERT_TRUE (s.ok) << "no sound server";
        auto& controller = s.controller();
        controller.setSentenceLoop (true, 3, factor);
        controller.setPlaybackSpeed (c.speed);
        controller.setSpeedClimb (c.climb);

        ASSERT_NE (controller.getMixerPanel(), nullptr);
        auto& player = controller.getPlayer();
        fixtures::OutputCapture capture (*controller.getMixerPanel(), 120.0, [&player] { return player.isPlaying(); });

        Trace trace (controller);
        controller.togglePlayback();
        ASSERT_TRUE (trace.runUntil ([&] { return controller.getModel().getCurrentIndex() == 1; }, 120000)) << trace.text();
        controller.togglePlayback();
        const auto recorded = capture.stopAfter();

        ASSERT_EQ (trace.text(), "P0 -0 P0 -0 P0 -0 P1");
        ASSERT_EQ (trace.speeds.size(), 4u);

        for (size_t i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ (trace.speeds[i], c.playSpeeds[i]) << "play " << i + 1;

        EXPECT_DOUBLE_EQ (trace.speeds[3], c.speed) << "the next sentence";

        // The pauses as the controller meant them, none ended early.
        std::vector<double> pauseTargets;

        for (auto& step : trace.steps)
        {
            if (step.state == '-')
            {
                pauseTargets.push_back (step.pauseTargetMs);
                EXPECT_GE (step.pauseMs, step.pauseTargetMs);
            }
        }

        ASSERT_EQ (pauseTargets.size(), 3u);

        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (pauseTargets[i], seconds / c.playSpeeds[i] * factor * 1000.0, 1.0) << "pause " << i + 1;

        // What was played: three plays lasting length / speed (the start of
        // the next sentence after them), apart: the blocks made while the
        // player played. (How many silent blocks a pause gives depends on how
        // fast a loaded sound server takes them; its length is judged by the
        // controller's timing above.)
        auto runs = capture.getFlaggedRuns();

        for (auto& r : runs)
            r.second -= r.first; // (start, length)

        ASSERT_GE (runs.size(), 3u);

        for (size_t i = 0; i < 3; ++i)
        {
            const auto played = fixtures::samplesLessGaps (recorded, runs[i].first, runs[i].first + runs[i].second);
            EXPECT_NEAR (played / 44100.0, seconds / c.playSpeeds[i], 0.05 * seconds / c.playSpeeds[i]) << "play " << i + 1;

            if (i + 1 < runs.size())
            {
                EXPECT_GT (runs[i + 1].first - runs[i].first - runs[i].second, 0) << "pause " << i + 1;
            }
        }
    }
}

// The speed commands step by 0.05 inside 0.5 - 1.5 and back to 1.0; the
// setting, the mixer's slider and the status bar follow, and the status bar
// shows the speed only when it is not 1.0.
TEST (PlaybackSequencing, SpeedCommandsStepTheSpeedEverywhere)
{
    ScopedServices services (true);
    systemData->playbackSpeed = 0.8; // the setting, read at start
    OpenCourse s (1, 0.6);
    ASSERT_TRUE (s.ok) << "no sound server";
    auto& controller = s.controller();
    auto& speedLabel = s.main.getStatusBar().getSpeedLabel();
    EXPECT_DOUBLE_EQ (controller.getPlaybackSpeed(), 0.8);
    EXPECT_DOUBLE_EQ (controller.getMixerPanel()->getSpeedSlider().getValue(), 0.8);
    EXPECT_TRUE (speedLabel.isVisible());

    struct Case { const char* name; std::function<void()> act; double speed; };
    const Case cases[] = {
        { "slower", [&] { controller.changePlaybackSpeed (-0.05); }, 0.75 },
        { "faster", [&] { controller.changePlaybackSpeed (0.05); }, 0.8 },
        { "four slower", [&] { for (int i = 0; i < 4; ++i) controller.changePlaybackSpeed (-0.05); }, 0.6 },
        { "not below 0.5", [&] { for (int i = 0; i < 10; ++i) controller.changePlaybackSpeed (-0.05); }, 0.5 },
        { "normal", [&] { controller.setPlaybackSpeed (1.0); }, 1.0 },
        { "not above 1.5", [&] { for (int i = 0; i < 30; ++i) controller.changePlaybackSpeed (0.05); }, 1.5 },
        { "nonsense is normal", [&] { controller.setPlaybackSpeed (std::nan ("")); }, 1.0 },
        { "off the steps", [&] { controller.setPlaybackSpeed (0.83); }, 0.85 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.act();
        EXPECT_DOUBLE_EQ (controller.getPlaybackSpeed(), c.speed);
        EXPECT_DOUBLE_EQ (controller.getPlayer().getSpeed(), c.speed);
        EXPECT_DOUBLE_EQ (systemData->playbackSpeed, c.speed);
        EXPECT_DOUBLE_EQ (controller.getMixerPanel()->getSpeedSlider().getValue(), c.speed);
        EXPECT_EQ (speedLabel.isVisible(), c.speed != 1.0);

        if (c.speed != 1.0)
        {
            EXPECT_EQ (speedLabel.getText(), String (c.speed, 2) + String::fromUTF8 ("\xc3\x97"));
        }
    }

    // The climb's speeds, and none while dictating.
    controller.setPlaybackSpeed (0.6);
    controller.setSpeedClimb (true);
    EXPECT_TRUE (systemData->speedClimb);
    controller.setSentenceLoop (true, 5, 0.5);
    const double expected[] = { 0.6, 0.7, 0.8, 0.9, 1.0 };

    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR (controller.getSpeedOfPlay (k), expected[k - 1], 1e-9) << k;

    EXPECT_DOUBLE_EQ (PlaybackSequence::climbSpeed (0.6, 1, 1), 0.6);
    controller.dictateOn();
    EXPECT_DOUBLE_EQ (controller.getSpeedOfPlay (3), 0.6);
    controller.dictateOff();
    controller.setSentenceLoop (false, 5, 0.5);
    EXPECT_DOUBLE_EQ (controller.getSpeedOfPlay (3), 0.6);
}
