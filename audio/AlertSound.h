#pragma once

#include "base/JuceHeader.h"

#include <atomic>

// The program's own alert: a short falling two-note sound, played through
// the program's audio device beside the players (a wrong answer, a click
// that a modal editor refuses). The clip is made whenever the device
// starts, never on the audio thread; play() only sets two atomics.
class AlertSound : public AudioIODeviceCallback
{
public:
    // Plays through the device manager for its whole life.
    explicit AlertSound (AudioDeviceManager& manager);
    ~AlertSound() override;

    // Starts the clip from its beginning at this gain (the mixer's volume).
    void play (float gain);

    bool isPlaying() const noexcept { return position.load() >= 0; }

    // The clip at a sample rate: two notes of 0.1 s each, 880 Hz then
    // 587 Hz, with soft edges; a peak of 0.4.
    static AudioBuffer<float> makeClip (double sampleRate);

    // Makes the clip for a device that starts at this rate (also what the
    // tests call instead of a device).
    void prepare (double sampleRate);

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (AudioIODevice*) override;
    void audioDeviceStopped() override;

private:
    AudioDeviceManager* manager;
    AudioBuffer<float> clip;
    // The next sample of the clip to play; -1 when idle.
    std::atomic<int> position { -1 };
    std::atomic<float> gain { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertSound)
};
