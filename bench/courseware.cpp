// Courseware generation speed: a course of MINUTES (default 60) of mono
// speech in 3.5-second sentences made into a package as "Generate
// courseware" does it (every sentence rendered once to Ogg Vorbis q6, the
// waveform of the rendered samples, the rewritten course XML, the stored
// zip), beside `oggenc -q 6` encoding the same PCM, and beside the same
// generation that decodes the rendered file again for its waveform. CPU time
// (all threads; oggenc's as a child) and wall time, best of two runs each,
// interleaved; `cpu_ratio=` is generation / oggenc.
// Usage: bench_courseware [MINUTES]   (needs espeak-ng, sox and oggenc)
#include "base/JuceHeader.h"
#include "base/Globals.h"
#include "audio/AudioRender.h"
#include "audio/VxAudioFormats.h"
#include "bench/BenchSupport.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseImporter.h"
#include "course/WaveformBuilder.h"
#include "workflow/Courseware.h"

#include <sys/resource.h>

#include <iostream>

using namespace CourseIds;

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;
    const double minutes = argc > 1 ? String (argv[1]).getDoubleValue() : 60.0;

    AudioFormatManager formats;
    registerVxAudioFormats (formats);
    formatManager = &formats;

    ScratchFolder folder;
    const auto speech = folder.getChildFile ("speech.wav");
    const auto work = folder.getChildFile ("work");
    const auto package = folder.getChildFile ("lesson.vxc");
    const auto reference = folder.getChildFile ("oggenc.ogg");

    if (! makeSpeechFile (speech, minutes))
    {
        std::cerr << "bench_courseware: espeak-ng and sox are needed to make the speech" << std::endl;
        return 1;
    }

    std::unique_ptr<AudioFormatReader> course (formats.createReaderFor (speech));

    if (course == nullptr)
        return 1;

    // The course: one sentence every 3.5 seconds, each with its texts.
    const int64 total = course->lengthInSamples;
    const int64 sentence = (int64) (3.5 * course->sampleRate);
    ValueTree tree (COURSE);
    tree.setProperty (CourseName, "Lesson", nullptr);

    for (int64 start = 0; start < total; start += sentence)
    {
        ValueTree s (SENTENCE);
        s.setProperty (StartSamples, start, nullptr);
        s.setProperty (EndSamples, jmin (total, start + sentence) - 1, nullptr);
        s.setProperty (EnglishText, "The learner opens a recording.", nullptr);
        tree.appendChild (s, nullptr);
    }

    // One generation: the audio rendered, its waveform (from the rendered
    // samples as they are made, or, as before, by decoding the file again),
    // the course XML and the package.
    auto generate = [&] (bool waveformWhileRendering)
    {
        work.deleteRecursively();
        work.createDirectory();
        const auto audio = work.getChildFile ("Lesson.ogg");

        AudioRender render;

        for (auto s : tree)
        {
            const int64 start = (int64) s[StartSamples], end = (int64) s[EndSamples];
            render.addSentence (new AudioSubsectionReader (course.get(), start, end - start + 1, false), 1, 0.0);
        }

        render.setGain (1.0f);

        if (waveformWhileRendering)
        {
            WaveformBuilder waveform (1, 44100.0, render.getOutputLength (44100.0));
            render.setBlockObserver ([&waveform] (const AudioBuffer<float>& block, int n) { waveform.add (block, n); });

            if (! render.render (audio, 44100.0, 1, 6, false) || ! waveform.writeTo (work.getChildFile ("Lesson.smg")))
                return false;
        }
        else
        {
            if (! render.render (audio, 44100.0, 1, 6, false))
                return false;

            CourseImporter waveform (audio, "Lesson", work);

            if (waveform.run (false) != CourseImporter::Result::ok)
                return false;
        }

        auto xml = Courseware::makePackageCourse (tree, course->sampleRate, 44100.0);
        return xml != nullptr && CourseFiles::writeCourseXml (*xml, work.getChildFile ("Lesson.xml"))
               && Courseware::writePackage (work, "Lesson", package);
    };

    // CPU seconds of this process (all its threads) and of its finished
    // children, and the wall time, of one piece of work.
    struct Cost { double wall = 1e9, cpu = 1e9; };

    auto processCpu = [] (int who)
    {
        rusage u {};
        getrusage (who, &u);
        return (double) u.ru_utime.tv_sec + (double) u.ru_stime.tv_sec
               + ((double) u.ru_utime.tv_usec + (double) u.ru_stime.tv_usec) * 1.0e-6;
    };

    auto measure = [&] (Cost& best, int who, const std::function<bool()>& job)
    {
        const double cpuStart = processCpu (who);
        bool ok = false;
        const double wall = secondsOf (job, ok);
        best.wall = jmin (best.wall, wall);
        best.cpu = jmin (best.cpu, processCpu (who) - cpuStart);
        return ok;
    };

    Cost now, before, oggenc;

    // Interleaved, best of two each.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (! measure (now, RUSAGE_SELF, [&] { return generate (true); })
             || ! measure (before, RUSAGE_SELF, [&] { return generate (false); }))
        {
            std::cerr << "bench_courseware: generation failed" << std::endl;
            return 1;
        }

        if (! measure (oggenc, RUSAGE_CHILDREN, [&] { return bestOggencSeconds (speech, reference, 1) > 0.0; }))
        {
            std::cerr << "bench_courseware: oggenc failed" << std::endl;
            return 1;
        }
    }

    std::cout << "courseware from " << minutes << " min mono speech (" << tree.getNumChildren() << " sentences), q6 "
              << "(package " << package.getSize() / 1024 << " KiB, oggenc " << reference.getSize() / 1024 << " KiB)\n"
              << "  generation:            cpu " << String (now.cpu, 2) << " s, wall " << String (now.wall, 2) << " s\n"
              << "  waveform decoded again: cpu " << String (before.cpu, 2) << " s, wall " << String (before.wall, 2) << " s\n"
              << "  oggenc -q 6:           cpu " << String (oggenc.cpu, 2) << " s, wall " << String (oggenc.wall, 2) << " s\n"
              << "cpu_ratio=" << String (now.cpu / oggenc.cpu, 3)
              << " cpu_ratio_decoding_again=" << String (before.cpu / oggenc.cpu, 3)
              << " wall_ratio=" << String (now.wall / oggenc.wall, 3) << std::endl;

    formatManager = nullptr;
    return 0;
}
