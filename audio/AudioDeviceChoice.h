#pragma once

#include "base/JuceHeader.h"

// How the program opens the sound device and lets the learner choose it.
// The program plays stereo and records one channel: the device is opened
// with two outputs and one input unless a saved state says otherwise, and
// the setup dialog offers the channels as stereo pairs (one output pair, at
// most one input pair).
struct AudioDeviceChoice
{
    static constexpr int outputChannels = 2;
    static constexpr int inputChannels = 1;

    // Opens the saved device (or the default one when it is gone or none is
    // saved); the error text of the device manager, empty on success.
    static String openDevice (AudioDeviceManager&, const XmlElement* savedState);

    // The content of the "Setup audio devices" dialog (owned by the caller).
    static std::unique_ptr<AudioDeviceSelectorComponent> createSelector (AudioDeviceManager&);
};
