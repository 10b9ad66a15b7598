#include "support/TestSupport.h"

int runProcess (const StringArray& command, String* output, int timeoutMs)
{
    ChildProcess process;

    if (! process.start (command, ChildProcess::wantStdOut | ChildProcess::wantStdErr))
        return -1;

    auto text = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return -1;
    }

    if (output != nullptr)
        *output = text;

    return (int) process.getExitCode();
}

#include "base/Globals.h"
#include "base/SystemData.h"
#include "audio/AudioDeviceChoice.h"
#include "audio/DeviceWatchdog.h"
#include "audio/VxAudioFormats.h"
#include "prefs/VxLookAndFeel.h"

ScopedServices::ScopedServices (bool withAudioDevice, int language)
{
    lookAndFeel = std::make_unique<VxLookAndFeel>();
    LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    undoManager = new UndoManager();
    commandManager = new ApplicationCommandManager();
    formatManager = new AudioFormatManager();
    registerVxAudioFormats (*formatManager);

    if (withAudioDevice)
    {
        deviceManager = new AudioDeviceManager();
        AudioDeviceChoice::openDevice (*deviceManager, nullptr); // as the program opens it
        deviceWatchdog = std::make_unique<DeviceWatchdog> (*deviceManager);
    }

    systemData = new SystemData();
    lookAndFeel->applyDefaultTypeface();

    if (systemData->language != language)
        useLanguage (language);
}

void ScopedServices::useLanguage (int language)
{
    systemData->language = language;
    systemData->installTranslation();
    lookAndFeel->applyDefaultTypeface();
}

ScopedServices::~ScopedServices()
{
    delete undoManager;    undoManager = nullptr;
    delete commandManager; commandManager = nullptr;
    delete formatManager;  formatManager = nullptr;
    deviceWatchdog.reset();
    delete deviceManager;  deviceManager = nullptr;
    delete systemData;     systemData = nullptr;
    LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
#include "support/MainAreaWindow.h"
#include "course/CourseTestSupport.h"

void MainAreaWindow::key (const KeyPress& k)
{
    commandManager->getKeyMappings()->keyPressed (k, &main);

    auto done = std::make_shared<bool> (false);
    MessageManager::callAsync ([done] { *done = true; });
    runMessageLoopUntil ([done] { return *done; }, 30000);
}
