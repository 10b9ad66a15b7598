#include "course/CourseImporter.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseValues.h"
#include "course/WaveformFile.h"
#include "app/Globals.h"

#include <algorithm>

using namespace CourseIds;

CourseImporter::CourseImporter (const File& source, const String& name, const File& folder)
    : sourceFile (source),
      targetFolder (folder),
      courseName (name),
      thumbnailCache (3),
      thumbnail (samplesPerThumbSample, *formatManager, thumbnailCache)
{
}

CourseImporter::~CourseImporter() = default;

bool CourseImporter::openSource()
{
    closeSource();

    if (sourceFile.existsAsFile())
        reader.reset (formatManager->createReaderFor (sourceFile));

    if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels <= 0
        || (double) reader->lengthInSamples / reader->sampleRate <= 0.5)
    {
        closeSource();
        return false;
    }

    sourceSampleRate = reader->sampleRate;
    sourceLength = reader->lengthInSamples;
    return true;
}

void CourseImporter::closeSource()
{
    reader.reset();
}

//==============================================================================
bool CourseImporter::createCourseXml (Time now)
{
    const auto xmlFile = getXmlFile();

    if (! xmlFile.create().wasOk())
        return false;

    XmlElement course (COURSE);
    course.setAttribute (AudioFile, sourceFile.getFullPathName());

    const auto lrcFile = sourceFile.withFileExtension ("lrc");

    if (lrcFile.existsAsFile())
        readLyricsFile (lrcFile, course);

    course.setAttribute (LearnDate, CourseDates::formatDateTime (now));
    course.setAttribute (CourseName, sourceFile.getFileNameWithoutExtension());
    course.setAttribute (CourseLength, String (sourceLength));
    course.setAttribute (TotalSentences, jmax (1, course.getNumChildElements()));
    course.setAttribute (TotalNeedReview, 0);
    course.setAttribute (NextNeedReview, 0);
    course.setAttribute (NowStatus, 0);

    if (course.getNumChildElements() == 0)
    {
        auto* sentence = course.createNewChildElement (SENTENCE);
        sentence->setAttribute (StartSamples, 0);
        sentence->setAttribute (EndSamples, String (sourceLength));
    }

    return CourseFiles::writeCourseXml (course, xmlFile);
}

String CourseImporter::lrcTimeToSamples (const String& tag) const
{
    const int minutes = CourseValues::parseInt (tag.upToFirstOccurrenceOf (":", false, false));
    const int seconds = CourseValues::parseInt (
        tag.fromLastOccurrenceOf (":", false, false).upToFirstOccurrenceOf (".", false, false));
    const int hundredths = CourseValues::parseInt (tag.fromLastOccurrenceOf (".", false, false));

    const double time = minutes * 60.0 + seconds + hundredths * 0.01;
    const double position = time * sourceSampleRate;

    // Truncated toward zero; kept within what a position can hold.
    return String ((int64) jlimit (-9.0e15, 9.0e15, position));
}

void CourseImporter::readLyricsFile (const File& lrcFile, XmlElement& course) const
{
    StringArray lines;
    lines.addLines (lrcFile.loadFileAsString());
    lines.removeEmptyStrings (false);

    struct Line
    {
        int64 position;
        String text;
    };

    std::vector<Line> tagged;

    for (auto& line : lines)
    {
        if (! line.trimStart().startsWithChar ('['))
            continue;

        auto tag = line.upToFirstOccurrenceOf ("]", false, false).trim().substring (1);

        if (tag.containsChar ('['))
            tag = tag.fromLastOccurrenceOf ("[", false, false);

        const auto text = line.containsChar (']') ? line.fromLastOccurrenceOf ("]", false, false).trimStart()
                                                  : String();

        // Lines timed before the start count from the start; lines at or
        // beyond the end of the audio have nothing to play and are left out.
        const int64 position = jmax ((int64) 0, CourseValues::parseInteger (lrcTimeToSamples (tag)));

        if (position < sourceLength)
            tagged.push_back ({ position, text });
    }

    std::stable_sort (tagged.begin(), tagged.end(),
                      [] (const Line& a, const Line& b) { return a.position < b.position; });

    struct Sentence
    {
        int64 start, end;
        String text;
    };

    std::vector<Sentence> sentences;

    for (size_t i = 0; i < tagged.size(); ++i)
    {
        const int64 end = (i + 1 < tagged.size()) ? jmax ((int64) 0, tagged[i + 1].position - 1) : sourceLength;
        sentences.push_back ({ tagged[i].position, end, tagged[i].text });
    }

    // A first line later than one second starts the course at its beginning.
    if (! sentences.empty() && (double) sentences.front().start > sourceSampleRate)
        sentences.front().start = 0;

    // Left out: sentences ending at 0, and the empty ones of lines sharing
    // their time with the next line (they would end before they start).
    for (auto& s : sentences)
    {
        if (s.end == 0 || s.end < s.start)
            continue;

        auto* sentence = course.createNewChildElement (SENTENCE);
        sentence->setAttribute (StartSamples, String (s.start));
        sentence->setAttribute (EnglishText, s.text);
        sentence->setAttribute (ChineseText, String());
        sentence->setAttribute (NeedReview, 0);
        sentence->setAttribute (NextIntervalDays, 0);
        sentence->setAttribute (TotalReviews, 0);
        sentence->setAttribute (CorrectTimes, 0);
        sentence->setAttribute (EndSamples, String (s.end));
    }
}

//==============================================================================
bool CourseImporter::buildWaveform (const std::function<void (double)>& progress,
                                    const std::function<bool()>& shouldStop)
{
    if (reader == nullptr)
        return false;

    const int numChannels = (int) reader->numChannels;
    thumbnail.reset (numChannels, sourceSampleRate, sourceLength);

    // Whole thumbnail samples only: a last part shorter than one is left out,
    // as the thumbnail's own reader does.
    const int64 wholeLength = sourceLength - sourceLength % samplesPerThumbSample;
    constexpr int blockSize = samplesPerThumbSample * 1024;
    AudioBuffer<float> buffer (numChannels, blockSize);

    for (int64 position = 0; position < wholeLength; position += blockSize)
    {
        if (shouldStop && shouldStop())
            return false;

        const int numSamples = (int) jmin ((int64) blockSize, wholeLength - position);
        reader->read (&buffer, 0, numSamples, position, true, true);
        thumbnail.addBlock (position, buffer, 0, numSamples);

        if (progress)
            progress ((double) (position + numSamples) / (double) jmax ((int64) 1, sourceLength));
    }

    return true;
}

bool CourseImporter::writeWaveformFile()
{
    return WaveformFile::write (thumbnail, getWaveformFile());
}

CourseImporter::Result CourseImporter::run (bool createCourseFiles, const std::function<void (double)>& progress,
                                            const std::function<bool()>& shouldStop)
{
    if (! openSource())
        return Result::invalidAudio;

    if (createCourseFiles && ! createCourseXml())
    {
        closeSource();
        return Result::writeFailed;
    }

    const bool finished = buildWaveform (progress, shouldStop);
    const bool written = writeWaveformFile();
    closeSource();

    if (! finished)
        return Result::cancelled;

    return written ? Result::ok : Result::writeFailed;
}
