// Starts the built program under the test display, as a learner would.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "app/SystemData.h"

namespace
{
    // Window ids of a process whose name matches, via xdotool (empty when none).
    StringArray findWindows (int pid, const String& namePattern)
    {
        String out;
        runProcess ({ "xdotool", "search", "--all", "--pid", String (pid), "--name", namePattern }, &out, 10000);
        StringArray ids;
        ids.addTokens (out, "\n", "");
        ids.removeEmptyStrings();
        return ids;
    }

    bool waitForWindow (int pid, const String& namePattern, int timeoutMs, double* seconds = nullptr)
    {
        const auto start = Time::getMillisecondCounterHiRes();

        while (Time::getMillisecondCounterHiRes() - start < timeoutMs)
        {
            if (! findWindows (pid, namePattern).isEmpty())
            {
                if (seconds != nullptr)
                    *seconds = (Time::getMillisecondCounterHiRes() - start) / 1000.0;
                return true;
            }
            Thread::sleep (50);
        }
        return false;
    }

    String storedSetting (const String& key)
    {
        PropertiesFile::Options o;
        o.storageFormat = PropertiesFile::storeAsCompressedBinary;
        PropertiesFile file (SystemData::getSettingsFile(), o);
        return file.getValue (key);
    }

    struct RunningApp
    {
        ChildProcess process;
        int pid = 0;

        // Starts the program through a shell that first tells its process id.
        bool start()
        {
            const String command = "echo $$; exec '" + String (VX_APP_PATH) + "' >/dev/null 2>&1";

            if (! process.start (StringArray { "sh", "-c", command }, ChildProcess::wantStdOut))
                return false;

            String line;
            char c = 0;
            while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
                line << c;

            pid = line.getIntValue();
            return pid > 0;
        }

        // Asks it to quit the way a desktop session does, and waits.
        int quit()
        {
            if (! process.isRunning())
                return (int) process.getExitCode();

            runProcess ({ "kill", "-TERM", String (pid) });
            if (! process.waitForProcessToFinish (20000))
            {
                process.kill();
                return -1;
            }
            return (int) process.getExitCode();
        }
    };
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
