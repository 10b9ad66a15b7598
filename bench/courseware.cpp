// Courseware generation speed: a course of MINUTES (default 60) of mono
// speech in 3.5-second sentences made into a package as "Generate
// courseware" does it (every sentence rendered once to Ogg Vorbis q6, the
// waveform of the result, the rewritten course XML, the stored zip), beside
// `oggenc -q 6` encoding the same PCM. Best of two runs each.
// Usage: bench_courseware [MINUTES]   (needs espeak-ng, sox and oggenc)
#include "base/JuceHeader.h"
#include "base/Globals.h"
#include "audio/AudioRender.h"
#include "audio/VxAudioFormats.h"
#include "bench/BenchSupport.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseImporter.h"
#include "workflow/Courseware.h"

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

    double best = 1e9, bestReference = 0.0;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        bool ok = false;
        const double t = secondsOf ([&]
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

            if (! render.render (audio, 44100.0, 1, 6, false))
                return false;

            CourseImporter waveform (audio, "Lesson", work);

            if (waveform.run (false) != CourseImporter::Result::ok)
                return false;

            auto xml = Courseware::makePackageCourse (tree, course->sampleRate, 44100.0);
            return xml != nullptr && CourseFiles::writeCourseXml (*xml, work.getChildFile ("Lesson.xml"))
                   && Courseware::writePackage (work, "Lesson", package);
        }, ok);

        if (! ok)
        {
            std::cerr << "bench_courseware: generation failed" << std::endl;
            return 1;
        }

        best = jmin (best, t);

    }

    bestReference = bestOggencSeconds (speech, reference, 2);

    if (bestReference <= 0.0)
    {
        std::cerr << "bench_courseware: oggenc failed" << std::endl;
        return 1;
    }

    std::cout << "courseware from " << minutes << " min mono speech (" << tree.getNumChildren() << " sentences), q6: "
              << "generation " << String (best, 2) << " s, oggenc -q 6 " << String (bestReference, 2) << " s, ratio "
              << String (best / bestReference, 2) << " (package " << package.getSize() / 1024 << " KiB, oggenc "
              << reference.getSize() / 1024 << " KiB)" << std::endl;

    formatManager = nullptr;
    return 0;
}
