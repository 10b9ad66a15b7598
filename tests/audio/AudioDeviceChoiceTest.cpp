#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "audio/AudioDeviceChoice.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "support/SpokenFixture.h"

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

    const auto outputNames = device->getOutputChannelNames();
    auto* outputs = channelList (*selector, "Active output channels:");

    if (outputNames.size() > 2)
    {
        ASSERT_NE (outputs, nullptr);
        EXPECT_EQ (outputs->getModel()->getNumRows(), (outputNames.size() + 1) / 2);

        outputs->getModel()->returnKeyPressed (1); // "channel 3 + 4"
        EXPECT_EQ (activeOutputs(), 2);
        EXPECT_TRUE (deviceManager->getCurrentAudioDevice()->getActiveOutputChannels()[2]);

        // The only pair can't be switched off.
        outputs->getModel()->returnKeyPressed (1);
        EXPECT_EQ (activeOutputs(), 2);
    }

    if (auto* inputs = channelList (*selector, "Active input channels:"))
    {
        EXPECT_EQ (inputs->getModel()->getNumRows(), (deviceManager->getCurrentAudioDevice()->getInputChannelNames().size() + 1) / 2);
        inputs->getModel()->returnKeyPressed (1);
        EXPECT_LE (activeInputs(), 2);
    }
}
