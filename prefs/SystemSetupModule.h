#pragma once

#include "base/JuceHeader.h"

class SystemSetupPanel;

// The preferences window: the scrolling list of settings with OK, Cancel
// and "Reset all to defaults" below it. Edits are live; OK saves them into
// the settings file, Cancel (or "Discard" when closing) reads the file again
// and so undoes them. Every change of the kept values is sent as a change
// message, on which the views follow.
class SystemSetupModule : public Component,
                          public ChangeBroadcaster,
                          public Button::Listener,
                          public ChangeListener
{
public:
    SystemSetupModule();
    ~SystemSetupModule() override;

    // Adds the window to the desktop (title bar, close button, always on
    // top, centred); it stays hidden until shown.
    void addToDesktopAsToolWindow();

    // Refreshes every row from the settings and shows the window.
    void showWithCurrentSettings();

    // The close button and the "Preferences" command while shown: asks
    // whether to save changed settings ("Save" / "Discard"), then hides.
    void requestClose();

    void ok();
    void cancel();
    // Asks, then resets every setting to its default and saves; the window
    // stays open.
    void resetAllToDefaults();

    // The texts in the current language and every row's value again.
    void refreshTexts();

    // Some setting was edited since the last save, reload or reset.
    bool hasChanges() const noexcept { return changed; }
    void markChanged() noexcept { changed = true; }

    SystemSetupPanel& getPanel() const noexcept { return *panel; }
    Viewport& getViewport() noexcept { return viewport; }
    TextButton& getOkButton() noexcept { return okButton; }
    TextButton& getCancelButton() noexcept { return cancelButton; }
    TextButton& getResetButton() noexcept { return resetButton; }
    Label& getTitleLabel() noexcept { return titleLabel; }

    void paint (Graphics&) override;
    void userTriedToCloseWindow() override;
    void buttonClicked (Button*) override;
    void changeListenerCallback (ChangeBroadcaster*) override;

    static constexpr int moduleWidth = 615, moduleHeight = 460, viewportHeight = 425;

private:
    // Reads the settings file again into the settings (the edits go).
    static void reloadSettings();
    void keptValuesChanged();

    Viewport viewport;
    TextButton okButton, cancelButton, resetButton;
    Label titleLabel;
    SystemSetupPanel* panel = nullptr; // owned by the viewport
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemSetupModule)
};
