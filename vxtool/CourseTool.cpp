#include "vxtool/CourseTool.h"
#include "vxtool/Commands.h"
#include "app/Globals.h"
#include "app/SystemData.h"
#include "audio/VxAudioFormats.h"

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
