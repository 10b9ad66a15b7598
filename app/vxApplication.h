#pragma once

#include "base/JuceHeader.h"

class VxLookAndFeel;
class MainWindow;
class SingleInstance;
class MessageQueueWaker;
class DeviceWatchdog;

// The JUCE application object: creates the process-wide services in a fixed
// order, opens the main window, and takes them down again in a fixed order.
class vxApplication : public JUCEApplication,
                      private Timer
{
public:
    vxApplication();
    ~vxApplication() override;

    const String getApplicationName() override;
    const String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const String& commandLine) override;
    void systemRequestedQuit() override;
    // Quit, in the translated "Application" group with the program's own
    // commands (the framework names its group in English).
    void getCommandInfo (CommandID commandID, ApplicationCommandInfo& result) override;

    // The per-user instance guard created by main() before the application
    // starts; the application listens on it for later starts.
    static void setInstanceGuard (SingleInstance* guard);

    // The file a desktop start names ("vX FILE", a file manager's "Open
    // with"): the first argument that is no option, as a path (relative to
    // the working folder) or a file:// address; File() when there is none.
    static File getFileToOpen (const StringArray& arguments);

    // Safe to call from a signal handler: the application quits soon after.
    static void requestQuitFromSignal();

private:
    void timerCallback() override;

    std::unique_ptr<VxLookAndFeel> lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<MessageQueueWaker> queueWaker;
    std::unique_ptr<DeviceWatchdog> deviceWatchdog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxApplication)
};
