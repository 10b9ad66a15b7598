// The file browser's player bar: its layout by width, courseware played
// from memory, the end-of-file rules heard on the sound server's sink, and
// a file dragged from the browser onto the main area.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/SpokenFixture.h"
#include "tools/BrowserTestSupport.h"
#include "tools/FilesBrowsePanel.h"
#include "tools/BrowserListenComponent.h"
#include "audio/AudioDataPlayer.h"
#include "audio/AudioFixtures.h"
#include "app/window/BaseComponent.h"
#include "app/window/MainComponent.h"
#include "course/CourseTestSupport.h"
#include "workflow/CourseController.h"
#include "course/CourseIds.h"
#include "course/CourseModel.h"
#include "base/Globals.h"
#include "base/SystemData.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    File browseFolder() { return testDocuments().getChildFile ("recordings"); }

    // The files this process holds open.
    StringArray openFiles()
    {
        StringArray paths;

        for (auto& fd : File ("/proc/self/fd").findChildFiles (File::findFilesAndDirectories, false, "*", File::FollowSymlinks::no))
        {
            char target[4096] {};
            const auto n = ::readlink (fd.getFullPathName().toRawUTF8(), target, sizeof (target) - 1);

            if (n > 0)
                paths.add (String::fromUTF8 (target, (int) n));
        }

        return paths;
    }

    // The files whose playing started, in order.
    struct StartLog : public AudioDataPlayer::Listener
    {
        explicit StartLog (BrowserListenComponent& b) : bar (b) { bar.getPlayer().addListener (this); }
        ~StartLog() override { bar.getPlayer().removeListener (this); }

        void playbackStarted (AudioDataPlayer*) override { starts.add (bar.getCurrentFile().getFileName()); }
        void playbackFinished (AudioDataPlayer*) override {}
        void playbackStopped (AudioDataPlayer*) override {}

        BrowserListenComponent& bar;
        StringArray starts;
    };
}

// What shows at each width of the bar.
TEST (BrowserListenComponent, LayoutByWidth)
{
    ScopedServices services;
    BrowserListenComponent bar;

    const struct { int width; bool position, length, slider, button; } cases[] = {
        { 330, true, true, true, true },   { 220, true, true, true, true },
        { 219, true, true, false, true },  { 165, true, true, false, true },
        { 164, true, false, false, true }, { 96, true, false, false, true },
        { 95, false, false, false, true }, { 28, false, false, false, true },
        { 27, false, false, false, false },
    };

    for (auto& c : cases)
    {
        bar.setSize (c.width, 30);
        EXPECT_EQ (bar.getPositionLabel().isVisible(), c.position) << c.width;
        EXPECT_EQ (bar.getLengthLabel().isVisible(), c.length) << c.width;
        EXPECT_EQ (bar.getPositionSlider().isVisible(), c.slider) << c.width;
        EXPECT_EQ (bar.getPlayButton().isVisible(), c.button) << c.width;

        // What shows lies inside the bar, clear of its edges and of each
        // other; the button is big enough to hit.
        Array<Rectangle<int>> shown;
        for (Component* part : { (Component*) &bar.getPositionLabel(), (Component*) &bar.getPositionSlider(),
                                 (Component*) &bar.getLengthLabel(), (Component*) &bar.getPlayButton() })
            if (part->isVisible())
                shown.add (part->getBounds());

        for (int i = 0; i < shown.size(); ++i)
        {
            EXPECT_TRUE (bar.getLocalBounds().reduced (2, 0).contains (shown[i])) << c.width << " " << shown[i].toString();

            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (shown[i].intersects (shown[j])) << c.width << " " << shown[i].toString() << " " << shown[j].toString();
        }

        if (c.button)
        {
            EXPECT_GE (jmin (bar.getPlayButton().getWidth(), bar.getPlayButton().getHeight()), 18) << c.width;
        }
    }

    bar.setBarEnabled (false);
    EXPECT_FALSE (bar.isEnabled());
    EXPECT_NEAR (bar.getPositionSlider().getAlpha(), 0.5f, 0.01f);
    bar.setBarEnabled (true);
    EXPECT_FLOAT_EQ (bar.getPositionSlider().getAlpha(), 1.0f);
}

// A courseware package plays the last entry that holds audio, read into
// memory: the package is not held open while it plays, and may even go.
TEST (BrowserListenComponent, CoursewarePlaysItsLastAudioEntryFromMemory)
{
    ScopedServices services;
    const auto parts = testDocuments().getChildFile ("parts");
    parts.createDirectory();
    const auto first = parts.getChildFile ("first.wav");
    const auto second = parts.getChildFile ("second.wav");
    const auto xml = parts.getChildFile ("course.xml");
    ASSERT_TRUE (fixtures::writeWav (first, 1, 44100.0, 44100, fixtures::sine (440.0, 0.3f)));
    ASSERT_TRUE (fixtures::writeWav (second, 1, 44100.0, 88200, fixtures::sine (440.0, 0.3f)));
    ASSERT_TRUE (xml.replaceWithText ("<COURSE/>"));

    const auto package = testDocuments().getChildFile ("lesson.vxc");
    ASSERT_TRUE (writeStoredZip (package, { first, second, xml }));
    const auto broken = testDocuments().getChildFile ("broken.vxc");
    ASSERT_TRUE (broken.replaceWithText ("PK not really"));

    BrowserListenComponent bar;
    bar.loadFile (broken);
    EXPECT_FALSE (bar.isLoaded());
    EXPECT_EQ (bar.getLengthLabel().getText(), "0:00.00");

    bar.loadFile (package);
    ASSERT_TRUE (bar.isLoaded());
    EXPECT_EQ (bar.getLengthLabel().getText(), "0:02.00");
    EXPECT_FALSE (openFiles().contains (package.getFullPathName())) << "the package is held open";

    // Played on after the package is gone.
    ASSERT_TRUE (package.deleteFile());
    auto& transport = bar.getPlayer().getTransport();
    transport.setPosition (1.0);
    transport.prepareToPlay (512, 44100.0);
    AudioBuffer<float> block (2, 512);
    transport.start();

    float peak = 0.0f;

    for (int i = 0; i < 200 && peak < 0.1f; ++i)
    {
        AudioSourceChannelInfo info (block);
        transport.getNextAudioBlock (info);
        peak = jmax (peak, block.getMagnitude (0, 0, 512));
        Thread::sleep (5);
    }

    transport.stop();
    transport.releaseResources();
    EXPECT_GT (peak, 0.25f);
}

// A FIFO or a link to /dev/zero named like a recording is not opened (it
// would block the window or decode without end); a real file after it
// still loads.
TEST (BrowserListenComponent, SpecialFilesAreNotOpened)
{
    ScopedServices services;
    const auto folder = testDocuments().getChildFile ("special");
    folder.createDirectory();
    const auto fifo = folder.getChildFile ("a.wav");
    const auto zero = folder.getChildFile ("b.mp3");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
    const auto real = folder.getChildFile ("c.wav");
    ASSERT_TRUE (fixtures::writeWav (real, 1, 44100.0, 44100, fixtures::sine (440.0, 0.3f)));

    BrowserListenComponent bar;

    for (auto& f : { fifo, zero })
    {
        bar.loadFile (f);
        EXPECT_FALSE (bar.isLoaded()) << f.getFileName();
        EXPECT_EQ (bar.getLengthLabel().getText(), "0:00.00");
    }

    bar.loadFile (real);
    EXPECT_TRUE (bar.isLoaded());
    EXPECT_EQ (bar.getLengthLabel().getText(), "0:01.00");
}

// Auto-loop twice, then the next file: clicking "a.wav" plays it twice and
// then "b.mp3" twice, which is the last row, so the bar stops there. The
// tones reached the sink in that order.
TEST (BrowserPlayback, LoopsThenPlaysTheNextFileOnTheSink)
{
    ScopedServices services (true);
    ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr) << "no sound server";
    const auto folder = makeBrowseFixture (browseFolder(), 0.8);
    ASSERT_TRUE (folder.isDirectory()) << "ffmpeg failed";

    systemData->fileBrowseRoot = folder.getFullPathName();
    systemData->fbAutoPlay = true;
    systemData->fbAutoLoop = true;
    systemData->fbLoopTimes = 2;
    systemData->fbAfterPlay = 2;

    FilesBrowsePanel panel;
    ASSERT_EQ (waitForRows (panel, 2).joinIntoString (" "), "a.wav b.mp3");
    auto& bar = panel.getPlayerBar();
    StartLog log (bar);

    fixtures::SinkRecorder recorder;
    ASSERT_TRUE (recorder.start());
    runMessageLoopUntil ([] { return false; }, 300);

    panel.getFileTree().getItemOnRow (0)->setSelected (true, true);

    ASSERT_TRUE (runMessageLoopUntil ([&] {
        return log.starts.size() >= 4 && ! bar.isPlaying();
    }, 60000)) << log.starts.joinIntoString (" ");
    runMessageLoopUntil ([] { return false; }, 500);
    const auto recorded = recorder.stopWhenQuiet();

    EXPECT_EQ (log.starts.joinIntoString (" "), "a.wav a.wav b.mp3 b.mp3");
    EXPECT_EQ (panel.getFileTree().getSelectedFile (0), folder.getChildFile ("b.mp3"));
    EXPECT_EQ (bar.getCurrentFile(), folder.getChildFile ("b.mp3"));

    // 10 ms windows: 1 the quiet tone (RMS 0.106), 2 the loud one (0.42).
    auto segments = fixtures::segmentByLevel (recorded, 44100.0, [] (float rms) {
        return rms < 0.03f ? 0 : rms < 0.25f ? 1 : 2;
    });

    int quiet = 0, loud = 0, quietAfterLoud = 0;

    for (auto& [label, samples] : segments)
    {
        quiet += label == 1 ? samples : 0;
        loud += label == 2 ? samples : 0;
        quietAfterLoud += (label == 1 && loud > 4410) ? samples : 0;
    }

    const int once = (int) (0.8 * 44100);
    EXPECT_GT (quiet, once * 3 / 2) << "a.wav was not heard twice";
    EXPECT_LT (quiet, once * 5 / 2);
    EXPECT_GT (loud, once * 3 / 2) << "b.mp3 was not heard twice";
    EXPECT_LT (loud, once * 5 / 2);
    EXPECT_LT (quietAfterLoud, 4410) << "a.wav was heard after b.mp3";
}

// Dragging an entry of the browser onto the main area stops the browser's
// player and opens the file as a new course.
TEST (FilesBrowsePanel, DraggingAFileOntoTheMainAreaOpensACourse)
{
    ScopedServices services;
    ScriptedResponder boxes;
    const auto folder = makeBrowseFixture (browseFolder(), 3.0);
    ASSERT_TRUE (folder.isDirectory()) << "ffmpeg failed";
    systemData->fileBrowseRoot = folder.getFullPathName();
    systemData->fbAutoPlay = true;

    BaseComponent base;
    base.setSize (1280, 800);
    auto& panel = base.getFileBrowserPanel();
    ASSERT_EQ (waitForRows (panel, 2).joinIntoString (" "), "a.wav b.mp3");

    // Pressing the mouse on the row to drag it selects it, which plays it.
    panel.getFileTree().getItemOnRow (1)->setSelected (true, true);
    ASSERT_TRUE (panel.getPlayerBar().isPlaying());

    auto& main = base.getMainComponent();
    const DragAndDropTarget::SourceDetails drag ("FileDragInFileBrowser", &panel.getFileTree(), { 300, 300 });
    ASSERT_TRUE (main.isInterestedInDragSource (drag));
    main.itemDropped (drag);

    EXPECT_FALSE (panel.getPlayerBar().isPlaying());
    EXPECT_TRUE (boxes.requests.empty()) << boxes.last().text;
    auto& model = main.getController().getModel();
    ASSERT_TRUE (model.isCourseOpen());
    EXPECT_EQ (model.getSentenceProperty (-1, CourseIds::CourseName).toString(), "b");

    // Other drags are not files of the browser.
    main.getController().closeCourse();
    main.itemDropped ({ "SomethingElse", &panel.getFileTree(), { 300, 300 } });
    EXPECT_FALSE (model.isCourseOpen());
}
