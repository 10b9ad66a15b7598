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

    // Makes the program's device types (the system's, with channels named
    // in the interface language and counted as the sound server has them)
    // on a manager that has none yet; openDevice does it first.
    static void installDeviceTypes (AudioDeviceManager&);

    // Opens the saved device (or the default one when it is gone or none is
    // saved); the error text of the device manager, empty on success.
    static String openDevice (AudioDeviceManager&, const XmlElement* savedState);

    // A text the framework's device panel shows untranslated, in the
    // interface language ("512 samples (11.6 ms)"); other texts unchanged.
    static String translateFrameworkText (const String&);

    // The content of the "Setup audio devices" dialog (owned by the caller).
    static std::unique_ptr<AudioDeviceSelectorComponent> createSelector (AudioDeviceManager&);
};
