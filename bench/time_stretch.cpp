// The sentence player's time-stretcher, callback by callback, as the audio
// thread runs it:
//   bench_time_stretch FILE ENGINE SPEED...
// FILE is decoded into memory first (reading costs nothing here); ENGINE is
// "finer" (R3) or "faster" (R2). For each speed the whole file is played
// through the stretcher in callbacks of 512 samples at the file's rate, and
// each callback is timed on the thread's CPU clock (other work on a busy
// machine doesn't count) and on the wall clock. Prints one line per speed:
//   speed=S engine=E callbacks=N mean_share=M p99_share=P max_share=X
//   max_wall_share=W rtf=R
// with the CPU cost of a callback as a share of the buffer's period (512 /
// rate seconds): mean, 99th percentile and maximum, the largest wall-clock
// share, and the real-time factor of the whole run (played duration / CPU
// time). Speed 1 runs the bypass, for comparison.
#include "BenchSupport.h"
#include "audio/TimeStretchAudioSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

static double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

int main (int argc, char** argv)
{
    ScopedJuceInitialiser_GUI juce;

    if (argc < 4)
    {
        std::fprintf (stderr, "usage: bench_time_stretch FILE finer|faster SPEED...\n");
        return 2;
    }

    AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<AudioFormatReader> reader (formats.createReaderFor (File::getCurrentWorkingDirectory().getChildFile (argv[1])));

    if (reader == nullptr)
    {
        std::fprintf (stderr, "cannot read %s\n", argv[1]);
        return 1;
    }

    const int channels = (int) reader->numChannels;
    const double rate = reader->sampleRate;
    AudioBuffer<float> audio (channels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    const auto engine = String (argv[2]) == "faster" ? TimeStretchAudioSource::Engine::faster
                                                      : TimeStretchAudioSource::Engine::finer;
    constexpr int blockSize = 512;
    const double periodSeconds = blockSize / rate;

    for (int a = 3; a < argc; ++a)
    {
        const double speed = String (argv[a]).getDoubleValue();
        TimeStretchAudioSource source (std::make_unique<MemoryAudioSource> (audio, false, false), channels, rate, engine);
        source.setSpeed (speed);
        source.prepareToPlay (blockSize, rate);
        source.setNextReadPosition (0);

        AudioBuffer<float> out (2, blockSize);
        std::vector<double> shares;
        shares.reserve ((size_t) (audio.getNumSamples() / speed / blockSize) + 64);
        double total = 0.0, maxWall = 0.0;

        // (The memory source stops at its end, where the bypass ends.)
        auto playing = [&]
        {
            const auto position = source.getNextReadPosition();
            return source.isStretching() || position == 0 ? position <= source.getTotalLength() + 1
                                                           : position < source.getTotalLength();
        };

        while (playing())
        {
            AudioSourceChannelInfo info (&out, 0, blockSize);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuSeconds();
            source.getNextAudioBlock (info);
            const double seconds = threadCpuSeconds() - cpuStart;
            const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            shares.push_back (seconds / periodSeconds);
            maxWall = std::max (maxWall, wall / periodSeconds);
            total += seconds;
        }

        std::vector<double> sorted (shares);
        std::sort (sorted.begin(), sorted.end());
        double sum = 0.0;
        for (auto s : shares)
            sum += s;

        const double played = (double) shares.size() * periodSeconds;
        std::printf ("speed=%.2f engine=%s callbacks=%zu mean_share=%.4f p99_share=%.4f max_share=%.4f max_wall_share=%.4f rtf=%.1f\n",
                     speed, argv[2], shares.size(), sum / (double) shares.size(),
                     sorted[(size_t) ((double) (sorted.size() - 1) * 0.99)], sorted.back(), maxWall, played / total);
    }

    return 0;
}
