// Benchmark of course import and loading, one measurement per process so
// that the peak memory belongs to that measurement alone:
//   bench_course decode FILE          plain full decode, same reader and blocks as the import
//   bench_course import FILE FOLDER [THREADS]   the whole import (course XML and waveform cache)
//   bench_course split XML N          rewrites a course XML into N sentences with texts
//   bench_course load XML             loads the course: XML, reader, waveform, components
// Each prints "seconds=S peak_rss_kb=K".
#include "base/Globals.h"
#include "audio/VxAudioFormats.h"
#include "base/JuceHeader.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseImporter.h"
#include "course/CourseModel.h"

#include <iostream>
#include <sys/resource.h>

namespace
{
    // The value is the process's high-water mark, which never falls, so memory freed before the
    // call still counts.
    long peakRssKb()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    // Peak memory is read here, not when the clock stopped, so objects still alive in the caller
    // and anything it used earlier are included.
    void report (double seconds)
    {
        std::cout << "seconds=" << String (seconds, 3) << " peak_rss_kb=" << peakRssKb() << std::endl;
    }

    // Needs the global formatManager to be set, as main does. The clock starts after the reader is
    // open, so opening the file isn't part of the time.
    int decode (const File& file)
    {
        std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (file));

        if (reader == nullptr)
            return 1;

        const auto started = Time::getMillisecondCounterHiRes();
        constexpr int blockSize = CourseImporter::samplesPerThumbSample * 1024;
        AudioBuffer<float> buffer ((int) reader->numChannels, blockSize);
        float sink = 0.0f;

        for (int64 pos = 0; pos < reader->lengthInSamples; pos += blockSize)
        {
            // The minimum is taken in 64 bits and only then narrowed, so a very long recording
            // can't overflow the int. Since pos is below the length, n is at least 1 and the index
            // n - 1 below is valid.
            const int n = (int) jmin ((int64) blockSize, reader->lengthInSamples - pos);
            reader->read (&buffer, 0, n, pos, true, true);
            sink += buffer.getSample (0, n - 1);
        }

        report ((Time::getMillisecondCounterHiRes() - started) / 1000.0);
        // Letting the sum decide the exit code keeps the decoded samples in use, so the reads
        // can't be dropped as having no effect.
        return sink == 12345.0f ? 2 : 0;
    }

    // The steps of CourseImporter::run, each timed.
    int import (const File& file, const File& folder, int threads)
    {
        auto now = [] { return Time::getMillisecondCounterHiRes() / 1000.0; };
        const auto started = now();
        CourseImporter importer (file, "2026-0101-0000-00", folder);
        // THREADS left out arrives as 0, because a missing argument reads as an empty string.
        importer.setDecodingThreads (threads);

        if (! importer.openSource() || ! importer.createCourseXml())
            return 1;

        const auto opened = now();
        // A failure here doesn't stop the run: the file is still written and the times printed,
        // and the exit code becomes 1.
        const bool built = importer.buildWaveform ({}, {});
        const auto analysed = now();
        const bool written = importer.writeWaveformFile();
        // Taken before the source is closed, so the three stages add up to the total in seconds=.
        // The open stage also covers making the importer and the course XML.
        const auto finished = now();
        importer.closeSource();

        std::cout << "open=" << String (opened - started, 3) << " analyse=" << String (analysed - opened, 3)
                  << " write=" << String (finished - analysed, 3) << " ";
        report (finished - started);
        return built && written ? 0 : 1;
    }

    // Works in place: the sentences are replaced in the same file, while the course's other
    // attributes stay.
    int split (const File& xmlFile, int count)
    {
        using namespace CourseIds;
        auto course = CourseFiles::readCourseXml (xmlFile);

        if (course == nullptr || count < 1)
            return 1;

        const int64 length = course->getStringAttribute (CourseLength).getLargeIntValue();
        course->deleteAllChildElements();

        for (int i = 0; i < count; ++i)
        {
            auto* s = course->createNewChildElement (SENTENCE);
            // Multiplying before dividing spreads the remainder and leaves no gaps: a length of
            // 1000 in 3 sentences gives 0-332, 333-665 and 666-999. The length must be at least
            // the count for each sentence to hold a sample.
            s->setAttribute (StartSamples, String (length * i / count));
            s->setAttribute (EndSamples, String (length * (i + 1) / count - 1));
            s->setAttribute (EnglishText, "This is the foreign text of sentence number " + String (i + 1) + ".");
            s->setAttribute (ChineseText, String::fromUTF8 ("这是第") + String (i + 1) + String::fromUTF8 ("句的译文。"));
            s->setAttribute (NeedReview, i % 7 == 0 ? 1 : 0);
        }

        // Must equal the number of sentence elements made above.
        course->setAttribute (TotalSentences, count);
        return CourseFiles::writeCourseXml (*course, xmlFile) ? 0 : 1;
    }

    int load (const File& xmlFile)
    {
        // The global undo manager is created before the model and deleted after it; the inner
        // block ends the model's life in between.
        undoManager = new UndoManager();
        int result = 1;
        {
            const auto started = Time::getMillisecondCounterHiRes();
            CourseModel model (nullptr);
            const bool loaded = model.loadCourse (xmlFile);
            report ((Time::getMillisecondCounterHiRes() - started) / 1000.0);
            // Success also requires one waveform entry for each sentence, so a course loaded
            // without its full waveform gives exit code 1.
            result = loaded && model.getThumbSentences().size() == model.getNumSentences() ? 0 : 1;
            model.clearCourse();
        }
        delete undoManager;
        undoManager = nullptr;
        return result;
    }
}

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;
    StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (String::fromUTF8 (argv[i]));

    AudioFormatManager formats;
    registerVxAudioFormats (formats);
    formatManager = &formats;

    const auto cwd = File::getCurrentWorkingDirectory();
    int result = 2;

    // With no arguments args[0] is an empty string, which matches no command and ends in the usage
    // text with code 2. Absolute paths work too, as getChildFile returns them unchanged.
    if (args[0] == "decode" && args.size() == 2)
        result = decode (cwd.getChildFile (args[1]));
    else if (args[0] == "import" && (args.size() == 3 || args.size() == 4))
        result = import (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]), args[3].getIntValue());
    else if (args[0] == "split" && args.size() == 3)
        result = split (cwd.getChildFile (args[1]), args[2].getIntValue());
    else if (args[0] == "load" && args.size() == 2)
        result = load (cwd.getChildFile (args[1]));
    else
        std::cerr << "usage: bench_course decode FILE | import FILE FOLDER [THREADS] | split XML N | load XML" << std::endl;

    // The global only borrows the local manager, so it is cleared before that goes out of scope.
    formatManager = nullptr;
    return result;
}
