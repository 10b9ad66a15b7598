#include "audio/AlertSound.h"

#include <cmath>

AlertSound::AlertSound (AudioDeviceManager& m) : manager (&m)
{
    prepare (44100.0);
    manager->addAudioCallback (this);
}

AlertSound::~AlertSound()
{
    manager->removeAudioCallback (this);
}

AudioBuffer<float> AlertSound::makeClip (double sampleRate)
{
    const double noteSeconds = 0.1;
    const int noteLength = jmax (1, (int) std::lround (sampleRate * noteSeconds));
    const int fade = jmax (1, noteLength / 8);
    AudioBuffer<float> b (1, noteLength * 2);

    for (int note = 0; note < 2; ++note)
    {
        const double frequency = note == 0 ? 880.0 : 587.33;
        auto* out = b.getWritePointer (0, note * noteLength);

        for (int i = 0; i < noteLength; ++i)
        {
            const float edge = (float) jmin (1.0, jmin (i, noteLength - 1 - i) / (double) fade);
            out[i] = 0.4f * edge * (float) std::sin (MathConstants<double>::twoPi * frequency * i / sampleRate);
        }
    }

    return b;
}

void AlertSound::prepare (double sampleRate)
{
    position.store (-1);
    clip = makeClip (sampleRate > 0.0 ? sampleRate : 44100.0);
}

void AlertSound::play (float newGain)
{
    gain.store (jlimit (0.0f, 6.0f, newGain));
    position.store (0);
}

void AlertSound::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                   int numSamples, const AudioIODeviceCallbackContext&)
{
    for (int ch = 0; ch < numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            FloatVectorOperations::clear (outputs[ch], numSamples);

    int start = position.load();

    if (start < 0)
        return;

    const int length = clip.getNumSamples();
    const int n = jlimit (0, numSamples, length - start);
    const float g = gain.load();

    for (int ch = 0; ch < numOutputs; ++ch)
        if (outputs[ch] != nullptr && n > 0)
            FloatVectorOperations::copyWithMultiply (outputs[ch], clip.getReadPointer (0, start), g, n);

    // A play() meanwhile starts the clip again at the next block.
    const int next = start + n >= length ? -1 : start + n;
    position.compare_exchange_strong (start, next);
}

void AlertSound::audioDeviceAboutToStart (AudioIODevice* device)
{
    prepare (device != nullptr ? device->getCurrentSampleRate() : 44100.0);
}

void AlertSound::audioDeviceStopped()
{
    position.store (-1);
}
