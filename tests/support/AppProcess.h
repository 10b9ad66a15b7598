#pragma once

#include "base/JuceHeader.h"

// Window ids of a process whose title matches a pattern, via xdotool (empty
// when none).
StringArray findWindows (int pid, const String& namePattern);

// Waits for such a window; the seconds it took go to `seconds`.
bool waitForWindow (int pid, const String& namePattern, int timeoutMs, double* seconds = nullptr);

// The built program, started as a learner would start it under the test
// display.
struct RunningApp
{
    ChildProcess process;
    int pid = 0;

    // Starts the program (with its command-line arguments) through a shell
    // that first tells its process id.
    bool start (const StringArray& arguments = {});

    // Asks it to quit the way a desktop session does, and waits (up to
    // `waitMs`); the exit code, or -1 when it had to be killed.
    int quit (int waitMs = 120000);
};

// Photographs the whole screen into `shot` once a second until `complete`
// accepts the picture (a loaded machine may take a while to paint), at most
// `attempts` times; returns the last picture (invalid when none was taken).
Image photographScreenUntil (const File& shot, const std::function<bool (const Image&)>& complete, int attempts = 30);
