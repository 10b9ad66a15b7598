// Rendering speed: 10 minutes of mono speech rendered by AudioRender to
// Ogg Vorbis at quality 6 (as "Archive the course" does, sentence by
// sentence), beside `oggenc -q 6` encoding the same PCM.
// Usage: bench_render [MINUTES]   (needs espeak-ng, sox and oggenc)
#include "app/JuceHeader.h"
#include "audio/AudioRender.h"
#include "bench/BenchSupport.h"

#include <iostream>

namespace
{
    double secondsOf (const std::function<bool()>& work, bool& ok)
    {
        const auto start = Time::getHighResolutionTicks();
        ok = work();
        return Time::highResolutionTicksToSeconds (Time::getHighResolutionTicks() - start);
    }
}

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;
    const double minutes = argc > 1 ? String (argv[1]).getDoubleValue() : 10.0;

    ScratchFolder folder;
    auto speech = folder.getChildFile ("speech.wav");
    auto out = folder.getChildFile ("render.ogg");
    auto reference = folder.getChildFile ("oggenc.ogg");

    const String text = "The learner opens a recording and listens to it sentence by sentence. "
                        "Each sentence is played again and again until every word is clear. "
                        "Then the learner writes down what was heard and checks it against the text. "
                        "Hard sentences are marked, and they come back for review on later days.";
    const auto phrase = folder.getChildFile ("phrase.wav").getFullPathName().quoted();

    if (runShell ("espeak-ng -v en-us -s 150 -w " + phrase + " " + text.quoted()) != 0
         || runShell ("sox " + phrase + " -r 44100 -c 1 -b 16 " + speech.getFullPathName().quoted()
                 + " repeat 200 trim 0 " + String (minutes * 60.0)) != 0)
    {
        std::cerr << "bench_render: espeak-ng and sox are needed to make the speech" << std::endl;
        return 1;
    }

    WavAudioFormat wav;
    std::unique_ptr<AudioFormatReader> course (wav.createReaderFor (speech.createInputStream().release(), true));

    if (course == nullptr)
        return 1;

    const int64 total = course->lengthInSamples;
    const int64 sentence = (int64) (3.5 * course->sampleRate);
    double best = 1e9, bestReference = 1e9;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        bool ok = false;
        const double t = secondsOf ([&]
        {
            AudioRender render;

            for (int64 start = 0; start < total; start += sentence)
                render.addSentence (new AudioSubsectionReader (course.get(), start, jmin (sentence, total - start), false), 1, 0.0);

            render.setGain (1.0f);
            return render.render (out, 44100.0, 1, 6, false);
        }, ok);

        if (! ok)
        {
            std::cerr << "bench_render: rendering failed" << std::endl;
            return 1;
        }

        best = jmin (best, t);

        const double r = secondsOf ([&]
        {
            return runShell ("oggenc -Q -q 6 -o " + reference.getFullPathName().quoted() + " "
                        + speech.getFullPathName().quoted()) == 0;
        }, ok);

        if (! ok)
        {
            std::cerr << "bench_render: oggenc failed" << std::endl;
            return 1;
        }

        bestReference = jmin (bestReference, r);
    }

    std::cout << "render " << minutes << " min mono speech, q6: AudioRender " << String (best, 2) << " s, "
              << "oggenc -q 6 " << String (bestReference, 2) << " s, ratio " << String (best / bestReference, 2)
              << " (file sizes " << out.getSize() / 1024 << " KiB vs " << reference.getSize() / 1024 << " KiB)"
              << std::endl;

    return 0;
}
