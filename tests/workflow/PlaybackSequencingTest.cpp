#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "app/window/MainComponent.h"
#include "app/window/StatusBar.h"
#include "app/Globals.h"
#include "app/SystemData.h"
#include "views/ThumbsContainer.h"
#include "workflow/CourseController.h"

// The controller driving the sentence player on the private sound server's
// device (the mixer window, which the open course creates, is the device's
// callback). The null sink paces a little slower than real time and the
// machine may be loaded: times are checked with tolerances.
namespace
{
    // What the learner would see, sampled while the message loop runs:
    // playing ('P'), pausing between repetitions ('-') or idle ('I'), and
    // the current sentence; one step per change, with its start time.
    class Trace
    {
    public:
        explicit Trace (CourseController& c) : controller (c) {}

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
                steps.push_back ({ state, index, Time::getMillisecondCounterHiRes() });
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

        // Seconds that step i lasted.
        double duration (size_t i) const
        {
            return i + 1 < steps.size() ? (steps[i + 1].startMs - steps[i].startMs) / 1000.0 : 0.0;
        }

        struct Step
        {
            char state;
            int index;
            double startMs;
        };

        std::vector<Step> steps;

    private:
        CourseController& controller;
    };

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
// 1.8 s, play, pause, play, pause, then the next sentence.
TEST (PlaybackSequencing, SentenceLoopRepeatsWithPauses)
{
    ScopedServices services (true);
    OpenCourse s (2, 2.0);
    ASSERT_TRUE (s.ok) << "no sound server";
    auto& controller = s.controller();
    controller.setSentenceLoop (true, 3, 0.9);

    Trace trace (controller);
    controller.togglePlayback();
    ASSERT_TRUE (trace.runUntil ([&] { return controller.getModel().getCurrentIndex() == 1; }, 25000)) << trace.text();
    controller.togglePlayback();

    ASSERT_EQ (trace.text(), "P0 -0 P0 -0 P0 -0 P1");

    // Plays never end early (a loaded machine can only stretch them); the
    // pauses are timed by the controller.
    for (size_t i = 0; i < 6; i += 2)
    {
        EXPECT_GT (trace.duration (i), 1.9) << "play " << i / 2;
        EXPECT_LT (trace.duration (i), 5.0) << "play " << i / 2;
        EXPECT_GT (trace.duration (i + 1), 1.75) << "pause " << i / 2;
        EXPECT_LT (trace.duration (i + 1), 2.6) << "pause " << i / 2;
    }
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
        EXPECT_TRUE (trace.runUntil ([&] { return controller.isPlaybackActive(); }, 2000));
        EXPECT_TRUE (trace.runUntilIdle (15000)) << trace.text();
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

        // Every pause lasts half the sentence (or a little more on a loaded
        // machine).
        for (size_t i = 0; i < trace.steps.size(); ++i)
        {
            if (trace.steps[i].state == '-')
            {
                EXPECT_GT (trace.duration (i), 0.25) << i;
                EXPECT_LT (trace.duration (i), 0.7) << i;
            }
        }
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
    ASSERT_TRUE (trace.runUntil ([&] { return controller.isPausing(); }, 3000));
    EXPECT_EQ (controller.getPlayCount(), 1);

    controller.togglePlayback();
    EXPECT_FALSE (controller.isPlaybackActive());
    EXPECT_FALSE (controller.isPositionTimerRunning());
    trace.runUntil ([] { return false; }, 300);
    EXPECT_EQ (trace.text(), "P0 -0 I0");

    controller.togglePlayback();
    EXPECT_TRUE (trace.runUntil ([&] { return controller.isPausing(); }, 300)) << trace.text();
    EXPECT_EQ (controller.getPlayCount(), 2);
    EXPECT_EQ (controller.getModel().getCurrentIndex(), 0);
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
    ASSERT_TRUE (trace.runUntil ([&] { return controller.isPausing(); }, 10000));

    controller.goToNextSentence();
    EXPECT_TRUE (controller.getPlayer().isPlaying());
    EXPECT_FALSE (controller.isPausing());
    EXPECT_EQ (controller.getPlayCount(), 0);
    EXPECT_EQ (model.getCurrentIndex(), 1);
    EXPECT_LT (controller.getPlayer().getTransport().getCurrentPosition(), 0.2);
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
    ASSERT_TRUE (trace.runUntil ([&] { return controller.isPausing(); }, 3000));

    controller.dictateOn();
    EXPECT_TRUE (controller.getPlayer().isPlaying());
    EXPECT_EQ (controller.getPlayCount(), 0);
    EXPECT_EQ (controller.getSentenceLoopTimes(), 100);
    EXPECT_DOUBLE_EQ (controller.getIntervalFactor(), 0.5);

    // Short pauses now, on the same sentence, well past the old two plays.
    ASSERT_TRUE (trace.runUntil ([&] { return controller.getPlayCount() >= 3; }, 6000)) << trace.text();
    EXPECT_EQ (controller.getModel().getCurrentIndex(), 0);

    for (size_t i = 2; i < trace.steps.size(); ++i)
    {
        if (trace.steps[i].state == '-' && i + 1 < trace.steps.size())
        {
            EXPECT_GT (trace.duration (i), 0.15) << i;
            EXPECT_LT (trace.duration (i), 0.6) << i;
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
