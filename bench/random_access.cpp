// Opens an audio file with the program's formats, then measures seeking to
// random positions and reading 512 samples (as the sentence player does on
// the audio thread), and the time to decode the whole file. Each read is
// timed by the wall clock and by the thread's CPU clock (which a busy
// machine does not stretch).
// Usage: bench_random_access FILE [READS] [--juce] [--no-decode]
// --juce measures JUCE's own basic formats instead (its MP3 reader for .mp3);
// --no-decode leaves out the full decode.
#include "base/JuceHeader.h"
#include "audio/FFmpegAudioFormat.h"
#include "audio/VxAudioFormats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    double threadCpuMilliseconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    void printPercentiles (const char* what, std::vector<double> times, int reads)
    {
        std::sort (times.begin(), times.end());
        std::printf ("%s: median %.3f ms, p90 %.3f ms, p99 %.3f ms, max %.3f ms (%d reads)\n", what,
                     times[times.size() / 2], times[times.size() * 9 / 10], times[times.size() * 99 / 100],
                     times.back(), reads);
    }
}

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: bench_random_access FILE [READS] [--juce] [--no-decode]\n");
        return 2;
    }

    ScopedJuceInitialiser_GUI juce;
    const File file (File::getCurrentWorkingDirectory().getChildFile (String::fromUTF8 (argv[1])));
    const int reads = argc > 2 ? jmax (10, atoi (argv[2])) : 2000;
    StringArray flags;

    for (int i = 3; i < argc; ++i)
        flags.add (argv[i]);

    const bool juceFormats = flags.contains ("--juce");

    AudioFormatManager formats;

    if (juceFormats)
        formats.registerBasicFormats();
    else
        registerVxAudioFormats (formats);

    auto start = Clock::now();
    auto cpuStart = threadCpuMilliseconds();
    std::unique_ptr<AudioFormatReader> reader (formats.createReaderFor (file));
    const double openMs = millisecondsSince (start);
    const double openCpuMs = threadCpuMilliseconds() - cpuStart;

    if (reader == nullptr)
    {
        std::fprintf (stderr, "can't read %s\n", argv[1]);
        return 1;
    }

    String codec = reader->getFormatName();

    if (auto* media = dynamic_cast<FFmpegAudioReader*> (reader.get()))
        codec << " (" << media->getCodecName() << " in " << media->getContainerName()
              << (media->wasFullyDecodedAtOpening() ? ", decoded once at opening" : "") << ")";

    const auto length = reader->lengthInSamples;
    std::printf ("file: %s\nreader: %s\nlength: %lld samples, %.1f min\nopen: %.1f ms\nopen cpu: %.1f ms\n",
                 file.getFullPathName().toRawUTF8(), codec.toRawUTF8(), (long long) length,
                 (double) length / reader->sampleRate / 60.0, openMs, openCpuMs);

    AudioBuffer<float> block ((int) reader->numChannels, 512);
    Random random (42);
    std::vector<double> times, cpuTimes;

    for (int i = 0; i < reads; ++i)
    {
        const auto position = (int64) (random.nextDouble() * (double) jmax ((int64) 1, length - 512));
        start = Clock::now();
        cpuStart = threadCpuMilliseconds();
        reader->read (&block, 0, 512, position, true, true);
        cpuTimes.push_back (threadCpuMilliseconds() - cpuStart);
        times.push_back (millisecondsSince (start));
    }

    printPercentiles ("random seek + read 512", times, reads);
    printPercentiles ("random seek + read 512, cpu", cpuTimes, reads);

    if (flags.contains ("--no-decode"))
        return 0;

    AudioBuffer<float> big ((int) reader->numChannels, 65536);
    start = Clock::now();

    for (int64 position = 0; position < length; position += big.getNumSamples())
        reader->read (&big, 0, (int) jmin ((int64) big.getNumSamples(), length - position), position, true, true);

    std::printf ("full decode: %.3f s\n", millisecondsSince (start) / 1000.0);
    return 0;
}
