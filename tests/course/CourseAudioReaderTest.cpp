#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "course/CourseAudioReader.h"
#include "course/CourseModel.h"
#include "base/Globals.h"
#include "base/SystemData.h"

#include <atomic>
#include <thread>

// Readers made over the course audio (the players', the replay's, the
// renderers') read on threads of their own and may still be alive when the
// course closes: they must never reach the course's file reader once it is
// gone, and their reads must not run into each other.
namespace
{
    const String courseName ("2026-1216-0930-00");

    // Samples start..start+num of channel 0 as the file has them.
    std::vector<float> readFrom (AudioFormatReader& reader, int64 start, int num)
    {
        AudioBuffer<float> buffer ((int) reader.numChannels, num);
        buffer.clear();
        reader.read (&buffer, 0, num, start, true, true);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + num };
    }

    float peak (const std::vector<float>& samples)
    {
        float p = 0.0f;

        for (auto s : samples)
            p = jmax (p, std::abs (s));

        return p;
    }

    // A thread reading a sentence reader at changing places until told to
    // stop, checking each read against the file.
    struct ReadingThread
    {
        ReadingThread (AudioFormatReader& r, const std::vector<float>& expected) : reader (r), file (expected)
        {
            thread = std::thread ([this]
            {
                AudioBuffer<float> buffer (1, 512);

                for (int64 i = 0; ! stopping; ++i)
                {
                    const auto start = (i * 997) % (reader.lengthInSamples - 512);
                    const bool ok = reader.read (&buffer, 0, 512, start, true, true);

                    if (ok)
                    {
                        ++goodReads;

                        for (int k = 0; k < 512; k += 64)
                            if (buffer.getSample (0, k) != file[(size_t) (start + k)])
                                ++wrongSamples;
                    }
                    else
                    {
                        ++failedReads;

                        if (buffer.getMagnitude (0, 512) != 0.0f)
                            ++wrongSamples;
                    }
                }
            });
        }

        ~ReadingThread() { stop(); }

        void stop()
        {
            stopping = true;

            if (thread.joinable())
                thread.join();
        }

        AudioFormatReader& reader;
        const std::vector<float>& file;
        std::atomic<bool> stopping { false };
        std::atomic<int> goodReads { 0 }, failedReads { 0 }, wrongSamples { 0 };
        std::thread thread;
    };
}

// Sentence readers read the course's samples, several threads at once, each
// getting exactly the file's samples; once the course is cleared (or another
// one loaded, or the model gone) every reader still alive reads silence and
// says so, also while a thread is in the middle of reading.
TEST (CourseAudioReader, ReadersOutliveTheCourseAndReadSilence)
{
    ScopedServices services;
    ScriptedResponder boxes;
    const auto folder = SystemData::getTempFolder();
    const auto xml = makeTestCourse (folder, courseName, { { "0", "88199" }, { "88200", "176399" } });
    ASSERT_TRUE (xml.existsAsFile());

    std::unique_ptr<AudioFormatReader> direct (formatManager->createReaderFor (folder.getChildFile (courseName + ".wav")));
    ASSERT_NE (direct, nullptr);
    const auto fileSamples = readFrom (*direct, 0, (int) direct->lengthInSamples);

    enum class Ending { clear, loadAnother, deleteModel };

    for (auto ending : { Ending::clear, Ending::loadAnother, Ending::deleteModel })
    {
        SCOPED_TRACE ((int) ending);
        StandInController controller;
        auto model = std::make_unique<CourseModel> (&controller);
        ASSERT_TRUE (model->loadCourse (xml));

        auto first = model->createSentenceReader (0);
        auto second = model->createSentenceReader (1);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);

        const std::vector<float> secondFile (fileSamples.begin() + 88200, fileSamples.begin() + 176400);
        EXPECT_EQ (readFrom (*second, 0, 88200), secondFile);

        {
            const std::vector<float> firstFile (fileSamples.begin(), fileSamples.begin() + 88200);
            ReadingThread a (*first, firstFile), b (*second, secondFile);
            ASSERT_TRUE (runMessageLoopUntil ([&] { return a.goodReads > 50 && b.goodReads > 50; }, 20000));

            switch (ending)
            {
                case Ending::clear:        model->clearCourse(); break;
                case Ending::loadAnother:  ASSERT_TRUE (model->loadCourse (xml)); break;
                case Ending::deleteModel:  model.reset(); break;
            }

            ASSERT_TRUE (runMessageLoopUntil ([&] { return a.failedReads > 20 && b.failedReads > 20; }, 20000));
            a.stop();
            b.stop();
            EXPECT_EQ (a.wrongSamples + b.wrongSamples, 0);
        }

        AudioBuffer<float> after (1, 4096);
        after.applyGain (0.0f);
        after.setSample (0, 0, 1.0f);
        EXPECT_FALSE (first->read (&after, 0, 4096, 0, true, true));
        EXPECT_EQ (after.getMagnitude (0, 4096), 0.0f);
        EXPECT_EQ (peak (readFrom (*second, 0, 4096)), 0.0f);

        if (ending == Ending::loadAnother)
        {
            // The new course's readers read its audio again.
            auto again = model->createSentenceReader (1);
            ASSERT_NE (again, nullptr);
            EXPECT_EQ (readFrom (*again, 0, 88200), secondFile);
        }
    }
}

// Whoever plays the course audio outside the sentence player is told before
// it goes, in every way a course closes, and can still read it then.
TEST (CourseAudioReader, ListenersAreToldBeforeTheAudioGoes)
{
    ScopedServices services;
    ScriptedResponder boxes;
    const auto xml = makeTestCourse (SystemData::getTempFolder(), courseName, { { "0", "44099" } });

    struct Listener : public CourseModel::AudioListener
    {
        void courseAudioClosing() override
        {
            ++told;
            readerWasOpen = reader != nullptr && readFrom (*reader, 0, 4096) == fileStart;
            reader.reset();
        }

        std::unique_ptr<AudioFormatReader> reader;
        std::vector<float> fileStart;
        int told = 0;
        bool readerWasOpen = false;
    };

    const std::function<void (std::unique_ptr<CourseModel>&)> endings[] = {
        [] (std::unique_ptr<CourseModel>& m) { m->clearCourse(); },
        [&] (std::unique_ptr<CourseModel>& m) { ASSERT_TRUE (m->loadCourse (xml)); },
        [] (std::unique_ptr<CourseModel>& m) { m.reset(); },
    };

    for (auto& end : endings)
    {
        StandInController controller;
        auto model = std::make_unique<CourseModel> (&controller);
        Listener listener;
        model->addAudioListener (&listener);
        ASSERT_TRUE (model->loadCourse (xml));
        listener.reader = model->createSentenceReader (0);
        listener.fileStart = readFrom (*listener.reader, 0, 4096);
        ASSERT_GT (peak (listener.fileStart), 0.0f);

        end (model);

        EXPECT_EQ (listener.told, 1);
        EXPECT_TRUE (listener.readerWasOpen);
        EXPECT_EQ (listener.reader, nullptr);

        if (model != nullptr)
            model->removeAudioListener (&listener);
    }
}
