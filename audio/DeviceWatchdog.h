#pragma once

#include "base/JuceHeader.h"

#include <atomic>

// Reopens the sound device when it stops calling back while it says it is
// playing. ALSA's device thread ends for good when it can't recover from an
// overrun (the sound server's plug-in, on a machine too busy to keep up),
// and the device stays open and "playing" in silence: a take stops growing,
// a sentence never ends. Counts the device's callbacks on the audio thread
// (one atomic increment) and looks at the count from the message thread.
class DeviceWatchdog : private AudioIODeviceCallback,
                       private Timer
{
public:
    // The period of the look, and how many looks without a callback make a
    // device stalled (two seconds: no device waits that long between blocks).
    static constexpr int lookIntervalMs = 250;
    static constexpr int looksToStall = 8;

    explicit DeviceWatchdog (AudioDeviceManager&);
    ~DeviceWatchdog() override;

    // What the watchdog decides at each look, given whether a device is
    // running (open and playing) and its callback count: true when the
    // device is to be reopened now.
    struct Decision
    {
        bool look (bool running, int64 callbacks);

    private:
        int64 lastCallbacks = -1;
        int stalledLooks = 0;
    };

    // Looks once now (the timer does so every lookIntervalMs).
    void lookNow();
    int getNumRestarts() const noexcept { return restarts; }

    // True while a watchdog reopens a stalled device (on the message thread):
    // a callback told that the device stops can tell this stop from a
    // device the learner chose.
    static bool isReopeningAStalledDevice() noexcept { return reopening.load(); }

private:
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (AudioIODevice*) override {}
    void audioDeviceStopped() override {}
    void timerCallback() override { lookNow(); }

    AudioDeviceManager& manager;
    std::atomic<int64> callbacks { 0 };
    Decision decision;
    int restarts = 0;
    static inline std::atomic<bool> reopening { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceWatchdog)
};
