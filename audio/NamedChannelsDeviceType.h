#pragma once

#include "base/JuceHeader.h"

// The system's device type (ALSA here) as the program offers it: its devices
// name their channels in the interface language ("Channel 1", ...), and a
// device that plays through the desktop's sound server offers the channels
// the server mixes (at least a stereo pair) instead of the 32 its ALSA
// device accepts. Everything else is the wrapped type's.
class NamedChannelsDeviceType : public AudioIODeviceType,
                                private AudioIODeviceType::Listener
{
public:
    explicit NamedChannelsDeviceType (std::unique_ptr<AudioIODeviceType> wrapped);
    ~NamedChannelsDeviceType() override;

    // The sound server's channels (SoundServerChannels), 0 when no server
    // answered: the devices then keep their own counts.
    void setServerChannels (int outputs, int inputs);
    int getServerChannels (bool forInput) const;

    // The channel names a device offers: `deviceNames` cut to the server's
    // count for a device of the server, renamed in the interface language.
    static StringArray nameChannels (const StringArray& deviceNames, bool isServerDevice, int serverChannels);

    void scanForDevices() override;
    StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    AudioIODevice* createDevice (const String& outputDeviceName, const String& inputDeviceName) override;

private:
    void audioDeviceListChanged() override;

    std::unique_ptr<AudioIODeviceType> wrapped;
    std::atomic<int> serverOutputs { 0 }, serverInputs { 0 };
};
