// Benchmark of the automatic split's analysis over a whole recording, in its
// own process (bench/autosplit.sh runs it beside a plain decode and ffmpeg):
//   bench_autosplit analyse FILE    the analysis with the default settings
// Prints "seconds=S cut_points=N peak_rss_kb=K".
#include "base/Globals.h"
#include "base/JuceHeader.h"
#include "audio/VxAudioFormats.h"
#include "course/AutoSplitParser.h"

#include <iostream>
#include <sys/resource.h>

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;

    if (argc != 3 || String (argv[1]) != "analyse")
    {
        std::cerr << "usage: bench_autosplit analyse FILE" << std::endl;
        return 2;
    }

    AudioFormatManager formats;
    registerVxAudioFormats (formats);
    std::unique_ptr<AudioFormatReader> reader (
        createOnePassReader (formats, File::getCurrentWorkingDirectory().getChildFile (String::fromUTF8 (argv[2]))));

    if (reader == nullptr)
        return 1;

    const auto started = Time::getMillisecondCounterHiRes();
    const auto points = AutoSplitParser::findCutPoints (*reader, 0, {});
    const auto seconds = (Time::getMillisecondCounterHiRes() - started) / 1000.0;

    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    std::cout << "seconds=" << String (seconds, 3) << " cut_points=" << points.size()
              << " peak_rss_kb=" << usage.ru_maxrss << std::endl;
    return 0;
}
