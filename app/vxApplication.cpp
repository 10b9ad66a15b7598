#include "app/vxApplication.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SingleInstance.h"
#include "base/SystemData.h"
#include "app/MessageQueueWaker.h"
#include "app/window/MainComponent.h"
#include "app/window/MainWindow.h"
#include "workflow/CourseController.h"
#include "audio/AudioDeviceChoice.h"
#include "audio/DeviceWatchdog.h"
#include "audio/VxAudioFormats.h"
#include "course/ImportStaging.h"
#include "prefs/VxLookAndFeel.h"
#include "audio/AlertSound.h"

namespace
{
    SingleInstance* instanceGuard = nullptr;
    std::atomic<bool> quitRequested { false };
    static_assert (std::atomic<bool>::is_always_lock_free);
}

void vxApplication::requestQuitFromSignal() { quitRequested = true; }

void vxApplication::timerCallback()
{
    // A signal ends the program without questions.
    if (quitRequested.exchange (false))
        quit();
}

void vxApplication::setInstanceGuard (SingleInstance* guard) { instanceGuard = guard; }

vxApplication::vxApplication() = default;

vxApplication::~vxApplication()
{
    mainWindow.reset();
    LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
}

const String vxApplication::getApplicationName()    { return vxApplicationName; }
const String vxApplication::getApplicationVersion() { return vxApplicationVersion; }

// Single instance is kept per user by main() (JUCE's own lock on Linux is
// machine-wide and cannot reach the running instance).
bool vxApplication::moreThanOneInstanceAllowed() { return true; }

void vxApplication::initialise (const String&)
{
    // Before the first window: a start posts a burst of messages.
    queueWaker = std::make_unique<MessageQueueWaker>();

    lookAndFeel = std::make_unique<VxLookAndFeel>();
    lookAndFeel->applyDefaultTypeface();
    LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    undoManager = new UndoManager();
    commandManager = new ApplicationCommandManager();
    formatManager = new AudioFormatManager();
    deviceManager = new AudioDeviceManager();
    deviceWatchdog = std::make_unique<DeviceWatchdog> (*deviceManager);

    systemData = new SystemData();
    // The interface language is known now: it may ask for another typeface.
    lookAndFeel->applyDefaultTypeface();

    registerVxAudioFormats (*formatManager);

    // An import that was cut short leaves its hidden staging folder behind.
    ImportStaging::clearAbandoned (SystemData::getTempFolder());

    alertSound = new AlertSound (*deviceManager);

    mainWindow = std::make_unique<MainWindow>();

    // The sound device opens once the window is up: asking the sound server
    // for its devices and opening one takes several round trips, which the
    // first sight of the window need not wait for. Whatever plays later
    // (a file named below too) finds it open.
    MessageManager::callAsync ([]
    {
        if (deviceManager != nullptr && systemData != nullptr)
            AudioDeviceChoice::openDevice (*deviceManager, systemData->audioDeviceState.get());
    });

    // A file named on the command line opens as if it were dropped on the
    // window, once the start-up (resume or tidy) is done and the window
    // shows; its refusals are the drop's.
    const auto file = getFileToOpen (getCommandLineParameterArray());

    if (file != File())
    {
        MessageManager::callAsync ([window = Component::SafePointer<MainWindow> (mainWindow.get()), file]
        {
            if (window != nullptr)
                window->getMainComponent().loadFile (file);
        });
    }

    if (instanceGuard != nullptr)
        instanceGuard->startListening ([this] (const String& commandLine)
        {
            // Answer outside the connection's callback: the box is modal.
            MessageManager::callAsync ([this, commandLine] { anotherInstanceStarted (commandLine); });
        });

    startTimer (250);
}

void vxApplication::shutdown()
{
    stopTimer();

    if (instanceGuard != nullptr)
        instanceGuard->stopListening();

    PopupMenu::dismissAllActiveMenus();

    mainWindow.reset();

    delete undoManager;     undoManager = nullptr;
    delete commandManager;  commandManager = nullptr;
    delete formatManager;   formatManager = nullptr;
    delete alertSound;      alertSound = nullptr;
    deviceWatchdog.reset();
    delete deviceManager;   deviceManager = nullptr;
    delete systemData;      systemData = nullptr;

    queueWaker.reset();
}

File vxApplication::getFileToOpen (const StringArray& arguments)
{
    for (auto& argument : arguments)
    {
        if (argument.isEmpty() || argument.startsWithChar ('-'))
            continue;

        if (argument.startsWithIgnoreCase ("file://"))
            return URL (argument).getLocalFile();

        return File::getCurrentWorkingDirectory().getChildFile (argument);
    }

    return {};
}

void vxApplication::anotherInstanceStarted (const String& commandLine)
{
    if (mainWindow == nullptr)
        return;

    mainWindow->setMinimised (false);
    mainWindow->toFront (true);

    // A file opened with vX while it runs opens here, as if it were dropped
    // on the window (asking about the open course as a drop does).
    if (const auto file = getFileToOpen (SingleInstance::decodeArguments (commandLine)); file != File())
    {
        mainWindow->getMainComponent().loadFile (file);
        return;
    }

    Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"), TRANS ("This program has been running."));
}

void vxApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getMainComponent().getController().closeToolWindows();

    quit();
}

void vxApplication::getCommandInfo (CommandID commandID, ApplicationCommandInfo& result)
{
    JUCEApplication::getCommandInfo (commandID, result);

    if (commandID == StandardApplicationCommandIDs::quit)
        result.categoryName = TRANS ("Application");
}
