#include "audio/NamedChannelsDeviceType.h"
#include "audio/SoundServerChannels.h"

namespace
{
    // One device of the wrapped type with the program's channel names.
    class NamedChannelsDevice : public AudioIODevice
    {
    public:
        NamedChannelsDevice (const NamedChannelsDeviceType& t, std::unique_ptr<AudioIODevice> d,
                             const String& outName, const String& inName)
            : AudioIODevice (d->getName(), d->getTypeName()),
              outputName (outName), inputName (inName), type (t), device (std::move (d)),
              outputOfServer (SoundServerChannels::isServerDevice (outName)),
              inputOfServer (SoundServerChannels::isServerDevice (inName))
        {
        }

        StringArray getOutputChannelNames() override
        {
            return NamedChannelsDeviceType::nameChannels (device->getOutputChannelNames(), outputOfServer, type.getServerChannels (false));
        }

        StringArray getInputChannelNames() override
        {
            return NamedChannelsDeviceType::nameChannels (device->getInputChannelNames(), inputOfServer, type.getServerChannels (true));
        }

        Array<double> getAvailableSampleRates() override { return device->getAvailableSampleRates(); }
        Array<int> getAvailableBufferSizes() override    { return device->getAvailableBufferSizes(); }
        int getDefaultBufferSize() override              { return device->getDefaultBufferSize(); }

        String open (const BigInteger& inputs, const BigInteger& outputs, double rate, int bufferSize) override
        {
            return device->open (inputs, outputs, rate, bufferSize);
        }

        void close() override                            { device->close(); }
        bool isOpen() override                           { return device->isOpen(); }
        void start (AudioIODeviceCallback* callback) override { device->start (callback); }
        void stop() override                             { device->stop(); }
        bool isPlaying() override                        { return device->isPlaying(); }
        String getLastError() override                   { return device->getLastError(); }
        int getCurrentBufferSizeSamples() override       { return device->getCurrentBufferSizeSamples(); }
        double getCurrentSampleRate() override           { return device->getCurrentSampleRate(); }
        int getCurrentBitDepth() override                { return device->getCurrentBitDepth(); }
        BigInteger getActiveOutputChannels() const override { return device->getActiveOutputChannels(); }
        BigInteger getActiveInputChannels() const override  { return device->getActiveInputChannels(); }
        int getOutputLatencyInSamples() override         { return device->getOutputLatencyInSamples(); }
        int getInputLatencyInSamples() override          { return device->getInputLatencyInSamples(); }
        bool hasControlPanel() const override            { return device->hasControlPanel(); }
        bool showControlPanel() override                 { return device->showControlPanel(); }
        bool setAudioPreprocessingEnabled (bool on) override { return device->setAudioPreprocessingEnabled (on); }
        int getXRunCount() const noexcept override       { return device->getXRunCount(); }

        const String outputName, inputName;

    private:
        const NamedChannelsDeviceType& type;
        std::unique_ptr<AudioIODevice> device;
        const bool outputOfServer, inputOfServer;
    };
}

NamedChannelsDeviceType::NamedChannelsDeviceType (std::unique_ptr<AudioIODeviceType> w)
    : AudioIODeviceType (w->getTypeName()), wrapped (std::move (w))
{
    wrapped->addListener (this);
}

void NamedChannelsDeviceType::setServerChannels (int outputs, int inputs)
{
    serverOutputs = jmax (0, outputs);
    serverInputs = jmax (0, inputs);
}

int NamedChannelsDeviceType::getServerChannels (bool forInput) const
{
    return forInput ? serverInputs.load() : serverOutputs.load();
}

NamedChannelsDeviceType::~NamedChannelsDeviceType() { wrapped->removeListener (this); }

StringArray NamedChannelsDeviceType::nameChannels (const StringArray& deviceNames, bool isServerDevice, int serverChannels)
{
    auto count = deviceNames.size();

    // The server mixes whatever it plays into its own channels; a stereo
    // pair always works.
    if (isServerDevice && serverChannels > 0)
        count = jmin (count, jmax (2, serverChannels));

    StringArray names;
    for (int i = 0; i < count; ++i)
        names.add (TRANS ("Channel %1").replace ("%1", String (i + 1)));
    return names;
}

void NamedChannelsDeviceType::scanForDevices()                              { wrapped->scanForDevices(); }
StringArray NamedChannelsDeviceType::getDeviceNames (bool wantInputs) const { return wrapped->getDeviceNames (wantInputs); }
int NamedChannelsDeviceType::getDefaultDeviceIndex (bool forInput) const    { return wrapped->getDefaultDeviceIndex (forInput); }
bool NamedChannelsDeviceType::hasSeparateInputsAndOutputs() const           { return wrapped->hasSeparateInputsAndOutputs(); }

int NamedChannelsDeviceType::getIndexOfDevice (AudioIODevice* device, bool asInput) const
{
    // The wrapped type knows only its own devices: found by the names they
    // were made from.
    if (auto* named = dynamic_cast<NamedChannelsDevice*> (device))
        return wrapped->getDeviceNames (asInput).indexOf (asInput ? named->inputName : named->outputName);

    return -1;
}

AudioIODevice* NamedChannelsDeviceType::createDevice (const String& outputName, const String& inputName)
{
    std::unique_ptr<AudioIODevice> device (wrapped->createDevice (outputName, inputName));

    if (device == nullptr)
        return nullptr;

    return new NamedChannelsDevice (*this, std::move (device), outputName, inputName);
}

void NamedChannelsDeviceType::audioDeviceListChanged() { callDeviceChangeListeners(); }
