#include <gtest/gtest.h>
#include "audio/AudioFixtures.h"
#include "support/TestSupport.h"
#include "support/SpokenFixture.h"
#include "course/CourseTestSupport.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "base/CommandIds.h"
#include "app/window/MainComponent.h"
#include "app/window/StatusBar.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "audio/AudioRecorder.h"
#include "audio/RecordingThumbnail.h"
#include "tools/InterpretComponent.h"
#include "prefs/VxLookAndFeel.h"
#include "workflow/CourseController.h"

using namespace CourseIds;

namespace
{
    // A learned course over fixtures::TwoSentences: sentence 1 is 0.5 s of
    // 440 Hz at 0.5, sentence 2 is 0.3 s of 1000 Hz at 0.2.
    File makeTwoSentenceCourse()
    {
        using T = fixtures::TwoSentences;
        const auto folder = testDocuments().getChildFile ("two");
        const auto xml = makeTestCourse (folder, "2026-0301-0000-00",
                                         { { "0", String (T::s1Length - 1), "Hello there", String::fromUTF8 ("你好") },
                                           { String (T::s2Start), String (T::s2Start + T::s2Length - 1),
                                             "See you soon", String::fromUTF8 ("回头见") } },
                                         0, T::s2Start + T::s2Length);

        if (xml == File() || ! T::write (folder.getChildFile ("2026-0301-0000-00.wav"), 1))
            return {};

        return xml;
    }

    // The model of that course with the given sentence current.
    struct TwoSentenceCourse
    {
        explicit TwoSentenceCourse (int current)
        {
            const auto xml = makeTwoSentenceCourse();
            loaded = xml != File() && model.loadCourse (xml);
            model.highlightSentence (current, true);
        }

        StandInController controller;
        CourseModel model { &controller };
        bool loaded = false;
    };

    bool press (InterpretComponent& c, const KeyPress& key) { return c.keyPressed (key); }

    bool recordTake (InterpretComponent& c, double seconds)
    {
        if (! press (c, KeyPress ('r')) || ! c.getRecorder().isRecording())
            return false;

        const auto samples = (int64) (seconds * deviceManager->getCurrentAudioDevice()->getCurrentSampleRate());
        const bool ok = runMessageLoopUntil ([&] { return c.getRecorder().getNumSamplesRecorded() >= samples; }, 30000);
        press (c, KeyPress ('r'));
        return ok && ! c.getRecorder().isRecording();
    }

    Colour recordColour (InterpretComponent& c) { return c.getRecordButton().findColour (TextButton::buttonColourId); }

    // Counts the ends of the panel's plays.
    struct Ends : public AudioDataPlayer::Listener
    {
        void playbackFinished (AudioDataPlayer*) override { ++finished; }
        void playbackStarted (AudioDataPlayer*) override {}
        void playbackStopped (AudioDataPlayer*) override {}
        int finished = 0;
    };

}

// The panel as it opens: the sentence's foreign (or, by the setting, native)
// text, the waveform of the sentence (from 0 for the first one), Play
// disabled until there is a take.
TEST (InterpretComponent, ShowsTheSentenceAndWaitsForATake)
{
    ScopedServices services;
    using T = fixtures::TwoSentences;

    for (bool foreign : { true, false })
    {
        systemData->showForeignOnInterpret = foreign;

        for (int index : { 0, 1 })
        {
            TwoSentenceCourse course (index);
            ASSERT_TRUE (course.loaded);
            InterpretComponent panel (course.model, index, &course.controller);

            EXPECT_EQ (panel.getWidth(), 620);
            EXPECT_EQ (panel.getHeight(), 200);
            EXPECT_EQ (panel.getTextLabel().getText(),
                       index == 0 ? (foreign ? "Hello there" : String::fromUTF8 ("你好"))
                                  : (foreign ? "See you soon" : String::fromUTF8 ("回头见")));

            const auto range = panel.getShownRange();
            EXPECT_DOUBLE_EQ (range.getStart(), index == 0 ? 0.0 : (double) T::s2Start / T::rate);
            EXPECT_DOUBLE_EQ (range.getEnd(), index == 0 ? (T::s1Length - 1) / T::rate
                                                         : (T::s2Start + T::s2Length - 1) / T::rate);

            EXPECT_FALSE (panel.getPlayButton().isEnabled());
            EXPECT_EQ (panel.getPlayButton().getButtonText(), "Play");
            EXPECT_EQ (recordColour (panel), InterpretComponent::idleColour);
            EXPECT_EQ (panel.getRecordButton().getTooltip(), "Interpret record [R]");

            // Space does nothing without a take.
            EXPECT_TRUE (press (panel, KeyPress (KeyPress::spaceKey)));
            EXPECT_FALSE (panel.getPlayer().isPlaying());
            EXPECT_EQ (panel.getPlayButton().getButtonText(), "Play");
        }
    }
}

// The review's due sentences, stepped through with "n", "p" and "f" in the
// dialog the review opens with (interpret first): the status bar follows
// the current sentence, the not-due ones are passed over, the ends leave
// everything where it was, and a take of one sentence is not played for the
// next.
TEST (InterpretComponent, StepsThroughTheDueSentences)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
    ScriptedResponder boxes;

    const auto yesterday = CourseDates::formatDate (Time::getCurrentTime() - RelativeTime::days (1));
    const auto later = CourseDates::formatDate (Time::getCurrentTime() + RelativeTime::days (30));
    const String name ("2026-0201-0000-00");
    const auto folder = testDocuments().getChildFile ("made").getChildFile (name);
    // Sentences 1, 4 and 6 are due; 3 is unfamiliar but not due yet.
    const auto xmlFile = makeTestCourse (folder, name,
                                         { { "0", "44099", "One" },
                                           { "44100", "88199", "Two", {}, true, yesterday },
                                           { "88200", "132299", "Three", {}, true, later },
                                           { "132300", "176399", "Four", {}, true, yesterday },
                                           { "176400", "220499", "Five" },
                                           { "220500", "264599", "Six", {}, true, yesterday } },
                                         1, 264600);
    auto xml = CourseFiles::readCourseXml (xmlFile);
    ASSERT_NE (xml, nullptr);
    xml->setAttribute (NextReviewDate, yesterday);
    xml->setAttribute (NextNeedReview, 3);
    ASSERT_TRUE (CourseFiles::writeCourseXml (*xml, xmlFile));
    SystemData::getCourseFolder().createDirectory();
    ASSERT_TRUE (CourseFiles::packCourse (folder, SystemData::getCourseFolder()));

    DocumentWindow window ("vX", Colours::white, 0);
    MainComponent main;
    window.setContentNonOwned (&main, false);
    window.setSize (1000, 700);
    main.setBounds (0, 0, 1000, 700);
    auto& model = main.getController().getModel();
    auto number = [&main] { return main.getStatusBar().getLabel (StatusBar::sentenceNumber).getText().upToFirstOccurrenceOf (" ", false, false); };

    int dialogs = 0;
    boxes.onRequest = [&] (const Dialogs::Request& r)
    {
        if (r.kind != Dialogs::Kind::modalDialog)
            return;

        ++dialogs;
        EXPECT_EQ (r.title, "Interpret and contrast audition");
        auto* panel = dynamic_cast<InterpretComponent*> (r.content);
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (model.getCurrentIndex(), 1);
        EXPECT_EQ (panel->getTextLabel().getText(), "Two");

        // Keys reach the panel through its window.
        panel->addToDesktop (0);
        panel->setVisible (true);
        panel->grabKeyboardFocus();
        auto key = [panel] (juce_wchar c) { return panel->getPeer()->handleKeyPress (KeyPress (c)); };

        // A take of sentence 2: playable here, not after moving on.
        ASSERT_TRUE (recordTake (*panel, 0.3));
        EXPECT_TRUE (panel->getPlayButton().isEnabled());

        struct Step
        {
            juce_wchar key;
            const char* number;
            const char* text;
            bool first, previous, next;
        };

        const Step steps[] = {
            { 'n', "4", "Four", true, true, true },
            { 'n', "6", "Six", true, true, false },
            { 'n', "6", "Six", true, true, false },   // none after: stays
            { 'p', "4", "Four", true, true, true },   // passes over the not-due "Three"
            { 'p', "2", "Two", false, false, true },
            { 'p', "2", "Two", false, false, true },  // disabled on the first due: nothing happens
            { 'n', "4", "Four", true, true, true },
            { 'f', "2", "Two", false, false, true },
        };

        for (auto& s : steps)
        {
            SCOPED_TRACE (String::charToString (s.key) + " to " + s.number);
            EXPECT_TRUE (key (s.key));
            EXPECT_EQ (number(), s.number);
            EXPECT_EQ (panel->getTextLabel().getText(), s.text);
            EXPECT_EQ (model.getCurrentIndex(), String (s.number).getIntValue() - 1);
            EXPECT_EQ (panel->getFirstButton().isEnabled(), s.first);
            EXPECT_EQ (panel->getPreviousButton().isEnabled(), s.previous);
            EXPECT_EQ (panel->getNextButton().isEnabled(), s.next);
            EXPECT_FALSE (panel->getPlayButton().isEnabled());
            EXPECT_FALSE (panel->hasTake());
            EXPECT_EQ (panel->getRecordingThumbnail().getShownSeconds(), 0.0);
        }

        EXPECT_DOUBLE_EQ (panel->getShownRange().getStart(), 44100 / courseSampleRate);

        // A new take makes Play usable again.
        ASSERT_TRUE (recordTake (*panel, 0.3));
        EXPECT_TRUE (panel->getPlayButton().isEnabled());
        panel->removeFromDesktop();
    };

    // Interpret first: opening the review opens the dialog.
    systemData->transFirst = 2;
    ASSERT_TRUE (main.getController().openNextDueCourse());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return dialogs > 0; }));
    EXPECT_EQ (dialogs, 1);

    // The command opens it again, here on the current sentence.
    commandManager->invokeDirectly (CommandIds::interpretCurrentSentence, false);
    EXPECT_EQ (dialogs, 2);

    for (auto& r : boxes.requests)
        EXPECT_EQ (r.kind, Dialogs::Kind::modalDialog) << r.title << ": " << r.text;

    window.clearContentComponent();
}

// With the input gone, "r" shows why recording can't start and leaves the
// panel as it was: the take stays playable, the record button red. With
// the input back, recording works again.
TEST (InterpretComponent, ARecordingThatCannotStartChangesNothing)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
    ScriptedResponder boxes;
    TwoSentenceCourse course (1);
    ASSERT_TRUE (course.loaded);
    InterpretComponent panel (course.model, 1, &course.controller);

    ASSERT_TRUE (recordTake (panel, 0.3));
    ASSERT_TRUE (panel.hasTake());
    const bool next = panel.getNextButton().isEnabled(), first = panel.getFirstButton().isEnabled();

    ASSERT_EQ (fixtures::setInputChannels (*deviceManager, 0), String());
    EXPECT_TRUE (press (panel, KeyPress ('r')));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.last().title, "Can't start recording");
    EXPECT_EQ (boxes.last().text, "The audio device has no input channel.");
    EXPECT_FALSE (panel.getRecorder().isRecording());
    EXPECT_EQ (recordColour (panel), InterpretComponent::idleColour);
    EXPECT_TRUE (panel.hasTake());
    EXPECT_TRUE (panel.getPlayButton().isEnabled());
    EXPECT_EQ (panel.getNextButton().isEnabled(), next);
    EXPECT_EQ (panel.getFirstButton().isEnabled(), first);
    EXPECT_GT (panel.getRecorder().getTempFile().getSize(), 0);

    ASSERT_EQ (fixtures::setInputChannels (*deviceManager, 1), String());
    EXPECT_TRUE (press (panel, KeyPress ('r')));
    EXPECT_TRUE (panel.getRecorder().isRecording());
    EXPECT_EQ (recordColour (panel), InterpretComponent::recordingColour);
    EXPECT_FALSE (panel.getPlayButton().isEnabled());
    EXPECT_FALSE (panel.getNextButton().isEnabled());
    EXPECT_TRUE (press (panel, KeyPress ('r')));
    EXPECT_FALSE (panel.getRecorder().isRecording());
    EXPECT_TRUE (panel.getPlayButton().isEnabled());
    EXPECT_EQ (boxes.requests.size(), 1u);
}

// Record 1 s, stop, play: the sink hears the take and the sentence in turn
// (take, sentence, take, sentence) until Stop.
TEST (InterpretPlayback, TakeAndSentenceAlternate)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
    ScriptedResponder boxes;
    TwoSentenceCourse course (1);
    ASSERT_TRUE (course.loaded);
    InterpretComponent panel (course.model, 1, &course.controller);

    ASSERT_TRUE (recordTake (panel, 1.0));
    const double rate = deviceManager->getCurrentAudioDevice()->getCurrentSampleRate();
    const auto takeLength = (double) fixtures::decode (panel.getRecorder().getTempFile()).getNumSamples() / rate;
    EXPECT_NEAR (takeLength, 1.0, 0.1);

    Ends ends;
    panel.getPlayer().addListener (&ends);
    fixtures::SinkRecorder sink;
    ASSERT_TRUE (sink.start());
    runMessageLoopUntil ([] { return false; }, 200);

    EXPECT_TRUE (press (panel, KeyPress (KeyPress::spaceKey)));
    EXPECT_EQ (panel.getPlayButton().getButtonText(), "Stop");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ends.finished >= 4; }, 60000));
    EXPECT_TRUE (press (panel, KeyPress (KeyPress::spaceKey)));
    EXPECT_EQ (panel.getPlayButton().getButtonText(), "Play");
    EXPECT_FALSE (panel.getPlayer().isPlaying());
    const auto recorded = sink.stopWhenQuiet();
    panel.getPlayer().removeListener (&ends);

    // 10 ms windows: the take (the sine at RMS 0.35) or the sentence (1000
    // Hz at RMS 0.14); short runs are the edges between them.
    auto runs = fixtures::segmentByLevel (recorded, 44100.0, [] (float rms)
    {
        return rms > 0.25f ? 1 : (rms > 0.08f && rms < 0.2f) ? 2 : 0;
    });

    std::vector<std::pair<int, double>> heard;
    for (auto& [label, samples] : runs)
    {
        if (label == 0 || samples < 2205)
            continue;
        if (! heard.empty() && heard.back().first == label)
            heard.back().second += samples / 44100.0;
        else
            heard.push_back ({ label, samples / 44100.0 });
    }

    ASSERT_GE (heard.size(), 4u);
    // After the fourth end the fifth play (a take) may have begun.
    EXPECT_LE (heard.size(), 5u);

    for (size_t i = 0; i < heard.size(); ++i)
    {
        SCOPED_TRACE ("part " + String ((int) i));
        EXPECT_EQ (heard[i].first, i % 2 == 0 ? 1 : 2);

        if (i < 4)
        {
            EXPECT_NEAR (heard[i].second, i % 2 == 0 ? takeLength : fixtures::TwoSentences::s2Length / 44100.0, 0.12);
        }
    }
}

// The dialog's panel in each interface language while a take is recorded
// and while take and sentence are played.
TEST (InterpretPlayback, PhotographedRecordingAndPlaying)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";

    for (int language : { 1, 2, 3 })
    {
        ScopedServices services (true, language);
        // The interface typeface of the language, as the program sets it.
        dynamic_cast<VxLookAndFeel&> (LookAndFeel::getDefaultLookAndFeel()).applyDefaultTypeface();
        ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
        ScriptedResponder boxes;
        TwoSentenceCourse course (1);
        ASSERT_TRUE (course.loaded);
        InterpretComponent panel (course.model, 1, &course.controller);
        const auto tag = languageTag (language);

        EXPECT_TRUE (press (panel, KeyPress ('r')));
        ASSERT_TRUE (panel.getRecorder().isRecording());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return panel.getRecordingThumbnail().getShownSeconds() > 1.5; }, 30000));
        runMessageLoopUntil ([] { return false; }, 100);
        savePicture (panel, "interpret-recording-" + tag + ".png");

        // While recording the thumbnail's axis spans 30 s: the take fills
        // the left twentieth or so.
        EXPECT_DOUBLE_EQ (panel.getRecordingThumbnail().getShownSeconds(), 30.0);

        EXPECT_TRUE (press (panel, KeyPress ('r')));
        EXPECT_TRUE (press (panel, KeyPress (KeyPress::spaceKey)));
        EXPECT_TRUE (panel.getPlayer().isPlaying());
        runMessageLoopUntil ([] { return false; }, 300);
        savePicture (panel, "interpret-playing-" + tag + ".png");
        EXPECT_EQ (panel.getPlayButton().getButtonText(), TRANS ("Stop"));
        EXPECT_EQ (panel.getPanelLabel().getText(), TRANS ("Interpret Panel"));
        if (language != 1)
        {
            EXPECT_NE (panel.getPanelLabel().getText(), "Interpret Panel");
        }
        EXPECT_TRUE (boxes.askedNothingButALostTake());
    }
}
