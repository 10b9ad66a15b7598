#include "vxtool/CourseTool.h"
#include "vxtool/Commands.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "audio/VxAudioFormats.h"

#include <cstdio>
#include <unistd.h>

ScopedFormatManager::ScopedFormatManager()
{
    if (formatManager == nullptr)
    {
        manager = std::make_unique<AudioFormatManager>();
        registerVxAudioFormats (*manager);
        formatManager = manager.get();
    }
}

ScopedFormatManager::~ScopedFormatManager()
{
    if (formatManager == manager.get())
        formatManager = nullptr;
}

bool checkTempFolderIsEmpty (const String& commandName)
{
    const auto temp = SystemData::getTempFolder();

    if (temp.isDirectory() && temp.getNumberOfChildFiles (File::findFiles) > 0)
    {
        printErr ("vxtool " + commandName + ": the temp folder holds a course: " + temp.getFullPathName());
        printErr ("Archive or give up that course first (or pass --folder DIR).");
        return false;
    }

    return true;
}

TerminalProgress::TerminalProgress() : enabled (isatty (fileno (stderr)) != 0)
{
}

void TerminalProgress::show (double proportion)
{
    const int percent = jlimit (0, 100, (int) (proportion * 100.0));

    if (! enabled || percent == lastShown)
        return;

    lastShown = percent;
    const int filled = percent * 40 / 100;
    std::fprintf (stderr, "\r[%s%s] %3d%%", String::repeatedString ("#", filled).toRawUTF8(),
                  String::repeatedString ("-", 40 - filled).toRawUTF8(), percent);
    std::fflush (stderr);
}

void TerminalProgress::finish()
{
    if (enabled && lastShown >= 0)
        std::fprintf (stderr, "\n");
}
