#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "audio/AudioDeviceChoice.h"
#include "audio/NamedChannelsDeviceType.h"
#include "audio/SoundServerChannels.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "support/SpokenFixture.h"

#include <cstdlib>

namespace
{
    // The channel lists of the selector: the one labelled for outputs and
    // the one for inputs (null when the dialog shows none).
    ListBox* channelList (Component& selector, const String& label)
    {
        for (auto* c : selector.getChildren())
            if (auto* found = channelList (*c, label))
                return found;

        if (auto* list = dynamic_cast<ListBox*> (&selector))
            for (auto* sibling : list->getParentComponent()->getChildren())
                if (auto* l = dynamic_cast<Label*> (sibling))
                    if (l->getAttachedComponent() == list && l->getText() == label)
                        return list;

        return nullptr;
    }

    int activeOutputs() { return deviceManager->getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(); }
    int activeInputs()  { return deviceManager->getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(); }
}

// The device opens with stereo out and mono in (not every channel the sound
// server offers), and the dialog lists the channels as pairs: choosing
// another output pair moves the output there instead of adding channels.
TEST (AudioDeviceChoice, OpensStereoOutMonoInAndOffersChannelPairs)
{
    ScopedServices services (true); // opens the device as the program does
    auto* device = deviceManager->getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "no sound server";

    EXPECT_EQ (activeOutputs(), 2);
    EXPECT_EQ (activeInputs(), 1);

    auto selector = AudioDeviceChoice::createSelector (*deviceManager);

    // As the learner sees it (on the dialogs' light grey), in each language.
    for (int language : { 2, 3, 1 })
    {
        services.useLanguage (language);
        auto shown = AudioDeviceChoice::createSelector (*deviceManager);
        Image picture (Image::RGB, shown->getWidth(), shown->getHeight(), true);
        Graphics g (picture);
        g.fillAll (Colours::lightgrey);
        shown->paintEntireComponent (g, false);
        const auto file = artefactsFolder().getChildFile (String ("audio-device-setup-")
                                                          + (language == 1 ? "en" : language == 2 ? "zh-hans" : "zh-hant") + ".png");
        file.deleteFile();
        FileOutputStream out (file);
        PNGImageFormat().writeImageToStream (picture, out);
    }

    // The test server mixes stereo: one output pair, nothing to choose.
    const auto server = SoundServerChannels::query();
    ASSERT_EQ (server.output, 2) << "the test server's sink is stereo";
    EXPECT_EQ (device->getOutputChannelNames(), StringArray ({ "Channel 1", "Channel 2" }));
    EXPECT_EQ (channelList (*selector, "Active output channels:"), nullptr);

    // A server with 5.1 sound offers three pairs: choosing another output
    // pair moves the output there instead of adding channels.
    auto* type = dynamic_cast<NamedChannelsDeviceType*> (deviceManager->getCurrentDeviceTypeObject());
    ASSERT_NE (type, nullptr);
    type->setServerChannels (6, 2);
    selector = std::make_unique<AudioDeviceSelectorComponent> (*deviceManager, 0, 2, 2, 2, false, false, true, false);
    auto* outputs = channelList (*selector, "Active output channels:");
    ASSERT_NE (outputs, nullptr);
    EXPECT_EQ (outputs->getModel()->getNumRows(), 3);

    outputs->getModel()->returnKeyPressed (1); // "Channel 3 + 4"
    EXPECT_EQ (activeOutputs(), 2);
    EXPECT_TRUE (deviceManager->getCurrentAudioDevice()->getActiveOutputChannels()[2]);

    // The only pair can't be switched off.
    outputs->getModel()->returnKeyPressed (1);
    EXPECT_EQ (activeOutputs(), 2);

    if (auto* inputs = channelList (*selector, "Active input channels:"))
    {
        EXPECT_EQ (inputs->getModel()->getNumRows(), 1);
        inputs->getModel()->returnKeyPressed (0);
        EXPECT_LE (activeInputs(), 2);
    }
}

// What the framework's panel shows in English only is shown in the
// interface language, also after the device changed.
TEST (AudioDeviceChoice, FrameworkTextsInTheInterfaceLanguage)
{
    ScopedServices services (true);
    auto* device = deviceManager->getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "no sound server";
    services.useLanguage (2);

    struct Case { const char* shown; const char* expected; };
    const Case cases[] = {
        { "512 samples (11.6 ms)", "512 个采样（11.6 毫秒）" },
        { "44100 Hz", "44100 Hz" },
        { "x samples (1 ms)", "x samples (1 ms)" }, // not the panel's
    };
    for (auto& c : cases)
        EXPECT_EQ (AudioDeviceChoice::translateFrameworkText (c.shown), String::fromUTF8 (c.expected)) << c.shown;

    auto selector = AudioDeviceChoice::createSelector (*deviceManager);
    const auto sizes = device->getAvailableBufferSizes();
    ASSERT_GE (sizes.size(), 2);
    const auto other = sizes[0] == device->getCurrentBufferSizeSamples() ? sizes[1] : sizes[0];

    auto setup = deviceManager->getAudioDeviceSetup();
    setup.bufferSize = other;
    ASSERT_EQ (deviceManager->setAudioDeviceSetup (setup, true), String());

    // The panel rebuilds its boxes in English after the change.
    const auto shown = String (other) + String::fromUTF8 (" 个采样");
    auto boxTexts = [&]
    {
        StringArray texts;
        std::function<void (Component&)> collect = [&] (Component& c)
        {
            if (auto* box = dynamic_cast<ComboBox*> (&c))
            {
                texts.add ("shown:" + box->getText());
                for (int i = 0; i < box->getNumItems(); ++i)
                    texts.add (box->getItemText (i));
            }
            for (auto* child : c.getChildren())
                collect (*child);
        };
        collect (*selector);
        return texts;
    };

    for (int i = 0; i < 200 && ! boxTexts().contains ("shown:" + shown, false); ++i)
        MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto texts = boxTexts();
    EXPECT_TRUE (texts.joinIntoString ("|").contains ("shown:" + shown)) << texts.joinIntoString ("|");
    EXPECT_FALSE (texts.joinIntoString ("|").contains (" samples (")) << texts.joinIntoString ("|");
}

TEST (AudioDeviceChoice, ServerDevicesOfferTheServersChannels)
{
    StringArray thirtyTwo;
    for (int i = 1; i <= 32; ++i)
        thirtyTwo.add ("channel " + String (i));

    struct Case { int deviceChannels; bool ofServer; int serverChannels; int offered; };
    const Case cases[] = {
        { 32, true,  2, 2 },   // a stereo server
        { 32, true,  6, 6 },   // 5.1
        { 32, true,  1, 2 },   // a mono source still takes a stereo pair
        { 32, true,  0, 32 },  // no server answered
        { 32, false, 2, 32 },  // a sound card of its own
        { 1,  true,  2, 1 },
    };

    for (auto& c : cases)
    {
        StringArray names (thirtyTwo);
        names.removeRange (c.deviceChannels, 32);
        const auto offered = NamedChannelsDeviceType::nameChannels (names, c.ofServer, c.serverChannels);
        EXPECT_EQ (offered.size(), c.offered) << c.deviceChannels << " " << c.ofServer << " " << c.serverChannels;
        EXPECT_EQ (offered[0], "Channel 1");
    }

    for (auto* name : { "default", "pulse", "Playback/recording through the PulseAudio sound server", "PipeWire Sound Server" })
        EXPECT_TRUE (SoundServerChannels::isServerDevice (name)) << name;
    for (auto* name : { "hw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog", "sysdefault:CARD=PCH" })
        EXPECT_FALSE (SoundServerChannels::isServerDevice (name)) << name;
}

// Without a sound server the question is answered at once with nothing
// (the devices then keep their own channels).
TEST (AudioDeviceChoice, NoServerGivesNoChannels)
{
    const auto saved = SystemStats::getEnvironmentVariable ("PULSE_SERVER", {});
    ::setenv ("PULSE_SERVER", "unix:/nonexistent/vx-no-server", 1);
    const auto channels = SoundServerChannels::query (5000);
    if (saved.isNotEmpty())
        ::setenv ("PULSE_SERVER", saved.toRawUTF8(), 1);
    else
        ::unsetenv ("PULSE_SERVER");

    EXPECT_FALSE (channels.answered());
    EXPECT_EQ (channels.output, 0);
}
