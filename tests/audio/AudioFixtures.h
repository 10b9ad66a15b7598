#pragma once

#include "base/JuceHeader.h"
#include "audio/MixerAndLoopPanel.h"
#include <atomic>

#include <functional>

// Small audio fixtures made at run time, and decoding of what was written.
namespace fixtures
{
    // Writes a 16-bit WAV file; `sample (channel, index)` gives each sample.
    bool writeWav (const File& file, int numChannels, double sampleRate, int64 numSamples,
                   const std::function<float (int, int64)>& sample);

    // A sine of `amplitude` and `frequency` Hz.
    inline std::function<float (int, int64)> sine (double frequency, float amplitude, double sampleRate = 44100.0)
    {
        return [=] (int, int64 i)
        {
            return amplitude * (float) std::sin (MathConstants<double>::twoPi * frequency * (double) i / sampleRate);
        };
    }

    // A recording of two sentences: sentence 1 (0.5 s of 440 Hz at amplitude
    // 0.5), a pause of 0.2 s, sentence 2 (0.3 s of 1000 Hz at amplitude 0.2).
    struct TwoSentences
    {
        static constexpr double rate = 44100.0;
        static constexpr int64 s1Length = 22050, s2Length = 13230, gapLength = 8820;
        static constexpr int64 s2Start = s1Length + gapLength;

        static bool write (const File& file, int numChannels);

        // Labels a 10 ms window by its RMS: 0 silence, 1 sentence 1, 2 sentence 2.
        static int classify (float windowRms);
    };

    // A reader over the file, made with a WAV format of its own.
    std::unique_ptr<AudioFormatReader> openWav (const File& file);

    // Decodes the whole file with the basic formats.
    AudioBuffer<float> decode (const File& file, double* sampleRate = nullptr);

    // RMS of one channel over [start, start + length).
    float rms (const AudioBuffer<float>& b, int channel, int start, int length);

    // Consecutive runs of 10 ms windows classified by `classify` (RMS of the
    // window on channel 0 -> a label); returns (label, number of samples).
    std::vector<std::pair<int, int>> segmentByLevel (const AudioBuffer<float>& b, double sampleRate,
                                                     const std::function<int (float)>& classify);
}

namespace fixtures
{
    // Records what the private sound server's null sink plays (its monitor),
    // as 32-bit float stereo at 44100 Hz, from start() until stop().
    class SinkRecorder
    {
    public:
        SinkRecorder();
        ~SinkRecorder();

        bool start();
        AudioBuffer<float> stop();

        // Stops once what the player sent has come through: the sound
        // server may play a loaded machine's last blocks late, so it waits
        // (running the message loop) until the recorded energy has not grown
        // for a second, at most `timeoutMs`.
        AudioBuffer<float> stopWhenQuiet (int timeoutMs = 30000);

    private:
        AudioBuffer<float> read() const;

        TemporaryFile raw { ".raw" }, pidFile { ".pid" };
        ChildProcess process;
        int pid = 0;
    };

    // The span of samples of channel 0 whose magnitude exceeds `threshold`:
    // first and one past the last; (0, 0) when none.
    std::pair<int, int> activeSpan (const AudioBuffer<float>& b, float threshold);
}

namespace fixtures
{
    // The frequency (searched from `low` to `high` Hz in steps of `step`) at
    // which channel 0 of [start, start + length) has the most energy.
    double peakFrequency (const AudioBuffer<float>& b, int start, int length, double sampleRate,
                          double low = 50.0, double high = 2000.0, double step = 0.5);
}

namespace fixtures
{
    // The samples of channel 0 in [start, end) less the runs of exact silence
    // of 10 ms or more in it: what a starved sound server's gaps leave of
    // something played.
    int samplesLessGaps (const AudioBuffer<float>& b, int start, int end);
}

namespace fixtures
{
    // Opens the device again with the first `count` input channels; the
    // device manager's error text (empty on success).
    String setInputChannels (AudioDeviceManager& manager, int count);
}

namespace fixtures
{
    // Captures what the mixer panel sends to the device (the samples the
    // program made, whatever a loaded machine's sound server then drops),
    // stereo, from construction until stop(), at most `maxSeconds`.
    class OutputCapture : private MixerAndLoopPanel::OutputTap
    {
    public:
        // `blockFlag`, when given, is asked on the audio thread after each
        // block (say, whether the player's transport still plays).
        explicit OutputCapture (MixerAndLoopPanel& panel, double maxSeconds = 120.0,
                                std::function<bool()> blockFlag = {});
        ~OutputCapture() override;

        // Ends the capture and gives what was captured.
        AudioBuffer<float> stop();

        // Runs the message loop for `blocks` more device blocks (the end of
        // what a player sent), then stops.
        AudioBuffer<float> stopAfter (int blocks = 8);

        int getNumCaptured() const noexcept { return captured.load(); }
        int getNumBlocks() const noexcept { return blocksSeen.load(); }

        // The runs of captured samples whose blocks had the flag set:
        // (first sample, one past the last).
        std::vector<std::pair<int, int>> getFlaggedRuns() const;

    private:
        void outputBlock (const float* const* channels, int numChannels, int numSamples) override;

        MixerAndLoopPanel& panel;
        AudioBuffer<float> buffer;
        std::function<bool()> flag;
        std::vector<std::pair<int, bool>> flags; // block start, flag; preallocated
        std::atomic<int> numFlags { 0 };
        std::atomic<int> captured { 0 }, blocksSeen { 0 };
        bool attached = true;
    };
}
