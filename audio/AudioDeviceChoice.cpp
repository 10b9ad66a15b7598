#include "audio/AudioDeviceChoice.h"

String AudioDeviceChoice::openDevice (AudioDeviceManager& manager, const XmlElement* savedState)
{
    return manager.initialise (inputChannels, outputChannels, savedState, true, {}, nullptr);
}

std::unique_ptr<AudioDeviceSelectorComponent> AudioDeviceChoice::createSelector (AudioDeviceManager& manager)
{
    // The sound server's devices report up to 32 channels each: as stereo
    // pairs, with one pair out and at most one pair in, only the channels in
    // use are ticked and a click moves the pair rather than adding channels.
    auto selector = std::make_unique<AudioDeviceSelectorComponent> (manager,
                                                                    0, 2,                   // inputs
                                                                    outputChannels, outputChannels,
                                                                    false, false,           // no MIDI
                                                                    true,                   // stereo pairs
                                                                    false);
    selector->setSize (500, 360);
    return selector;
}
