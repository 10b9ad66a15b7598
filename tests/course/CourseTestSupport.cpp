#include "course/CourseTestSupport.h"
#include "course/CourseIds.h"
#include "course/CourseImporter.h"
#include "base/Globals.h"

#include <cmath>

MemoryBlock inflateWaveformFile (const File& smg)
{
    FileInputStream in (smg);
    GZIPDecompressorInputStream unzipped (&in, false, GZIPDecompressorInputStream::zlibFormat);
    MemoryBlock data;
    unzipped.readIntoMemoryBlock (data);
    return data;
}

bool writeTestAudio (const File& file, int64 numSamples, double sampleRate, int numChannels)
{
    std::unique_ptr<AudioFormat> format;

    if (file.hasFileExtension ("ogg"))
        format = std::make_unique<OggVorbisAudioFormat>();
    else if (file.hasFileExtension ("flac"))
        format = std::make_unique<FlacAudioFormat>();
    else
        format = std::make_unique<WavAudioFormat>();

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    std::unique_ptr<OutputStream> out (file.createOutputStream());

    if (out == nullptr)
        return false;

    std::unique_ptr<AudioFormatWriter> writer (format->createWriterFor (out.get(), sampleRate,
                                                                        (unsigned int) numChannels, 16, {}, 5));
    if (writer == nullptr)
        return false;

    out.release();
    AudioBuffer<float> buffer (numChannels, 4096);

    for (int64 done = 0; done < numSamples;)
    {
        const int n = (int) jmin ((int64) buffer.getNumSamples(), numSamples - done);

        for (int i = 0; i < n; ++i)
        {
            const double t = (double) (done + i) / sampleRate;
            const double level = 0.1 + 0.8 * std::abs (std::sin (MathConstants<double>::pi * t));
            const auto v = (float) (level * std::sin (2.0 * MathConstants<double>::pi * 440.0 * t));

            for (int c = 0; c < numChannels; ++c)
                buffer.setSample (c, i, v);
        }

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return false;

        done += n;
    }

    return true;
}

File makeTestCourse (const File& folder, const String& name, const std::vector<TestSentence>& sentences,
                     int nowStatus, int64 numSamples)
{
    using namespace CourseIds;

    folder.createDirectory();
    const auto audio = folder.getChildFile (name + (nowStatus == 0 ? ".wav" : ".ogg"));

    if (! writeTestAudio (audio, numSamples))
        return {};

    CourseImporter importer (audio, name, folder);

    if (importer.run (false) != CourseImporter::Result::ok)
        return {};

    XmlElement course (COURSE);
    course.setAttribute (AudioFile, audio.getFullPathName());
    course.setAttribute (CourseName, "Test course");
    course.setAttribute (CourseLength, String (numSamples));
    course.setAttribute (TotalSentences, (int) sentences.size());

    int unfamiliar = 0;

    for (auto& s : sentences)
    {
        auto* e = course.createNewChildElement (SENTENCE);
        e->setAttribute (StartSamples, s.start);
        e->setAttribute (EndSamples, s.end);
        e->setAttribute (EnglishText, s.english);
        e->setAttribute (ChineseText, s.chinese);
        e->setAttribute (NeedReview, s.needReview ? 1 : 0);

        if (s.nextReviewDate.isNotEmpty())
            e->setAttribute (NextReviewDate, s.nextReviewDate);

        unfamiliar += s.needReview ? 1 : 0;
    }

    course.setAttribute (TotalNeedReview, unfamiliar);
    course.setAttribute (NowStatus, nowStatus);

    const auto xml = folder.getChildFile (name + ".xml");
    return course.writeTo (xml) ? xml : File();
}

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = Time::getMillisecondCounter() + (uint32) timeoutMs;

    while (! condition())
    {
        if (Time::getMillisecondCounter() > end)
            return false;

        MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}
