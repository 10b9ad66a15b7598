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
        // As the sentence player does: starts are made ready where the
        // position is set (outside the timed callbacks).
        source.setPrimingReader ([&audio] (float* const* dest, int numChannels, int64 start, int numSamples)
        {
            for (int c = 0; c < numChannels; ++c)
                FloatVectorOperations::copy (dest[c], audio.getReadPointer (jmin (c, audio.getNumChannels() - 1), (int) start),
                                             jmin (numSamples, audio.getNumSamples() - (int) start));
            return true;
        });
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

        // Seeks: a hundred new positions, each played for twenty callbacks;
        // then speed changes from 1.0 to the speed in the middle of a play.
        auto timedBlock = [&]
        {
            AudioSourceChannelInfo info (&out, 0, blockSize);
            const double cpuStart = threadCpuSeconds();
            source.getNextAudioBlock (info);
            return (threadCpuSeconds() - cpuStart) / periodSeconds;
        };

        Random random (1);
        double seekMax = 0.0, switchMax = 0.0;
        const int primedBefore = source.getNumPrimedStarts();

        for (int seek = 0; seek < 100; ++seek)
        {
            source.setNextReadPosition (random.nextInt64() % jmax ((int64) 1, source.getTotalLength() - (int64) rate));

            for (int i = 0; i < 20; ++i)
                seekMax = std::max (seekMax, timedBlock());
        }

        const int primedSeeks = source.getNumPrimedStarts() - primedBefore;

        for (int change = 0; change < 20; ++change)
        {
            source.setSpeed (1.0);
            source.setNextReadPosition (random.nextInt64() % jmax ((int64) 1, source.getTotalLength() - (int64) rate));

            for (int i = 0; i < 10; ++i)
                timedBlock();

            source.setSpeed (speed);

            for (int i = 0; i < 20; ++i)
                switchMax = std::max (switchMax, timedBlock());
        }

        const double played = (double) shares.size() * periodSeconds;
        // The five costliest callbacks: which ones they were and their shares.
        std::vector<size_t> order (shares.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::partial_sort (order.begin(), order.begin() + (long) std::min<size_t> (5, order.size()), order.end(),
                           [&] (size_t a, size_t b) { return shares[a] > shares[b]; });
        String worst;
        for (size_t i = 0; i < std::min<size_t> (5, order.size()); ++i)
            worst << (i > 0 ? "," : "") << (int) order[i] << ":" << String (shares[order[i]], 3);

        std::printf ("speed=%.2f engine=%s callbacks=%zu mean_share=%.4f p99_share=%.4f max_share=%.4f max_wall_share=%.4f rtf=%.1f worst=%s seek_max_share=%.4f primed_seeks=%d switch_max_share=%.4f\n",
                     speed, argv[2], shares.size(), sum / (double) shares.size(),
                     sorted[(size_t) ((double) (sorted.size() - 1) * 0.99)], sorted.back(), maxWall, played / total,
                     worst.toRawUTF8(), seekMax, primedSeeks, switchMax);
    }

    return 0;
}
