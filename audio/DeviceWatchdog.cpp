#include "audio/DeviceWatchdog.h"

bool DeviceWatchdog::Decision::look (bool running, int64 count)
{
    if (! running || count != lastCallbacks)
    {
        lastCallbacks = running ? count : -1;
        stalledLooks = 0;
        return false;
    }

    if (++stalledLooks < looksToStall)
        return false;

    // Reopened: the count starts again from whatever it is then.
    lastCallbacks = -1;
    stalledLooks = 0;
    return true;
}

DeviceWatchdog::DeviceWatchdog (AudioDeviceManager& m) : manager (m)
{
    manager.addAudioCallback (this);
    startTimer (lookIntervalMs);
}

DeviceWatchdog::~DeviceWatchdog()
{
    stopTimer();
    manager.removeAudioCallback (this);
}

void DeviceWatchdog::lookNow()
{
    auto* device = manager.getCurrentAudioDevice();
    const bool running = device != nullptr && device->isOpen() && device->isPlaying();

    if (! decision.look (running, callbacks.load (std::memory_order_relaxed)))
        return;

    ++restarts;
    DBG ("The sound device stopped calling back: reopening it");
    // Closing keeps the setup and the callbacks; they hear the device stop
    // and start again.
    reopening = true;
    manager.closeAudioDevice();
    manager.restartLastAudioDevice();
    reopening = false;
}

void DeviceWatchdog::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputChannelData,
                                                       int numOutputChannels, int numSamples,
                                                       const AudioIODeviceCallbackContext&)
{
    callbacks.fetch_add (1, std::memory_order_relaxed);

    for (int i = 0; i < numOutputChannels; ++i)
        if (outputChannelData[i] != nullptr)
            FloatVectorOperations::clear (outputChannelData[i], numSamples);
}
