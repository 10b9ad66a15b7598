#include "support/AppProcess.h"
#include "support/TestSupport.h"

StringArray findWindows (int pid, const String& namePattern)
{
    String out;
    runProcess ({ "xdotool", "search", "--all", "--pid", String (pid), "--name", namePattern }, &out, 10000);
    StringArray ids;
    ids.addTokens (out, "\n", "");
    ids.removeEmptyStrings();
    return ids;
}

bool waitForWindow (int pid, const String& namePattern, int timeoutMs, double* seconds)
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

bool RunningApp::start (const StringArray& arguments)
{
    StringArray command { "sh", "-c", "echo $$; exec \"$0\" \"$@\" >/dev/null 2>&1", VX_APP_PATH };
    command.addArray (arguments);

    if (! process.start (command, ChildProcess::wantStdOut))
        return false;

    String line;
    char c = 0;
    while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
        line << c;

    pid = line.getIntValue();
    return pid > 0;
}

int RunningApp::quit (int waitMs)
{
    if (! process.isRunning())
        return (int) process.getExitCode();

    runProcess ({ "kill", "-TERM", String (pid) });
    if (! process.waitForProcessToFinish (waitMs))
    {
        process.kill();
        return -1;
    }
    return (int) process.getExitCode();
}

Image photographScreenUntil (const File& shot, const std::function<bool (const Image&)>& complete, int attempts)
{
    Image image;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        Thread::sleep (1000);
        shot.deleteFile();
        runProcess ({ "import", "-window", "root", shot.getFullPathName() });
        image = ImageFileFormat::loadFrom (shot);

        if (image.isValid() && complete (image))
            break;
    }

    return image;
}
