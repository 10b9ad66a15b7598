// Starts the built program under the test display, as a learner would.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/AppProcess.h"
#include "base/SystemData.h"

namespace
{
    String storedSetting (const String& key)
    {
        PropertiesFile::Options o;
        o.storageFormat = PropertiesFile::storeAsCompressedBinary;
        PropertiesFile file (SystemData::getSettingsFile(), o);
        return file.getValue (key);
    }
}

TEST (Startup, FirstStartShowsOneWindowAndStampsTheSettings)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";

    RunningApp app;
    ASSERT_TRUE (app.start());

    double seconds = 0;
    ASSERT_TRUE (waitForWindow (app.pid, "^vX$", 10000, &seconds));
    RecordProperty ("secondsToWindow", String (seconds, 3).toStdString());
    EXPECT_EQ (findWindows (app.pid, "^vX$").size(), 1);

    // The first start writes the date of first use at once.
    EXPECT_TRUE (SystemData::getSettingsFile().existsAsFile());
    EXPECT_EQ (storedSetting ("FirstUsingDate"), Time::getCurrentTime().toString (true, false));

    EXPECT_EQ (app.quit(), 0);
    // Quitting stores the window position.
    EXPECT_TRUE (storedSetting ("MainWindowState").isNotEmpty());
}

TEST (Startup, SecondStartLeavesTheFirstToSayItRuns)
{
    RunningApp first;
    ASSERT_TRUE (first.start());
    ASSERT_TRUE (waitForWindow (first.pid, "^vX$", 10000));

    String output;
    EXPECT_EQ (runProcess ({ VX_APP_PATH }, &output, 20000), 0);

    // The running instance shows the box, in the default Chinese interface;
    // no second main window opens.
    EXPECT_TRUE (waitForWindow (first.pid, String::fromUTF8 ("^啊哦$"), 10000));
    EXPECT_EQ (findWindows (first.pid, "^vX$").size(), 1);

    EXPECT_EQ (first.quit(), 0);
}

TEST (Startup, DamagedSettingsStillStart)
{
    SystemData::getLibraryFolder().createDirectory();
    SystemData::getSettingsFile().replaceWithText ("this is not a settings file");

    RunningApp app;
    ASSERT_TRUE (app.start());
    EXPECT_TRUE (waitForWindow (app.pid, "^vX$", 10000));
    EXPECT_EQ (app.quit(), 0);
    EXPECT_EQ (storedSetting ("FirstUsingDate"), Time::getCurrentTime().toString (true, false));
}

TEST (Startup, AMissingSavedDeviceFallsBackSilently)
{
    String out;
    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "settings", "set", "AudioDeviceState",
                             "<?xml version=\"1.0\"?> <DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"A card long gone\"/>" },
                           &out), 0) << out;

    RunningApp app;
    ASSERT_TRUE (app.start());
    EXPECT_TRUE (waitForWindow (app.pid, "^vX$", 10000));
    Thread::sleep (500);
    EXPECT_EQ (findWindows (app.pid, String::fromUTF8 ("^(啊哦|消息)$")).size(), 0); // no box about it
    EXPECT_EQ (app.quit(), 0);
}
