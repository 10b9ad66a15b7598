#pragma once

#include "base/JuceHeader.h"

class AudioDataPlayer;

// The file browser's player bar: the position and the length as time texts,
// a slider to move through the file and a play/stop button. At the end of a
// file it plays it again while the learner's loop count ("FbAutoLoop",
// "FbLoopTimes") asks for it, then stops and sends a change message, on
// which the browser may move on to the next file ("FbAfterPlay").
class BrowserListenComponent : public Component,
                               public ChangeBroadcaster,
                               private Timer,
                               private Slider::Listener,
                               private Button::Listener
{
public:
    BrowserListenComponent();
    ~BrowserListenComponent() override;

    // Loads a file, stopped at its start: audio of any format the program
    // reads, or the last audio entry of a courseware package (copied into
    // memory, so the package is not held open). A file that can't be read
    // leaves the player empty.
    void loadFile (const File& file);
    // Stops, forgets the file and disables the bar.
    void reset();

    void play();
    void stop();
    bool isPlaying() const;
    bool isLoaded() const;

    void setPlayImage (bool showPlay);
    void setBarEnabled (bool enabled);

    const File& getCurrentFile() const noexcept { return currentFile; }
    int getLoopCount() const noexcept { return loopCount; }
    AudioDataPlayer& getPlayer() noexcept { return *player; }
    Label& getPositionLabel() noexcept { return *positionLabel; }
    Label& getLengthLabel() noexcept { return *lengthLabel; }
    Slider& getPositionSlider() noexcept { return *positionSlider; }
    DrawableButton& getPlayButton() noexcept { return *playButton; }

    // The label colour; the background is read from the settings when painted.
    void setTextColour (Colour colour);

    void paint (Graphics&) override;
    void resized() override;

    void buttonClicked (Button*) override;
    void sliderValueChanged (Slider*) override;
    void timerCallback() override;

private:
    std::unique_ptr<Label> positionLabel, lengthLabel;
    std::unique_ptr<Slider> positionSlider;
    std::unique_ptr<DrawableButton> playButton;
    std::unique_ptr<AudioDataPlayer> player;
    File currentFile;
    int loopCount = 0;

    // The button's images: play and stop, each normal, down and disabled.
    OwnedArray<Drawable> images;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListenComponent)
};
