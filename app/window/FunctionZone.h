#pragma once

#include "base/JuceHeader.h"

// The row of 15 command buttons centred over the status bar: system menu,
// archive, undo, redo, remove, merge, auto split, notes, the six navigation
// and play buttons, and the audio effects. Each triggers its command through
// the process-wide command manager. Two seconds after it is made it asks the
// version address of the settings (when there is one) for the latest
// version and turns the menu button red when that is another one.
class FunctionZone : public Component,
                     public ChangeListener,
                     private Timer
{
public:
    FunctionZone();
    ~FunctionZone() override;

    enum ButtonIndex
    {
        menuButton = 0,
        archiveButton,
        undoButton,
        redoButton,
        removeButton,
        mergeButton,
        autoSplitButton,
        notesButton,
        courseStartButton,
        previousButton,
        sentenceStartButton,
        playButton,
        nextButton,
        lastButton,
        effectsButton,
        numButtons
    };

    DrawableButton& getButton (int index) const { return *buttons.getUnchecked (index); }

    // The play button shows the playing picture while the player plays.
    void setPlaying (bool isPlaying);
    // A button's background: red to draw attention, else transparent.
    void setButtonHighlighted (int index, bool highlighted);

    // Whether the text the version address answered names another version.
    static bool isOtherVersion (const String& answer);

    // The undo manager changed: undo and redo buttons (their tips tell
    // what they would undo and redo when asked).
    void changeListenerCallback (ChangeBroadcaster*) override;

    static constexpr int buttonWidth = 29;

private:
    void timerCallback() override;
    void versionAnswered (const String& answer);

    class VersionChecker;

    OwnedArray<DrawableButton> buttons;
    OwnedArray<Drawable> images;
    std::unique_ptr<VersionChecker> versionChecker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FunctionZone)
};
