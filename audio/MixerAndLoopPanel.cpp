/*
 * Shows the volume, loop and speed controls, and also stands between the audio device and the
 * sentence player. Changes to the controls go on the message thread to the player or the
 * LoopController, which keeps the loop values. On the audio thread the device calls the panel,
 * which lets the player fill the output and then passes it to the two meters and to an optional
 * tap. The meters do their processing on a thread the panel owns. The constructor registers with
 * the device after all this is built, and the destructor takes it down in reverse.
 */
#include "audio/MixerAndLoopPanel.h"
#include "audio/AudioSentencesPlayer.h"
#include "audio/LoopController.h"
#include "base/Globals.h"

#include <thread>

namespace
{
    const Colour panelText (0xffcccccc);

    // The maximum comes first here, the other way round from Slider::setRange. Values move in
    // whole steps.
    std::unique_ptr<Slider> makeVerticalSlider (double maximum, double minimum, const String& suffix)
    {
        auto s = std::make_unique<Slider>();
        s->setSliderStyle (Slider::LinearVertical);
        s->setTextBoxStyle (Slider::TextBoxBelow, false, 80, 20);
        s->setRange (minimum, maximum, 1.0);
        s->setTextValueSuffix (suffix);
        s->setColour (Slider::trackColourId, Colour (0xccaaaaaa));
        s->setColour (Slider::textBoxTextColourId, panelText);
        s->setColour (Slider::textBoxBackgroundColourId, Colours::transparentBlack);
        s->setColour (Slider::textBoxOutlineColourId, Colours::transparentBlack);
        return s;
    }

    std::unique_ptr<Label> makeLabel (const String& text, float height, Colour colour)
    {
        auto l = std::make_unique<Label> (String(), text);
        l->setFont (Font (height));
        l->setColour (Label::textColourId, colour);
        l->setEditable (false, false, false);
        return l;
    }

    std::unique_ptr<GroupComponent> makeGroup (const String& text, Colour outline)
    {
        auto g = std::make_unique<GroupComponent> (String(), text);
        g->setColour (GroupComponent::outlineColourId, outline);
        g->setColour (GroupComponent::textColourId, panelText);
        return g;
    }

    std::unique_ptr<ToggleButton> makeToggle (const String& text)
    {
        auto t = std::make_unique<ToggleButton> (text);
        t->setColour (ToggleButton::textColourId, panelText);
        // A click on the toggle leaves the keyboard focus where it was.
        t->setMouseClickGrabsKeyboardFocus (false);
        t->setToggleState (false, dontSendNotification);
        return t;
    }
}

// Starting values are set without notification and before the listeners are added, so building the
// panel sends nothing back to the controller or the player.
MixerAndLoopPanel::MixerAndLoopPanel (LoopController& c, AudioSentencesPlayer& player)
    : controller (c),
      sentencePlayer (player),
      sentenceSourcePlayer (player.getSourcePlayer())
{
    setName (TRANS ("Mixer And Loop Setup"));
    setOpaque (true);
    setWantsKeyboardFocus (true);

    // Each group is added before the controls inside it, since later children lie in front of
    // earlier ones.
    volumeGroup = makeGroup (TRANS ("Volume"), Colour (0xffaaaaaa));
    addAndMakeVisible (*volumeGroup);

    volumeSlider = makeVerticalSlider (600.0, 0.0, "%");
    // Puts 100 % in the middle of the travel: the lower half covers 0 - 100 and the upper half 100
    // - 600, so ordinary volumes can be set finely.
    volumeSlider->setSkewFactorFromMidPoint (100.0);
    volumeSlider->setDoubleClickReturnValue (true, 100.0);
    // The player works with a linear gain and the slider with whole percent: a gain of 1.0 shows
    // as 100.
    volumeSlider->setValue (roundToInt (sentencePlayer.getVolume() * 100.0f), dontSendNotification);
    addAndMakeVisible (*volumeSlider);

    titleLabel = makeLabel (TRANS ("Mixer And Loop Setup"), 25.0f, Colour (0xffbcbcbc));
    titleLabel->setJustificationType (Justification::centred);
    addAndMakeVisible (*titleLabel);

    loopGroup = makeGroup (TRANS ("Loop"), Colour (0xff888888));
    addAndMakeVisible (*loopGroup);

    timesSlider = makeVerticalSlider (50.0, 1.0, {});
    timesSlider->setDoubleClickReturnValue (true, 1.0);
    timesSlider->setValue (controller.getSentenceLoopTimes(), dontSendNotification);
    addAndMakeVisible (*timesSlider);

    timesLabel = makeLabel (TRANS ("Times"), 15.0f, panelText);
    addAndMakeVisible (*timesLabel);

    intervalSlider = makeVerticalSlider (500.0, 0.0, "%");
    intervalSlider->setDoubleClickReturnValue (true, 100.0);
    intervalSlider->setValue (roundToInt (controller.getIntervalFactor() * 100.0), dontSendNotification);
    addAndMakeVisible (*intervalSlider);

    intervalLabel = makeLabel (TRANS ("Interval"), 15.0f, panelText);
    addAndMakeVisible (*intervalLabel);

    sentenceLoopToggle = makeToggle (TRANS ("Sentence loop"));
    addAndMakeVisible (*sentenceLoopToggle);

    courseLoopToggle = makeToggle (TRANS ("Course loop"));
    addAndMakeVisible (*courseLoopToggle);

    courseTimesSlider = std::make_unique<Slider>();
    courseTimesSlider->setSliderStyle (Slider::IncDecButtons);
    courseTimesSlider->setTextBoxStyle (Slider::TextBoxLeft, false, 35, 20);
    courseTimesSlider->setRange (1.0, 50.0, 1.0);
    courseTimesSlider->setValue (2.0, dontSendNotification);
    courseTimesSlider->setColour (Slider::textBoxBackgroundColourId, Colour (0xffeaeaea));
    addAndMakeVisible (*courseTimesSlider);

    speedGroup = makeGroup (TRANS ("Speed"), Colour (0xff888888));
    addAndMakeVisible (*speedGroup);

    speedSlider = std::make_unique<Slider> (Slider::LinearHorizontal, Slider::TextBoxRight);
    speedSlider->setTextBoxStyle (Slider::TextBoxRight, false, 55, 20);
    speedSlider->setRange (0.5, 1.5, 0.05);
    speedSlider->textFromValueFunction = [] (double v) { return String (v, 2) + String::fromUTF8 ("\xc3\x97"); };
    // Drops the sign that the function above appends, so the displayed text reads back as its
    // number. Anything else but digits and points goes too: "-0.8" reads as 0.8.
    speedSlider->valueFromTextFunction = [] (const String& t) { return t.retainCharacters ("0123456789.").getDoubleValue(); };
    speedSlider->setDoubleClickReturnValue (true, 1.0);
    speedSlider->setValue (controller.getPlaybackSpeed(), dontSendNotification);
    speedSlider->setColour (Slider::trackColourId, Colour (0xccaaaaaa));
    speedSlider->setColour (Slider::textBoxTextColourId, panelText);
    speedSlider->setColour (Slider::textBoxBackgroundColourId, Colours::transparentBlack);
    speedSlider->setColour (Slider::textBoxOutlineColourId, Colours::transparentBlack);
    // setValue leaves the text alone when the value does not change, so the text box is rewritten
    // here with the functions set above.
    speedSlider->updateText();
    addAndMakeVisible (*speedSlider);

    speedClimbToggle = makeToggle (TRANS ("Climb to normal speed"));
    speedClimbToggle->setToggleState (controller.isSpeedClimbOn(), dontSendNotification);
    addAndMakeVisible (*speedClimbToggle);

    for (auto* s : { volumeSlider.get(), timesSlider.get(), intervalSlider.get(), courseTimesSlider.get(), speedSlider.get() })
        s->addListener (this);

    for (auto* b : { sentenceLoopToggle.get(), courseLoopToggle.get(), speedClimbToggle.get() })
        b->addListener (this);

    // The Tab key follows these numbers, so each loop toggle comes just before the sliders it
    // enables.
    volumeSlider->setExplicitFocusOrder (7);
    sentenceLoopToggle->setExplicitFocusOrder (8);
    timesSlider->setExplicitFocusOrder (9);
    intervalSlider->setExplicitFocusOrder (10);
    courseLoopToggle->setExplicitFocusOrder (11);
    courseTimesSlider->setExplicitFocusOrder (12);
    speedSlider->setExplicitFocusOrder (13);
    speedClimbToggle->setExplicitFocusOrder (14);

    // Both loop toggles start off, so what depends on them starts disabled, as buttonClicked would
    // leave it. The climb belongs to the sentence loop and follows that toggle.
    setControlEnabled (*timesSlider, false);
    setControlEnabled (*intervalSlider, false);
    setControlEnabled (*courseTimesSlider, false);
    setControlEnabled (*speedClimbToggle, false);

    meterThread = std::make_unique<TimeSliceThread> ("Mixer meter thread");
    leftMeter = std::make_unique<LevelMeterComponent>();
    rightMeter = std::make_unique<LevelMeterComponent>();
    addAndMakeVisible (*leftMeter);
    addAndMakeVisible (*rightMeter);
    meterThread->addTimeSliceClient (leftMeter.get());
    meterThread->addTimeSliceClient (rightMeter.get());
    meterThread->startThread();

    if (commandManager != nullptr)
    {
        // Kept so that the destructor can remove the same listener without asking the command
        // manager again.
        keyMappings = commandManager->getKeyMappings();
        addKeyListener (keyMappings);
    }

    if (deviceManager != nullptr)
    {
        // Callbacks may begin at once and use both meters without a check, so the meters must
        // exist by now.
        deviceManager->addAudioCallback (this);
        addedToDevice = true;
    }

    // Calls resized, which places every child without null checks, so this must stay after the
    // last control is made.
    setSize (305, 375);
}

// The order matters. Once the callback is removed, the audio thread no longer reaches the meters;
// once the thread has stopped, no time slice is still inside one. Only then can the meters be
// deleted.
MixerAndLoopPanel::~MixerAndLoopPanel()
{
    if (addedToDevice && deviceManager != nullptr)
        deviceManager->removeAudioCallback (this);

    meterThread->stopThread (untilStopped);
    meterThread->removeAllClients();
    leftMeter.reset();
    rightMeter.reset();

    if (keyMappings != nullptr)
        removeKeyListener (keyMappings);
}

void MixerAndLoopPanel::addToDesktopAsToolWindow()
{
    // The window is set up while hidden; toggleVisible brings it up later.
    setVisible (false);
    setOpaque (true);
    addToDesktop (ComponentPeer::windowHasTitleBar | ComponentPeer::windowHasCloseButton);
    setAlwaysOnTop (true);
    centreWithSize (getWidth(), getHeight());
}

void MixerAndLoopPanel::toggleVisible()
{
    if (isVisible())
    {
        // Hiding leaves the audio callback registered, so the sentences play on without the panel
        // on screen.
        setVisible (false);
        return;
    }

    setVisible (true);
    toFront (true);
    // Must follow setVisible, as a hidden component cannot take the keyboard focus.
    grabKeyboardFocus();
}

bool MixerAndLoopPanel::isSentenceLoopOn() const { return sentenceLoopToggle->getToggleState(); }
bool MixerAndLoopPanel::isCourseLoopOn() const   { return courseLoopToggle->getToggleState(); }

void MixerAndLoopPanel::toggleSentenceLoop()
{
    // The synchronous notification runs buttonClicked before this returns, so the controller and
    // the dependent sliders are already up to date for the caller. toggleCourseLoop relies on the
    // same.
    sentenceLoopToggle->setToggleState (! sentenceLoopToggle->getToggleState(), sendNotificationSync);
}

void MixerAndLoopPanel::toggleCourseLoop()
{
    courseLoopToggle->setToggleState (! courseLoopToggle->getToggleState(), sendNotificationSync);
}

// Only brings the controls in line with the given values: without a notification, setPlaybackSpeed
// and setSpeedClimb are not called back.
void MixerAndLoopPanel::showSpeed (double speed, bool climb)
{
    speedSlider->setValue (speed, dontSendNotification);
    speedClimbToggle->setToggleState (climb, dontSendNotification);
}

void MixerAndLoopPanel::paint (Graphics& g)
{
    g.fillAll (Colour (0xff333333));
}

void MixerAndLoopPanel::resized()
{
    // Fixed positions, made for the 305 x 375 set in the constructor.
    titleLabel->setBounds (9, 8, 288, 24);
    volumeGroup->setBounds (11, 39, 80, 257);
    volumeSlider->setBounds (20, 60, 60, 228);
    loopGroup->setBounds (149, 39, 145, 235);
    timesLabel->setBounds (167, 53, 50, 20);
    timesSlider->setBounds (175, 78, 40, 165);
    intervalLabel->setBounds (219, 53, 65, 20);
    intervalSlider->setBounds (231, 78, 40, 165);
    sentenceLoopToggle->setBounds (164, 243, 123, 25);
    courseLoopToggle->setBounds (96, 275, 100, 25);
    courseTimesSlider->setBounds (208, 278, 87, 22);
    speedGroup->setBounds (11, 303, 283, 66);
    speedSlider->setBounds (20, 318, 265, 24);
    speedClimbToggle->setBounds (20, 342, 265, 24);

    const auto group = volumeGroup->getBounds();
    // The meters fill the gap between the two groups: the left one starts at x = 11 + 80 + 20 =
    // 111 and the right one ends at 131, short of the loop group at 149. Both are 257 - 35 = 222
    // high.
    leftMeter->setBounds (group.getRight() + 20, group.getY() + 10, 10, group.getHeight() - 35);
    rightMeter->setBounds (leftMeter->getRight(), leftMeter->getY(), 10, leftMeter->getHeight());
}

void MixerAndLoopPanel::userTriedToCloseWindow()
{
    // The close button only hides the window, so its settings stay and toggleVisible can show it
    // again.
    setVisible (false);
}

void MixerAndLoopPanel::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                          float* const* outputChannelData, int numOutputChannels,
                                                          int numSamples, const AudioIODeviceCallbackContext& context)
{
    // The player must run first: the meters and the tap read the samples it leaves in the output
    // buffers.
    sentenceSourcePlayer.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                                           outputChannelData, numOutputChannels,
                                                           numSamples, context);

    if (numOutputChannels <= 0 || outputChannelData[0] == nullptr)
        return;

    const float* left = outputChannelData[0];
    // With a single output channel both meters show the same signal.
    const float* right = (numOutputChannels > 1 && outputChannelData[1] != nullptr) ? outputChannelData[1] : left;

    // Does not wait: a meter whose store is locked at this moment skips the block.
    leftMeter->copySamples (left, numSamples);
    rightMeter->copySamples (right, numSamples);

    // No lock: the flag tells setOutputTap that a tap is in use.
    tapInUse.store (true);

    // The pointer is loaded once, after the flag is set, and the flag stays set until outputBlock
    // returns. Loading it before the flag would let setOutputTap return while the old tap is still
    // about to be called.
    if (auto* tap = outputTap.load())
        tap->outputBlock (outputChannelData, numOutputChannels, numSamples);

    tapInUse.store (false);
}

// Once this returns, the audio thread no longer uses the previous tap, so its owner may delete it;
// null takes the tap off. It must not be called from within a tap's outputBlock, where it would
// wait for itself.
void MixerAndLoopPanel::setOutputTap (OutputTap* tap)
{
    outputTap.store (tap);

    // A callback that took the previous tap before the store may still be
    // in it; one that starts now takes the new one. (Sequentially consistent
    // atomics: the flag is seen set, or the new tap is seen.)
    while (tapInUse.load())
        std::this_thread::yield();
}

void MixerAndLoopPanel::audioDeviceAboutToStart (AudioIODevice* device)
{
    sentenceSourcePlayer.audioDeviceAboutToStart (device);
}

void MixerAndLoopPanel::audioDeviceStopped()
{
    sentenceSourcePlayer.audioDeviceStopped();
}

void MixerAndLoopPanel::setControlEnabled (Component& c, bool enabled)
{
    c.setEnabled (enabled);
    c.setAlpha (enabled ? 1.0f : 0.5f);
}

// Each slider sends its value on in the unit the receiver uses: percent becomes a factor, so 250 %
// goes out as 2.5.
void MixerAndLoopPanel::sliderValueChanged (Slider* slider)
{
    if (slider == volumeSlider.get())
    {
        const float g = (float) (volumeSlider->getValue() / 100.0);
        sentencePlayer.setVolume (g);
        // Set before the call below, so that the waveforms are redrawn with the new gain.
        waveformGain = g;
        controller.waveformGainChanged();
    }
    else if (slider == timesSlider.get())
    {
        // The value that was not moved comes from the controller, not from its slider, which holds
        // whole percent: an interval factor of 0.333 shows as 33 but stays 0.333 when only the
        // times change.
        controller.setSentenceLoop (isSentenceLoopOn(), (int) timesSlider->getValue(),
                                    controller.getIntervalFactor());
    }
    else if (slider == intervalSlider.get())
    {
        controller.setSentenceLoop (isSentenceLoopOn(), controller.getSentenceLoopTimes(),
                                    intervalSlider->getValue() / 100.0);
    }
    else if (slider == courseTimesSlider.get())
    {
        controller.setCourseLoopTimes ((int) courseTimesSlider->getValue());
    }
    else if (slider == speedSlider.get())
    {
        controller.setPlaybackSpeed (speedSlider->getValue());
    }
}

// Reached by mouse clicks and by toggleSentenceLoop and toggleCourseLoop alike, so the effects of
// a toggle belong here and not in those methods.
void MixerAndLoopPanel::buttonClicked (Button* button)
{
    if (button == sentenceLoopToggle.get())
    {
        const bool on = isSentenceLoopOn();
        setControlEnabled (*timesSlider, on);
        setControlEnabled (*intervalSlider, on);
        setControlEnabled (*speedClimbToggle, on);
        // Sends both slider values with the state, so the loop starts with what the panel shows.
        controller.setSentenceLoop (on, (int) timesSlider->getValue(), intervalSlider->getValue() / 100.0);
    }
    else if (button == courseLoopToggle.get())
    {
        const bool on = isCourseLoopOn();
        controller.setCourseLoop (on);
        setControlEnabled (*courseTimesSlider, on);
    }
    else if (button == speedClimbToggle.get())
    {
        controller.setSpeedClimb (speedClimbToggle->getToggleState());
        // The climb is not a loop toggle, so the indicators need no update.
        return;
    }
    else
    {
        return;
    }

    // Comes last, when the controller has the new loop state.
    controller.updateLoopIndicators();
}
