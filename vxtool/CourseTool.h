#pragma once

#include "base/JuceHeader.h"

// What the course commands of vxtool share: the process-wide format manager
// with the program's formats, and the temp folder check.
class ScopedFormatManager
{
public:
    ScopedFormatManager();
    ~ScopedFormatManager();

private:
    std::unique_ptr<AudioFormatManager> manager;
};

// True when the temp folder holds no file; otherwise prints why a command
// that fills it refuses to run.
bool checkTempFolderIsEmpty (const String& commandName);

// A progress bar on stderr, only when it is a terminal.
struct TerminalProgress
{
    TerminalProgress();

    void show (double proportion);
    void finish();

    bool enabled = false;
    int lastShown = -1;
};
