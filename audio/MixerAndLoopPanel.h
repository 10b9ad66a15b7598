#pragma once

#include "base/JuceHeader.h"
#include "audio/LevelMeterComponent.h"

#include <atomic>

class AudioSentencesPlayer;
class LoopController;

// The mixer window, "Mixer And Loop Setup": the volume (0 to 600 %), the
// sentence loop (times and the pause between plays), the course loop, the
// listening speed with the sentence loop's climb to normal speed, and a
// stereo level meter of the sentence player's output.
//
// It is also the audio callback that connects the sentence player to the
// device: it adds itself to the process-wide device manager and forwards
// every callback to the player's AudioSourcePlayer, then copies the output
// into the meters.
class MixerAndLoopPanel : public Component,
                          public AudioIODeviceCallback,
                          private Slider::Listener,
                          private Button::Listener
{
public:
    MixerAndLoopPanel (LoopController& controller, AudioSentencesPlayer& player);
    ~MixerAndLoopPanel() override;

    // Puts the panel on the desktop as an always-on-top tool window with a
    // title bar and a close button, centred and hidden.
    void addToDesktopAsToolWindow();
    // Hides a visible panel, or shows it with the keyboard focus.
    void toggleVisible();

    // The loop toggles, for the commands that flip them and the indicators.
    bool isSentenceLoopOn() const;
    bool isCourseLoopOn() const;
    void toggleSentenceLoop(); // with notification, as a click
    void toggleCourseLoop();

    // Shows the speed and the climb (changed by a command) without telling
    // the controller.
    void showSpeed (double speed, bool climb);

    void paint (Graphics& g) override;
    void resized() override;
    void userTriedToCloseWindow() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (AudioIODevice* device) override;
    void audioDeviceStopped() override;

    // What the panel sends to the device, block by block, on the audio
    // thread: the samples the program made, whether or not the device got
    // them in time (tests judge playback by them).
    class OutputTap
    {
    public:
        virtual ~OutputTap() = default;
        virtual void outputBlock (const float* const* channels, int numChannels, int numSamples) = 0;
    };

    // Null removes it; once this returns, the audio thread no longer calls
    // the tap set before.
    void setOutputTap (OutputTap* tap);

    // For tests and the benchmark.
    Slider& getVolumeSlider() noexcept { return *volumeSlider; }
    Slider& getTimesSlider() noexcept { return *timesSlider; }
    Slider& getIntervalSlider() noexcept { return *intervalSlider; }
    Slider& getCourseTimesSlider() noexcept { return *courseTimesSlider; }
    ToggleButton& getSentenceLoopToggle() noexcept { return *sentenceLoopToggle; }
    ToggleButton& getCourseLoopToggle() noexcept { return *courseLoopToggle; }
    Slider& getSpeedSlider() noexcept { return *speedSlider; }
    ToggleButton& getSpeedClimbToggle() noexcept { return *speedClimbToggle; }
    LevelMeterComponent& getLeftMeter() noexcept { return *leftMeter; }
    LevelMeterComponent& getRightMeter() noexcept { return *rightMeter; }

private:
    void sliderValueChanged (Slider* slider) override;
    void buttonClicked (Button* button) override;
    static void setControlEnabled (Component& c, bool enabled);

    LoopController& controller;
    AudioSentencesPlayer& sentencePlayer;
    AudioSourcePlayer& sentenceSourcePlayer;

    std::unique_ptr<TimeSliceThread> meterThread;
    std::unique_ptr<LevelMeterComponent> leftMeter, rightMeter;
    std::unique_ptr<GroupComponent> volumeGroup;
    std::unique_ptr<Slider> volumeSlider;
    std::unique_ptr<Label> titleLabel;
    std::unique_ptr<GroupComponent> loopGroup;
    std::unique_ptr<Slider> timesSlider;
    std::unique_ptr<Label> timesLabel;
    std::unique_ptr<Slider> intervalSlider;
    std::unique_ptr<Label> intervalLabel;
    std::unique_ptr<ToggleButton> sentenceLoopToggle, courseLoopToggle;
    std::unique_ptr<Slider> courseTimesSlider;
    std::unique_ptr<GroupComponent> speedGroup;
    std::unique_ptr<Slider> speedSlider;
    std::unique_ptr<ToggleButton> speedClimbToggle;

    bool addedToDevice = false;
    KeyListener* keyMappings = nullptr;
    std::atomic<OutputTap*> outputTap { nullptr }; // read on the audio thread
    std::atomic<bool> tapInUse { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerAndLoopPanel)
};
