// Listening from the course manager: the package's own audio reaches the
// sound server's sink, and the pop-up closes itself at the end.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "audio/AudioFixtures.h"
#include "tools/CourseManagerSupport.h"
#include "tools/CourseManagerPanel.h"
#include "tools/SimpleListenComponent.h"
#include "audio/AudioDataPlayer.h"
#include "course/CourseFiles.h"
#include "course/CourseTestSupport.h"
#include "base/Globals.h"
#include "base/SystemData.h"

TEST (CourseManagerListen, PlaysThePackageAudioOnTheSinkAndCloses)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
    ScriptedResponder responder;

    LibraryCourse c { "2026-0101-0800-00", "Course", 1 };
    ASSERT_TRUE (addLibraryCourse (c, true));

    CourseManagerPanel panel { String() };
    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.getTable().selectRow (0);

    // No retell recorded: a box says so.
    panel.buttonClicked (&panel.getButton (CourseManagerPanel::retellButton));
    ASSERT_EQ (responder.requests.size(), 1u);
    EXPECT_EQ (responder.last().text, "This course has no retell.");

    fixtures::SinkRecorder recorder;
    ASSERT_TRUE (recorder.start());
    runMessageLoopUntil ([] { return false; }, 200);

    panel.buttonClicked (&panel.getButton (CourseManagerPanel::listenButton));
    ASSERT_EQ (responder.requests.size(), 2u);
    EXPECT_EQ (responder.last().kind, Dialogs::Kind::callOut);
    Component::SafePointer<Component> listen (dynamic_cast<SimpleListenComponent*> (responder.last().content));
    ASSERT_NE (listen.getComponent(), nullptr);
    EXPECT_NEAR (dynamic_cast<SimpleListenComponent*> (listen.getComponent())->getPlayer().getTransport().getLengthInSeconds(), 1.0, 0.01);

    // Its button stops the sound where it is, and plays on from there.
    auto* box = dynamic_cast<SimpleListenComponent*> (listen.getComponent());
    EXPECT_TRUE (box->isPlaying());
    box->getPlayButton().triggerClick();
    runMessageLoopUntil ([&] { return ! box->isPlaying(); }, 5000);
    EXPECT_FALSE (box->isPlaying());
    EXPECT_EQ (box->getPlayButton().getButtonText(), "Play");
    const auto stoppedAt = box->getPlayer().getTransport().getCurrentPosition();
    runMessageLoopUntil ([] { return false; }, 300);
    ASSERT_NE (listen.getComponent(), nullptr) << "a stopped box stays";
    EXPECT_EQ (box->getPlayer().getTransport().getCurrentPosition(), stoppedAt);
    box->getPlayButton().triggerClick();
    runMessageLoopUntil ([&] { return box->isPlaying(); }, 5000);
    EXPECT_EQ (box->getPlayButton().getButtonText(), "Stop");

    // It goes by itself once the second of audio has played.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return listen.getComponent() == nullptr; }, 60000));
    const auto recorded = recorder.stopWhenQuiet();

    // The test audio is a 440 Hz tone whose level swells once a second:
    // most of a second of it reached the sink, and not more.
    int loud = 0;

    for (int i = 0; i < recorded.getNumSamples(); ++i)
        loud += std::abs (recorded.getSample (0, i)) > 0.01f ? 1 : 0;

    EXPECT_GT (loud, 44100 / 4) << "too little of the course audio reached the sink";
    EXPECT_LT (loud, 44100 + 4410);
    panel.removeFromDesktop();
}

// The reader of a package's entry reads it from memory: it works on after
// the package was read and even deleted (run under AddressSanitizer too), and
// a missing or damaged entry is told apart.
TEST (CourseManager, PackageAudioReaderOutlivesThePackage)
{
    ScopedServices services;
    LibraryCourse c { "2026-0101-0800-00", "Course", 1 };
    ASSERT_TRUE (addLibraryCourse (c, true));
    const auto package = SystemData::getCourseFolder().getChildFile (c.name + ".mvx");

    // A copy of the package whose ".ogg" entry holds no audio.
    const auto damagedFolder = testDocuments().getChildFile ("damaged");
    damagedFolder.createDirectory();
    const auto junk = damagedFolder.getChildFile ("2026-0101-0900-00.ogg");
    ASSERT_TRUE (junk.replaceWithText ("no audio here"));
    const auto damaged = damagedFolder.getChildFile ("2026-0101-0900-00.mvx");
    ASSERT_TRUE (CourseFiles::writePackage ({ junk }, damaged));

    using Status = SimpleListenComponent::EntryStatus;
    struct Case { File package; String entry; Status status; };
    const Case cases[] = {
        { damaged, "2026-0101-0900-00.ogg", Status::damaged },
        { package, c.name + "-retell.ogg", Status::missing },
        { damagedFolder.getChildFile ("none.mvx"), "none.ogg", Status::missing },
        { package, c.name + ".ogg", Status::ok },
    };

    std::unique_ptr<AudioFormatReader> reader;

    for (auto& k : cases)
    {
        Status status {};
        reader = SimpleListenComponent::openPackageEntry (k.package, k.entry, *formatManager, status);
        EXPECT_EQ (status, k.status) << k.entry;
        EXPECT_EQ (reader != nullptr, k.status == Status::ok) << k.entry;
    }

    ASSERT_NE (reader, nullptr);
    ASSERT_TRUE (package.deleteFile());

    AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&samples, 0, samples.getNumSamples(), 0, true, true));
    EXPECT_EQ (reader->lengthInSamples, 44100);
    EXPECT_GT (samples.getMagnitude (0, 0, samples.getNumSamples()), 0.1f);
}
