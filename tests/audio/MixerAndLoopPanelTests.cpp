/*
 * Drives the mixer and loop window through its controls and checks what arrives at the two objects
 * it is built on: a real sentence player and a stub controller that records values and counts
 * calls. Settings flow both ways: a new panel takes its starting values from them, and later
 * changes by the user are written back. Where starting values matter, the player and controller
 * are therefore set before the panel is built. Other tests cover layout and colours, hiding and
 * showing the window, the meters fed by the audio callback, and pictures in three languages.
 */
#include <gtest/gtest.h>
#include "audio/AudioFixtures.h"
#include "audio/StubLoopController.h"
#include "support/TestSupport.h"
#include "audio/AudioSentencesPlayer.h"
#include "audio/MixerAndLoopPanel.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "prefs/VxLookAndFeel.h"
#include "support/SpokenFixture.h"

namespace
{
    // Searches the direct children only and returns the first label or group whose text matches
    // exactly, or nullptr. The result depends on the language in use, so callers under a
    // translation must pass the translated text.
    Component* findChildWithText (Component& parent, const String& text)
    {
        for (auto* c : parent.getChildren())
        {
            if (auto* l = dynamic_cast<Label*> (c); l != nullptr && l->getText() == text)
                return l;
            if (auto* g = dynamic_cast<GroupComponent*> (c); g != nullptr && g->getText() == text)
                return g;
        }

        return nullptr;
    }

    // Does nothing unless VX_ARTEFACTS names a folder, so by default no picture is written here.
    void saveSnapshot (Component& c, const String& name)
    {
        auto folder = SystemStats::getEnvironmentVariable ("VX_ARTEFACTS", {});

        if (folder.isEmpty())
            return;

        File (folder).createDirectory();
        FileOutputStream out (File (folder).getChildFile (name));
        // A FileOutputStream on an existing file starts at its end. Without going back and
        // truncating, the new PNG would be added behind the old one and viewers would still show
        // the old picture.
        out.setPosition (0);
        out.truncate();
        PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), out);
    }
}

TEST (MixerAndLoopPanel, LaysOutItsControlsWithTheirColours)
{
    ScopedServices services;
    AudioSentencesPlayer player;
    StubLoopController controller;
    // Declared after the player and controller, so it is destroyed before them and never outlives
    // the objects it reports to.
    MixerAndLoopPanel panel (controller, player);

    EXPECT_EQ (panel.getWidth(), 305);
    EXPECT_EQ (panel.getHeight(), 375);
    EXPECT_TRUE (panel.isOpaque());

    struct Case { const char* name; Component* c; Rectangle<int> bounds; };
    const std::vector<Case> cases {
        { "title", findChildWithText (panel, "Mixer And Loop Setup"), { 9, 8, 288, 24 } },
        { "volume group", findChildWithText (panel, "Volume"), { 11, 39, 80, 257 } },
        { "volume", &panel.getVolumeSlider(), { 20, 60, 60, 228 } },
        { "loop group", findChildWithText (panel, "Loop"), { 149, 39, 145, 235 } },
        { "times label", findChildWithText (panel, "Times"), { 167, 53, 50, 20 } },
        { "times", &panel.getTimesSlider(), { 175, 78, 40, 165 } },
        { "interval label", findChildWithText (panel, "Interval"), { 219, 53, 65, 20 } },
        { "interval", &panel.getIntervalSlider(), { 231, 78, 40, 165 } },
        { "sentence loop", &panel.getSentenceLoopToggle(), { 164, 243, 123, 25 } },
        { "course loop", &panel.getCourseLoopToggle(), { 96, 275, 100, 25 } },
        { "course times", &panel.getCourseTimesSlider(), { 208, 278, 87, 22 } },
        { "speed group", findChildWithText (panel, "Speed"), { 11, 303, 283, 66 } },
        { "speed", &panel.getSpeedSlider(), { 20, 318, 265, 24 } },
        { "climb", &panel.getSpeedClimbToggle(), { 20, 342, 265, 24 } },
        { "left meter", &panel.getLeftMeter(), { 111, 49, 10, 222 } },
        { "right meter", &panel.getRightMeter(), { 121, 49, 10, 222 } },
    };

    for (auto& c : cases)
    {
        // A caption that isn't found gives a null pointer; ASSERT ends the test here, before the
        // next line would use it. The lookups by text further down rely on this check too.
        ASSERT_NE (c.c, nullptr) << c.name;
        EXPECT_EQ (c.c->getBounds(), c.bounds) << c.name;
    }

    for (auto* s : { &panel.getVolumeSlider(), &panel.getTimesSlider(), &panel.getIntervalSlider() })
    {
        EXPECT_EQ (s->getSliderStyle(), Slider::LinearVertical);
        EXPECT_EQ (s->getTextBoxPosition(), Slider::TextBoxBelow);
        EXPECT_EQ (s->getTextBoxWidth(), 80);
        EXPECT_EQ (s->findColour (Slider::trackColourId), Colour (0xccaaaaaa));
        EXPECT_EQ (s->findColour (Slider::textBoxTextColourId), Colour (0xffcccccc));
        // Only the alpha matters: the text box must let the panel's background through, whatever
        // colour is stored with it.
        EXPECT_EQ (s->findColour (Slider::textBoxBackgroundColourId).getAlpha(), 0);
        EXPECT_EQ (s->findColour (Slider::textBoxOutlineColourId).getAlpha(), 0);
    }

    auto& courseTimes = panel.getCourseTimesSlider();
    EXPECT_EQ (courseTimes.getSliderStyle(), Slider::IncDecButtons);
    EXPECT_EQ (courseTimes.getTextBoxPosition(), Slider::TextBoxLeft);
    EXPECT_EQ (courseTimes.findColour (Slider::textBoxBackgroundColourId), Colour (0xffeaeaea));

    EXPECT_EQ (findChildWithText (panel, "Volume")->findColour (GroupComponent::outlineColourId), Colour (0xffaaaaaa));
    EXPECT_EQ (findChildWithText (panel, "Loop")->findColour (GroupComponent::outlineColourId), Colour (0xff888888));
    EXPECT_EQ (findChildWithText (panel, "Mixer And Loop Setup")->findColour (Label::textColourId), Colour (0xffbcbcbc));
    EXPECT_EQ (panel.getSentenceLoopToggle().findColour (ToggleButton::textColourId), Colour (0xffcccccc));

    struct Order { Component* c; int order; };
    // The numbers run on from 7 to 14 without a gap, and the sentence loop toggle comes before the
    // two sliders it enables. A new control in between means renumbering those after it.
    for (auto& o : std::vector<Order> { { &panel.getVolumeSlider(), 7 }, { &panel.getSentenceLoopToggle(), 8 },
                                        { &panel.getTimesSlider(), 9 }, { &panel.getIntervalSlider(), 10 },
                                        { &panel.getCourseLoopToggle(), 11 }, { &panel.getCourseTimesSlider(), 12 },
                                        { &panel.getSpeedSlider(), 13 }, { &panel.getSpeedClimbToggle(), 14 } })
        EXPECT_EQ (o.c->getExplicitFocusOrder(), o.order);

    // Corners of the background.
    auto shot = panel.createComponentSnapshot (panel.getLocalBounds());
    // One pixel in from each corner: the panel is 305 x 375, so its last pixel is (304, 374).
    EXPECT_EQ (shot.getPixelAt (1, 1), Colour (0xff333333));
    EXPECT_EQ (shot.getPixelAt (303, 373), Colour (0xff333333));
    saveSnapshot (panel, "mixer-and-loop-panel.png");
}

TEST (MixerAndLoopPanel, SlidersStartFromThePlayerAndTheController)
{
    ScopedServices services;
    AudioSentencesPlayer player;
    player.setVolume (2.5f);
    StubLoopController controller;
    controller.times = 7;
    controller.interval = 1.3;
    controller.speed = 0.8;
    controller.climb = true;
    MixerAndLoopPanel panel (controller, player);

    auto& volume = panel.getVolumeSlider();
    // The player's gain is a factor and the slider shows percent: 2.5 becomes 250.
    EXPECT_EQ (volume.getValue(), 250.0);
    EXPECT_EQ (volume.getMinimum(), 0.0);
    EXPECT_EQ (volume.getMaximum(), 600.0);
    // The slider is skewed: the middle of its travel is 100 %, not the 300 % a linear range of 0
    // to 600 would give there.
    EXPECT_NEAR (volume.proportionOfLengthToValue (0.5), 100.0, 1e-6);
    EXPECT_EQ (volume.getDoubleClickReturnValue(), 100.0);
    EXPECT_EQ (volume.getTextFromValue (150.0), "150%");

    EXPECT_EQ (panel.getTimesSlider().getValue(), 7.0);
    EXPECT_EQ (panel.getTimesSlider().getDoubleClickReturnValue(), 1.0);
    EXPECT_EQ (panel.getTimesSlider().getMaximum(), 50.0);
    // The controller holds the interval in seconds and the slider in hundredths of a second, so
    // 1.3 becomes 130 and the maximum of 500 is 5 s.
    EXPECT_EQ (panel.getIntervalSlider().getValue(), 130.0);
    EXPECT_EQ (panel.getIntervalSlider().getMaximum(), 500.0);
    EXPECT_EQ (panel.getCourseTimesSlider().getValue(), 2.0);
    EXPECT_DOUBLE_EQ (panel.getSpeedSlider().getValue(), 0.8);
    EXPECT_TRUE (panel.getSpeedClimbToggle().getToggleState());

    // Nothing was sent while setting them up.
    EXPECT_EQ (controller.sentenceLoopCalls + controller.courseLoopCalls + controller.gainChanges, 0);
}

// Each row acts on the panel and checks what reached the controller, the
// player and the enabled states.
TEST (MixerAndLoopPanel, ControlsDriveTheControllerAndThePlayer)
{
    ScopedServices services;
    AudioSentencesPlayer player;
    StubLoopController controller;
    MixerAndLoopPanel panel (controller, player);

    // A control that is off must be both disabled and drawn at half alpha. The alpha is compared
    // with a tolerance because JUCE keeps it in eight bits, so 0.5 doesn't come back exactly.
    auto enabledAs = [] (Component& c, bool on)
    {
        return c.isEnabled() == on && std::abs (c.getAlpha() - (on ? 1.0f : 0.5f)) < 0.01f;
    };

    EXPECT_FALSE (panel.isSentenceLoopOn());
    EXPECT_FALSE (panel.isCourseLoopOn());
    EXPECT_TRUE (enabledAs (panel.getTimesSlider(), false));
    EXPECT_TRUE (enabledAs (panel.getIntervalSlider(), false));
    EXPECT_TRUE (enabledAs (panel.getCourseTimesSlider(), false));
    // A click on either toggle must leave the keyboard focus where it is.
    EXPECT_FALSE (panel.getSentenceLoopToggle().getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (panel.getCourseLoopToggle().getMouseClickGrabsKeyboardFocus());

    // Toggling the sentence loop on writes the current times and interval at once.
    panel.getTimesSlider().setValue (4.0, dontSendNotification);
    // Set silently, so the controller can only learn 4 and 80 from the toggle that follows.
    panel.getIntervalSlider().setValue (80.0, dontSendNotification);
    panel.toggleSentenceLoop();
    EXPECT_TRUE (controller.sentenceLoopOn);
    EXPECT_EQ (controller.times, 4);
    EXPECT_DOUBLE_EQ (controller.interval, 0.8);
    EXPECT_EQ (controller.indicatorUpdates, 1);
    EXPECT_TRUE (enabledAs (panel.getTimesSlider(), true));
    EXPECT_TRUE (enabledAs (panel.getIntervalSlider(), true));

    // Moving one slider must leave the other value in the controller as it was; the interval stays
    // 0.8 here, and the count stays 6 when the interval changes below.
    panel.getTimesSlider().setValue (6.0, sendNotificationSync);
    EXPECT_EQ (controller.times, 6);
    EXPECT_DOUBLE_EQ (controller.interval, 0.8);

    // Zero is a valid interval: it means no pause and must not switch the loop off.
    panel.getIntervalSlider().setValue (0.0, sendNotificationSync);
    EXPECT_EQ (controller.times, 6);
    EXPECT_DOUBLE_EQ (controller.interval, 0.0);
    EXPECT_TRUE (controller.sentenceLoopOn);

    panel.toggleCourseLoop();
    EXPECT_TRUE (controller.courseLoopOn);
    // One update for each toggle so far; the slider moves in between added none.
    EXPECT_EQ (controller.indicatorUpdates, 2);
    EXPECT_TRUE (enabledAs (panel.getCourseTimesSlider(), true));
    panel.getCourseTimesSlider().setValue (5.0, sendNotificationSync);
    EXPECT_EQ (controller.courseTimes, 5);

    panel.toggleSentenceLoop();
    EXPECT_FALSE (controller.sentenceLoopOn);
    EXPECT_TRUE (enabledAs (panel.getTimesSlider(), false));

    // The speed: 0.5 - 1.5 in steps of 0.05, double-click for 1.0, shown as
    // "0.75×"; the climb goes with the sentence loop.
    auto& speed = panel.getSpeedSlider();
    EXPECT_EQ (speed.getMinimum(), 0.5);
    EXPECT_EQ (speed.getMaximum(), 1.5);
    EXPECT_EQ (speed.getInterval(), 0.05);
    EXPECT_EQ (speed.getDoubleClickReturnValue(), 1.0);
    // 0.74 lies 4.8 steps of 0.05 above the minimum of 0.5 and snaps to the fifth, 0.75. The
    // controller must get the snapped value, not the one passed in.
    speed.setValue (0.74, sendNotificationSync);
    EXPECT_DOUBLE_EQ (controller.speed, 0.75);
    // The two escaped bytes are the multiplication sign in UTF-8. The text must also be readable
    // in the other direction, so that a typed or unchanged "1.25×" isn't taken as something else.
    EXPECT_EQ (speed.getTextFromValue (speed.getValue()), String::fromUTF8 ("0.75\xc3\x97"));
    EXPECT_DOUBLE_EQ (speed.getValueFromText (String::fromUTF8 ("1.25\xc3\x97")), 1.25);

    EXPECT_TRUE (enabledAs (panel.getSpeedClimbToggle(), false));
    panel.toggleSentenceLoop();
    EXPECT_TRUE (enabledAs (panel.getSpeedClimbToggle(), true));
    // Set with the loop on, since the toggle is only enabled then. Switching the loop off
    // afterwards disables the toggle, but the controller's climb stays true, as the check after
    // showSpeed confirms.
    panel.getSpeedClimbToggle().setToggleState (true, sendNotificationSync);
    EXPECT_TRUE (controller.climb);
    panel.toggleSentenceLoop();
    EXPECT_TRUE (enabledAs (panel.getSpeedClimbToggle(), false));

    // A command's change is shown without coming back.
    panel.showSpeed (1.3, false);
    // The panel now shows 1.3 and no climb while the controller still holds 0.75 and true. If
    // showSpeed sent notifications, both would have been overwritten.
    EXPECT_DOUBLE_EQ (speed.getValue(), 1.3);
    EXPECT_FALSE (panel.getSpeedClimbToggle().getToggleState());
    EXPECT_DOUBLE_EQ (controller.speed, 0.75);
    EXPECT_TRUE (controller.climb);

    // Volume: player gain and the waveform scale.
    panel.getVolumeSlider().setValue (150.0, sendNotificationSync);
    EXPECT_FLOAT_EQ (player.getVolume(), 1.5f);
    EXPECT_FLOAT_EQ (waveformGain, 1.5f);
    EXPECT_EQ (controller.gainChanges, 1);
    // The waveform gain is a global, so it is put back to 1.0 for the tests that run after this
    // one.
    waveformGain = 1.0f;
}

TEST (MixerAndLoopPanel, ClosingTheWindowOnlyHidesIt)
{
    ScopedServices services;
    AudioSentencesPlayer player;
    StubLoopController controller;
    MixerAndLoopPanel panel (controller, player);
    panel.addToDesktopAsToolWindow();

    EXPECT_TRUE (panel.isOnDesktop());
    EXPECT_TRUE (panel.isAlwaysOnTop());
    // Putting the window on the desktop doesn't show it; the first toggleVisible does.
    EXPECT_FALSE (panel.isVisible());

    // The loop is switched on while the window is still hidden, so the checks after closing can
    // tell hiding from resetting.
    panel.toggleSentenceLoop();
    panel.toggleVisible();
    EXPECT_TRUE (panel.isVisible());
    panel.userTriedToCloseWindow();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (panel.isSentenceLoopOn());
    EXPECT_TRUE (controller.sentenceLoopOn);

    panel.toggleVisible();
    EXPECT_TRUE (panel.isVisible());
    panel.toggleVisible();
    EXPECT_FALSE (panel.isVisible());
}

// The meters get the output of the sentence player: a stereo device shows
// each channel, a mono device shows channel 0 on both.
TEST (MixerAndLoopPanel, MetersShowWhatThePlayerOutputs)
{
    ScopedServices services;
    TemporaryFile wav (".wav");
    // Different amplitudes on the two channels make a swap or a mix visible: averaging them for
    // the mono device would give 0.375 instead of the expected 0.5 on both meters.
    fixtures::writeWav (wav.getFile(), 2, 44100.0, 44100, [] (int c, int64 i)
    {
        return (c == 0 ? 0.5f : 0.25f) * (float) std::sin (MathConstants<double>::twoPi * 440.0 * (double) i / 44100.0);
    });

    struct Case { int outputs; float left, right; };

    for (auto& c : std::vector<Case> { { 2, 0.5f, 0.25f }, { 1, 0.5f, 0.5f } })
    {
        // Player and panel are new for each case, so no level is carried over from the stereo run
        // to the mono one.
        AudioSentencesPlayer player;
        StubLoopController controller;
        MixerAndLoopPanel panel (controller, player);
        player.getSourcePlayer().prepareToPlay (44100.0, 512);
        // release() gives the reader away: the test holds only a raw pointer in passing and must
        // not delete it.
        player.loadSentence (fixtures::openWav (wav.getFile()).release());
        player.play (0.0);

        AudioBuffer<float> out (c.outputs, 512);
        AudioIODeviceCallbackContext context;

        // 12 blocks of 512 are 6144 samples, three full windows of 2048 for the meters. A period
        // at 440 Hz is about 100 samples, so each window holds some 20 peaks and its maximum comes
        // within 0.01 of the amplitude.
        for (int block = 0; block < 12; ++block)
        {
            panel.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), c.outputs, 512, context);
            // The samples are only copied in the callback and metered on another thread. Without
            // the pause, a block could be replaced by the next before it was metered, and the
            // windows might not fill.
            Thread::sleep (20); // the meter thread takes each block in turn
        }

        EXPECT_NEAR (panel.getLeftMeter().getLevel(), c.left, 0.01f) << c.outputs << " outputs";
        EXPECT_NEAR (panel.getRightMeter().getLevel(), c.right, 0.01f) << c.outputs << " outputs";
        player.stop();
    }
}

// The window as the learner sees it with the speed set and the climb on, in
// English, Simplified and Traditional Chinese: every text translated.
TEST (MixerAndLoopPanel, PhotographedInEachLanguage)
{
    ScopedServices services;
    AudioSentencesPlayer player;
    StubLoopController controller;
    controller.speed = 0.75;
    controller.climb = true;

    // The file names below show which number is which language. English comes last, so the global
    // translation and typeface are left on it when the test ends.
    for (int language : { 2, 3, 1 })
    {
        systemData->language = language;
        systemData->installTranslation();
        // The interface font of the language, as the program sets it up.
        InterfaceTypeface::setInterfaceLanguage (language);
        // Made anew in each pass, after the typeface is set, and declared before the panel so that
        // it outlives it.
        VxLookAndFeel lookAndFeel;
        lookAndFeel.applyDefaultTypeface();
        LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        MixerAndLoopPanel panel (controller, player);
        // The climb toggle is enabled only while the sentence loop is on; without this it would be
        // pictured at half alpha.
        panel.toggleSentenceLoop();

        // TRANS returns its argument when it finds no translation, so comparing the panel with
        // TRANS alone would also pass with English texts. These checks make sure that a
        // translation exists.
        if (language != 1)
        {
            EXPECT_NE (findChildWithText (panel, TRANS ("Speed")), nullptr);
            EXPECT_NE (TRANS ("Speed"), "Speed");
            EXPECT_NE (TRANS ("Climb to normal speed"), "Climb to normal speed");
        }

        EXPECT_EQ (panel.getSpeedClimbToggle().getButtonText(), TRANS ("Climb to normal speed"));
        const auto file = artefactsFolder().getChildFile (String ("mixer-and-loop-")
                                                          + (language == 1 ? "en" : language == 2 ? "zh-hans" : "zh-hant") + ".png");
        // An existing file would be appended to, so the picture of an earlier run has to go first.
        file.deleteFile();
        FileOutputStream out (file);
        PNGImageFormat().writeImageToStream (panel.createComponentSnapshot (panel.getLocalBounds()), out);
        // The look-and-feel object dies at the end of this pass. Passing nullptr goes back to
        // JUCE's own default before that, so later components don't depend on a destroyed one.
        LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
}
