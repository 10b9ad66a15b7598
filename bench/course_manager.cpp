// Opening the course manager on a large library:
//   bench_course_manager make N     writes N library packages (and their
//                                   mobile files) under $HOME's documents
//   bench_course_manager open [R]   opens the manager's panel R times (default 5)
//                                   and prints rows=, best_ms= and median_ms=
#include "tools/CourseManagerPanel.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "audio/VxAudioFormats.h"
#include "BenchSupport.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace
{
    // Each course is built in a scratch folder and then packed into the library. The first failure
    // returns 1 and leaves the packages already made in place.
    int make (int count)
    {
        using namespace CourseIds;
        const auto library = SystemData::getCourseFolder();
        const auto mobile = SystemData::getMobileFolder();
        library.createDirectory();
        mobile.createDirectory();

        ScratchFolder scratch;
        // The fixed seed gives the same filler bytes in each run.
        Random random (1);

        // One second of Ogg Vorbis as every course's mobile file, and 100 kB
        // standing in for the course audio and the waveform cache.
        const auto mobileTemplate = scratch.getChildFile ("mobile.ogg");
        {
            AudioBuffer<float> tone (1, 44100);
            // A step of 0.0627 radians per sample at 44,100 samples a second is a tone of about
            // 440 Hz.
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (0, i, 0.3f * std::sin ((float) i * 0.0627f));

            OggVorbisAudioFormat ogg;
            std::unique_ptr<OutputStream> out (mobileTemplate.createOutputStream().release());
            std::unique_ptr<AudioFormatWriter> writer (ogg.createWriterFor (out.get(), 44100.0, 1, 16, {}, 4));
            if (writer == nullptr)
                return 1;
            // The writer owns the stream once it has been created, so the pointer is given up only
            // after the null check; on failure it still frees the stream. The end of the block
            // destroys the writer, which completes the file before it is copied.
            out.release();
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        }

        // Random bytes hardly compress, so the packages stay near the size of their contents even
        // if packing compresses them.
        MemoryBlock filler (100000);
        random.fillBitsRandomly (filler.getData(), filler.getSize());

        const auto now = Time::getCurrentTime();

        for (int i = 0; i < count; ++i)
        {
            // Months count from 0, so this starts on 1 January 2020. Courses are 37 minutes apart
            // (00:00, 00:37, 01:14), which gives each its own time for the name.
            const auto created = Time (2020, 0, 1, 0, 0) + RelativeTime::minutes (i * 37);
            // The same name serves the folder, the three files in it and, after "M-", the mobile
            // file, which ties them together.
            const auto name = CourseFiles::makeDateStamp (true, created);
            const auto folder = scratch.getChildFile (name);
            folder.createDirectory();

            XmlElement course (COURSE);
            course.setAttribute (CourseName, "Course " + String (i));
            course.setAttribute (LearnDate, CourseDates::formatDateTime (created));
            // Must match the 60 sentences added below.
            course.setAttribute (TotalSentences, 60);
            course.setAttribute (TotalNeedReview, i % 13);
            course.setAttribute (CourseSeconds, 300.0 + i);
            course.setAttribute (NowStatus, i % 7 == 0 ? -1 : 1);
            // Review dates run from today to 14 days ahead and then repeat, all counted from the
            // one time read before the loop.
            course.setAttribute (NextReviewDate, CourseDates::formatDate (now + RelativeTime::days (i % 15)));
            course.setAttribute (Notes, "Notes of course " + String (i));

            for (int s = 0; s < 60; ++s)
            {
                auto* e = course.createNewChildElement (SENTENCE);
                // Sentences are 220,500 samples long, 5 seconds at 44.1 kHz, and ends are
                // inclusive: sentence 1 covers 220,500 to 440,999. Sixty of them make the 300
                // seconds that the course length starts from.
                e->setAttribute (StartSamples, String (s * 220500));
                e->setAttribute (EndSamples, String (s * 220500 + 220499));
                e->setAttribute (EnglishText, "This is sentence number " + String (s) + " of the course.");
                e->setAttribute (NeedReview, s % 5 == 0 ? 1 : 0);
            }

            const auto xml = folder.getChildFile (name + ".xml");
            // The order matters: the course XML, audio and waveform must be in the folder before
            // it is packed.
            if (! CourseFiles::writeCourseXml (course, xml)
                || ! folder.getChildFile (name + ".ogg").replaceWithData (filler.getData(), filler.getSize())
                || ! folder.getChildFile (name + ".smg").replaceWithData (filler.getData(), filler.getSize() / 4)
                || ! CourseFiles::packCourse (folder, library)
                || ! mobileTemplate.copyFileTo (mobile.getChildFile ("M-" + name + ".ogg")))
                return 1;

            // Removing the unpacked copy keeps scratch use to about one course, where 1,000
            // courses would otherwise hold some 125 MB.
            folder.deleteRecursively();
        }

        return 0;
    }

    // Needs at least one repeat, since front() on an empty list is undefined; main raises smaller
    // numbers to 1.
    int open (int repeats)
    {
        std::vector<double> times;
        int rows = 0;

        for (int r = 0; r < repeats; ++r)
        {
            const auto start = Time::getMillisecondCounterHiRes();
            CourseManagerPanel panel { String() };
            // The clock stops once the constructor returns, so neither counting the rows nor
            // destroying the panel is timed.
            times.push_back (Time::getMillisecondCounterHiRes() - start);
            rows = panel.getNumRows();
        }

        std::sort (times.begin(), times.end());
        // For an even number of runs the median is the upper of the middle two: with 4 it is the
        // third fastest. The row count comes from the last run.
        std::cout << "rows=" << rows << " best_ms=" << times.front() << " median_ms=" << times[times.size() / 2] << std::endl;
        return 0;
    }
}

int main (int argc, char** argv)
{
    ScopedJuceInitialiser_GUI gui;
    formatManager = new AudioFormatManager();
    registerVxAudioFormats (*formatManager);

    int result = 2;
    const String command (argc > 1 ? argv[1] : "");

    if (command == "make" && argc > 2)
        result = make (String (argv[2]).getIntValue());
    else if (command == "open")
        result = open (argc > 2 ? jmax (1, String (argv[2]).getIntValue()) : 5);
    else
        std::cerr << "usage: bench_course_manager make N | open [REPEATS]" << std::endl;

    // Any panels are gone by now, as each lives for one pass of the loop in open.
    delete formatManager;
    formatManager = nullptr;
    return result;
}
