#include "prefs/SystemSetupModule.h"
#include "prefs/SystemSetupPanel.h"
#include "prefs/VxLookAndFeel.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"

SystemSetupModule::SystemSetupModule()
{
    panel = new SystemSetupPanel();
    panel->onOtherEdit = [this] { markChanged(); };
    panel->addChangeListener (this);

    viewport.setViewedComponent (panel, true);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (15);
    viewport.setBounds (0, 0, moduleWidth, viewportHeight);
    addAndMakeVisible (viewport);

    for (auto* b : { &okButton, &cancelButton, &resetButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    resetButton.setBounds (moduleWidth - 130 - 10, 430, 130, 25);
    cancelButton.setBounds (resetButton.getX() - 1 - 70, 430, 70, 25);
    okButton.setBounds (cancelButton.getX() - 1 - 70, 430, 70, 25);

    titleLabel.setColour (Label::textColourId, Colour (0xff808080));
    titleLabel.setBounds (20, 426, 200, 33);
    titleLabel.setMinimumHorizontalScale (0.5f);
    addAndMakeVisible (titleLabel);

    refreshTexts();
    setSize (moduleWidth, moduleHeight);
}

SystemSetupModule::~SystemSetupModule()
{
    panel->removeChangeListener (this);
}

void SystemSetupModule::addToDesktopAsToolWindow()
{
    setVisible (false);
    addToDesktop (ComponentPeer::windowHasTitleBar | ComponentPeer::windowHasCloseButton);
    setAlwaysOnTop (true);
    setCentreRelative (0.5f, 0.5f);
}

void SystemSetupModule::showWithCurrentSettings()
{
    panel->refreshAll();
    setVisible (true);
    toFront (true);
}

void SystemSetupModule::refreshTexts()
{
    panel->refreshLabels();
    panel->refreshAll();
    okButton.setButtonText (TRANS ("OK"));
    cancelButton.setButtonText (TRANS ("Cancel"));
    resetButton.setButtonText (TRANS ("Reset all to defaults"));
    titleLabel.setText (TRANS ("Preferences panel"), dontSendNotification);
    titleLabel.setFont (InterfaceTypeface::getFont (26.0f).boldened());
    setName (TRANS ("Preferences"));
    repaint();
}

void SystemSetupModule::paint (Graphics& g)
{
    g.fillAll (Colour (0xffd3d3d3));
    g.setColour (Colour (0xff2f4f4f));
    g.drawHorizontalLine (viewport.getBottom(), 0.5f, (float) getWidth() - 1.0f);
}

//==============================================================================
void SystemSetupModule::reloadSettings()
{
    if (systemData == nullptr)
        return;

    // (Other values waiting for their delayed write go to the file first.)
    systemData->writeSettingsFile();
    systemData->reloadSettingsFile();
    systemData->loadSettings();
}

void SystemSetupModule::keptValuesChanged()
{
    changed = false;
    sendSynchronousChangeMessage();
}

void SystemSetupModule::ok()
{
    // (An edit whose message is still on its way counts before the save.)
    panel->dispatchPendingMessages();

    if (changed && systemData != nullptr)
    {
        systemData->saveSettings();
        keptValuesChanged();
    }

    changed = false;
    setVisible (false);
}

void SystemSetupModule::cancel()
{
    panel->dispatchPendingMessages();
    reloadSettings();
    keptValuesChanged();
    setVisible (false);
}

void SystemSetupModule::resetAllToDefaults()
{
    panel->dispatchPendingMessages();

    if (systemData == nullptr
        || ! Dialogs::askToDestroy (MessageBoxIconType::QuestionIcon, TRANS ("Confirm"),
                                    TRANS ("Are you sure restore all system properties to defaults?")))
        return;

    systemData->resetAllSettings();
    panel->refreshAll();
    keptValuesChanged();
}

void SystemSetupModule::requestClose()
{
    panel->dispatchPendingMessages();

    if (changed
        && Dialogs::askOkCancel (MessageBoxIconType::QuestionIcon, TRANS ("Confirm"),
                                 TRANS ("System property has been changed, do you want to save?"),
                                 TRANS ("Save"), TRANS ("Discard")))
        ok();
    else
        cancel();
}

void SystemSetupModule::userTriedToCloseWindow()
{
    requestClose();
}

void SystemSetupModule::buttonClicked (Button* b)
{
    if (b == &okButton)
        ok();
    else if (b == &cancelButton)
        cancel();
    else if (b == &resetButton)
        resetAllToDefaults();
}

void SystemSetupModule::changeListenerCallback (ChangeBroadcaster*)
{
    changed = true;
    sendSynchronousChangeMessage();
}
