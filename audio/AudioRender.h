#pragma once

#include "base/JuceHeader.h"

class EffectAudioSource;

// Renders a list of sentence readers into one Ogg Vorbis file: each sentence
// repeated as asked, each play followed by a silence proportional to the
// sentence's length, at the learner's volume, resampled to the target rate
// and mixed to the target channel count.
//
// Used once: addSentence for each sentence, setGain, then render. The work
// itself is writeOutput, a plain function; render runs it on a thread behind
// the modal progress window "Audio Rendering..." (or on the calling thread
// when asked to show no window, as vxtool does).
class AudioRender
{
public:
    AudioRender();
    ~AudioRender();

    // Takes ownership of the reader. Appends `times` plays of it, each
    // followed by a silence of gapFactor times its length when gapFactor > 0.
    // Each reader keeps its own sample rate.
    void addSentence (AudioFormatReader* reader, int times, const double& gapFactor);

    // The volume of every sentence (1.0 = 100 %); silences have none.
    void setGain (float gain);

    // Replaces `file` with the rendered audio through SafeFileWriter: the old
    // file stays until the new one is whole. Shows "Can't render! This file
    // may be using now." and returns false when the target is a folder;
    // returns false without output when the file can't be created or written
    // (a full disk too; the partial file is deleted).
    bool render (const File& file, const double& sampleRate, int channels, int qualityIndex,
                 bool showProgressWindow = true);

    // The work of render: writes every
    // source to the file set by render. `progress` gets 0..1, `shouldStop`
    // ends the work early (without output). True when the file was written.
    bool writeOutput (const std::function<void (double)>& progress,
                      const std::function<bool()>& shouldStop);

    // Called with every block as it goes to the file, in order, on the
    // thread that renders (the samples the file's encoder is given, so that
    // a waveform can be built without reading the file back).
    using BlockObserver = std::function<void (const AudioBuffer<float>& block, int numSamples)>;
    void setBlockObserver (BlockObserver observer) { blockObserver = std::move (observer); }

    int getNumSources() const noexcept { return (int) sources.size(); }
    // The number of samples per channel that the file will hold at `targetRate`.
    int64 getOutputLength (double targetRate) const;

private:
    struct Item
    {
        std::unique_ptr<PositionableAudioSource> source;
        EffectAudioSource* effect = nullptr; // null for a silence
        double sampleRate = 0;
    };

    class ProgressWindow;

    OwnedArray<AudioFormatReader> readers;
    std::vector<Item> sources;
    float gain = 1.0f;
    File outputFile;
    double targetSampleRate = 44100.0;
    int numChannels = 2;
    int qualityIndex = 7;
    BlockObserver blockObserver;

    static int64 outputLengthOf (const Item& item, double targetRate);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRender)
};
