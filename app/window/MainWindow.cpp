#include "app/window/MainWindow.h"
#include "app/Globals.h"
#include "app/SystemData.h"

namespace
{
    // Stands in for the main area until the course views are built.
    class PlaceholderContent : public Component
    {
    public:
        PlaceholderContent() { setSize (800, 600); }
        void paint (Graphics& g) override { g.fillAll (systemData->pagesBgColour); }
    };
}

MainWindow::MainWindow()
    : DocumentWindow (vxApplicationName, Colours::lightgrey, DocumentWindow::allButtons, true)
{
    tooltipWindow = std::make_unique<TooltipWindow> (nullptr, 700);

    setContentOwned (new PlaceholderContent(), true);

    setResizable (true, false);
    setResizeLimits (616, 430, 8192, 8192);
    centreWithSize (getWidth(), getHeight());
    setUsingNativeTitleBar (true);

    restoreWindowStateFromString (systemData->mainWindowState);

    setVisible (true);
    setWantsKeyboardFocus (false);

    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());
}

MainWindow::~MainWindow()
{
    if (commandManager != nullptr)
        removeKeyListener (commandManager->getKeyMappings());

    systemData->mainWindowState = getWindowStateAsString();
    systemData->getProperties().setValue ("MainWindowState", systemData->mainWindowState);

    tooltipWindow.reset();
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    JUCEApplication::getInstance()->systemRequestedQuit();
}
