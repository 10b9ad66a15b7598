#pragma once

#include "app/JuceHeader.h"

#include <cstdlib>

// A temporary folder for a benchmark's files, deleted at the end.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    File getChildFile (const String& name) const { return folder.getChildFile (name); }

    TemporaryFile name;
    File folder = name.getFile();
};

// Runs a shell command line; its exit code.
inline int runShell (const String& command)
{
    return std::system (command.toRawUTF8());
}
