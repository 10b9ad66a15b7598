// Benchmark of the automatic split's analysis over a whole recording, in its
// own process (bench/autosplit.sh runs it beside a plain decode and ffmpeg):
//   bench_autosplit analyse FILE    the analysis with the default settings
// Prints "seconds=S cut_points=N peak_rss_kb=K".
//   bench_autosplit cuts FILE auto|voice|DB [PAUSE_S]
// The cut points of one mode (a number: fixed level), one a line, after a
// line "floor=F threshold=T mode=M" (bench/split-quality.sh).
//   bench_autosplit frames FILE
// Every 10 ms frame: its time, level (dB) and voice score, for looking into
// a recording the split gets wrong.
#include "base/Globals.h"
#include "base/JuceHeader.h"
#include "audio/VxAudioFormats.h"
#include "course/AutoSplitParser.h"
#include "course/FrameMeter.h"
#include "course/VoiceMeter.h"

#include <iostream>
#include <sys/resource.h>

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;

    const bool cuts = argc >= 4 && argc <= 5 && String (argv[1]) == "cuts";
    const bool frames = argc == 3 && String (argv[1]) == "frames";

    if (! cuts && ! frames && (argc != 3 || String (argv[1]) != "analyse"))
    {
        std::cerr << "usage: bench_autosplit analyse FILE | cuts FILE auto|voice|DB [PAUSE_S]" << std::endl;
        return 2;
    }

    AudioFormatManager formats;
    registerVxAudioFormats (formats);
    std::unique_ptr<AudioFormatReader> reader (
        createOnePassReader (formats, File::getCurrentWorkingDirectory().getChildFile (String::fromUTF8 (argv[2]))));

    if (reader == nullptr)
        return 1;

    if (frames)
    {
        const int hop = roundToInt (reader->sampleRate * 0.01);
        FrameMeter levels ((int) reader->numChannels, hop);
        VoiceMeter voice (reader->sampleRate, hop);
        AudioBuffer<float> buffer ((int) reader->numChannels, 65536);

        for (int64 pos = 0; pos < reader->lengthInSamples; pos += 65536)
        {
            const auto n = (int) jmin ((int64) 65536, reader->lengthInSamples - pos);
            reader->read (&buffer, 0, n, pos, true, true);
            levels.push (buffer, n);
            voice.push (buffer, n);
        }

        levels.finish();
        voice.finish();

        for (size_t i = 0; i < levels.getMeanSquares().size(); ++i)
            std::cout << String ((double) i * 0.01, 2) << " " << String (FrameMeter::toDecibels (levels.getMeanSquares()[i]), 1)
                      << " " << String (i < voice.getScores().size() ? voice.getScores()[i] : 0.0f, 2) << "\n";

        return 0;
    }

    if (cuts)
    {
        AutoSplitParser::Settings settings;
        const String mode (argv[3]);
        settings.mode = mode == "auto" ? AutoSplitParser::Mode::automatic
                      : mode == "voice" ? AutoSplitParser::Mode::voice
                                        : AutoSplitParser::Mode::fixedLevel;
        settings.intervalMinLevel = mode.getFloatValue();

        if (argc == 5)
            settings.intervalMinLength = String (argv[4]).getDoubleValue();

        const auto a = AutoSplitParser::analyse (*reader, 0, settings);
        std::cout << "floor=" << a.noiseFloor << " threshold=" << a.threshold << " mode=" << (int) a.mode << std::endl;

        for (auto p : a.cutPoints)
            std::cout << p << std::endl;

        return 0;
    }

    const auto started = Time::getMillisecondCounterHiRes();
    const auto points = AutoSplitParser::findCutPoints (*reader, 0, {});
    const auto seconds = (Time::getMillisecondCounterHiRes() - started) / 1000.0;

    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    std::cout << "seconds=" << String (seconds, 3) << " cut_points=" << points.size()
              << " peak_rss_kb=" << usage.ru_maxrss << std::endl;
    return 0;
}
