// Rendering speed: 10 minutes of mono speech rendered by AudioRender to
// Ogg Vorbis at quality 6 (as "Archive the course" does, sentence by
// sentence), beside `oggenc -q 6` encoding the same PCM.
// Usage: bench_render [MINUTES]   (needs espeak-ng, sox and oggenc)
#include "base/JuceHeader.h"
#include "audio/AudioRender.h"
#include "bench/BenchSupport.h"

#include <iostream>

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;
    const double minutes = argc > 1 ? String (argv[1]).getDoubleValue() : 10.0;

    ScratchFolder folder;
    auto speech = folder.getChildFile ("speech.wav");
    auto out = folder.getChildFile ("render.ogg");
    auto reference = folder.getChildFile ("oggenc.ogg");

    if (! makeSpeechFile (speech, minutes))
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
    double best = 1e9, bestReference = 0.0;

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

    }

    bestReference = bestOggencSeconds (speech, reference, 2);

    if (bestReference <= 0.0)
    {
        std::cerr << "bench_render: oggenc failed" << std::endl;
        return 1;
    }

    std::cout << "render " << minutes << " min mono speech, q6: AudioRender " << String (best, 2) << " s, "
              << "oggenc -q 6 " << String (bestReference, 2) << " s, ratio " << String (best / bestReference, 2)
              << " (file sizes " << out.getSize() / 1024 << " KiB vs " << reference.getSize() / 1024 << " KiB)"
              << std::endl;

    return 0;
}
