#pragma once

#include "course/WaveformFile.h"

// The waveform file of audio that is being made rather than read: blocks of
// samples are handed over in order as they are produced (by the renderer of
// courseware, for example), their levels taken and compressed in the
// background as they come, and the file written at the end, without
// decoding the finished audio again. The result is what an import of the
// finished audio would write, but for the encoder's own small changes to
// the samples.
class WaveformBuilder
{
public:
    // totalSamples is the length the audio will have.
    WaveformBuilder (int numChannels, double sampleRate, int64 totalSamples,
                     int samplesPerThumbSample = 64);
    ~WaveformBuilder();

    // The next numSamples samples of the audio (the block's first channels
    // are taken; missing ones stay silent).
    void add (const AudioBuffer<float>& block, int numSamples);

    // How many samples have been added.
    int64 getNumAdded() const noexcept { return added; }

    // Writes the waveform file; false when not all samples were added or the
    // file can't be written.
    bool writeTo (const File& file);

private:
    WaveformData data;
    AudioBuffer<float> pending;
    int pendingCount = 0;
    int64 added = 0;
    const int64 total;
    bool finished = false;

    void flushPending();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformBuilder)
};
