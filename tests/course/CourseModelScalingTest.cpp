#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "course/CourseModel.h"
#include "base/Globals.h"
#include "base/SystemData.h"

#include <ctime>
#include <iostream>

// The course model's work on a course grows with its sentences, not with
// their square: a course ten times longer costs about ten times the CPU to
// load, edit and save. Measured on this thread's CPU clock, which a loaded
// machine does not stretch, and judged with a wide margin (quadratic work
// would be a hundred times).
namespace
{
    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    // A course of `count` sentences of 20 samples each, end to end, with texts.
    File makeCourse (int count)
    {
        std::vector<TestSentence> sentences;
        sentences.reserve ((size_t) count);

        for (int i = 0; i < count; ++i)
            sentences.push_back ({ String (i * 20), String (i * 20 + 19), "Sentence " + String (i) + ".",
                                   String::fromUTF8 ("\xe5\x8f\xa5\xe5\xad\x90"), i % 7 == 0 });

        return makeTestCourse (SystemData::getTempFolder().getChildFile (String (count)), "2026-0301-0900-00",
                               sentences, 0, 20 * 20000 + 44100);
    }

    // Loads the course, edits sentences all along it (each edit an undoable
    // step the model follows in its rows), undoes some, and saves; the CPU
    // milliseconds it took, the least of two runs.
    double loadEditSave (const File& xml, int count)
    {
        double least = 1.0e12;
        const auto original = xml.loadFileAsString();

        for (int run = 0; run < 2; ++run)
        {
            xml.replaceWithText (original);
            StandInController controller;
            CourseModel model (&controller);
            undoManager->clearUndoHistory();
            const auto started = threadCpuMs();

            EXPECT_TRUE (model.loadCourse (xml));
            EXPECT_EQ (model.getNumSentences(), count);

            for (int k = 1; k <= 8; ++k)
            {
                const int at = count * k / 10;
                model.toggleNeedReview (at + 1);
                model.mergeWithNext (at);
                model.removeSentence (at + 2);
                model.setSentenceProperty (at, "ChineseText", "edited", true);
                model.highlightSentence (at, true);
            }

            for (int k = 0; k < 6; ++k)
                undoManager->undo();

            EXPECT_TRUE (model.saveCourse());
            least = jmin (least, threadCpuMs() - started);
            model.clearCourse();
        }

        return least;
    }
}

TEST (CourseModelScaling, TenTimesTheSentencesCostAboutTenTimesTheWork)
{
    ScopedServices services;
    ScriptedResponder responder;
    const auto small = makeCourse (2000);
    const auto large = makeCourse (20000);

    const double smallMs = loadEditSave (small, 2000);
    const double largeMs = loadEditSave (large, 20000);

    RecordProperty ("small_cpu_ms", String (smallMs, 1).toStdString());
    RecordProperty ("large_cpu_ms", String (largeMs, 1).toStdString());
    std::cout << "2,000 sentences: " << smallMs << " ms of CPU, 20,000: " << largeMs << " ms" << std::endl;
    EXPECT_LT (largeMs, 25.0 * smallMs) << "2,000 sentences: " << smallMs << " ms, 20,000: " << largeMs << " ms";
}
