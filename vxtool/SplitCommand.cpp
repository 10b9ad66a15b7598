#include "vxtool/Commands.h"
#include "vxtool/CourseTool.h"
#include "audio/VxAudioFormats.h"
#include "course/AutoSplitParser.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseModel.h"
#include "course/CourseValues.h"
#include "base/Globals.h"
#include "base/SystemData.h"

// The automatic split's analysis of one sentence of a course, with the
// user's auto-split settings, without changing the course.
int runSplitCommand (const StringArray& args)
{
    File xmlFile;
    int number = 1;
    bool valid = true;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--sentence" && i + 1 < args.size() && args[i + 1].containsOnly ("0123456789"))
            number = CourseValues::parseInt (args[++i]);
        else if (xmlFile == File() && ! args[i].startsWith ("--"))
            xmlFile = File::getCurrentWorkingDirectory().getChildFile (args[i]);
        else
            valid = false;
    }

    if (! valid || xmlFile == File())
    {
        printErr ("usage: vxtool split COURSE_XML [--sentence N]");
        return 2;
    }

    using namespace CourseIds;
    const auto course = CourseFiles::readCourseXml (xmlFile);

    if (course == nullptr || ! course->hasTagName (COURSE.toString()) || ! course->hasAttribute (AudioFile.toString()))
    {
        printErr ("vxtool split: not a course XML: " + xmlFile.getFullPathName());
        return 1;
    }

    Array<XmlElement*> sentences;

    for (auto* e : course->getChildWithTagNameIterator (SENTENCE.toString()))
        sentences.add (e);

    if (! isPositiveAndNotGreaterThan (number, sentences.size()) || number == 0)
    {
        printErr ("vxtool split: the course has " + String (sentences.size()) + " sentences, no sentence "
                  + String (number));
        return 1;
    }

    auto* sentence = sentences[number - 1];
    const auto start = CourseValues::parseInteger (sentence->getStringAttribute (StartSamples));
    const auto end = CourseValues::parseInteger (sentence->getStringAttribute (EndSamples));

    ScopedFormatManager formats;
    const auto audioFile = CourseModel::getCourseAudioFile (*course, xmlFile);
    std::unique_ptr<AudioFormatReader> audio (audioFile.isDirectory()
                                                  ? nullptr
                                                  : createOnePassReader (*formatManager, audioFile, jmax ((int64) 0, end - start)));
    if (audio == nullptr)
    {
        printErr ("vxtool split: can't read the course audio: " + audioFile.getFullPathName());
        return 1;
    }

    const double sampleRate = audio->sampleRate;
    const auto range = CourseModel::getAudioRange (start, end, audio->lengthInSamples);
    AudioSubsectionReader reader (audio.get(), range.getStart(), range.getLength(), false);

    SystemData settings;
    const auto splitSettings = AutoSplitParser::Settings::fromSystemData (&settings);

    TerminalProgress progress;
    const auto started = Time::getMillisecondCounterHiRes();
    const auto points = AutoSplitParser::findCutPoints (reader, (int) range.getStart(), splitSettings,
                                                        [&] (double p) { progress.show (p); });
    const auto seconds = (Time::getMillisecondCounterHiRes() - started) / 1000.0;
    progress.finish();

    auto timeOf = [sampleRate] (int64 samples) { return CourseDates::formatTimeText ((double) samples / sampleRate); };

    printOut ("sentence: " + String (number) + " of " + String (sentences.size()) + ", samples "
              + String (range.getStart()) + " to " + String (range.getEnd() - 1) + " (" + timeOf (range.getStart())
              + " to " + timeOf (range.getEnd()) + ")");
    printOut ("settings: pause " + String (splitSettings.intervalMinLength, 2) + " s, sentence "
              + String (splitSettings.sentenceMinLength, 2) + " s, level "
              + String (splitSettings.intervalMinLevel, 1) + " dB");
    printOut ("cut points: " + String (points.size()));

    for (auto p : points)
        printOut (String (p) + " " + timeOf (p));

    printOut ("time: " + String (seconds, 3) + " s");

    // As in the program: fewer than two cuts split nothing.
    if (points.size() < 2)
    {
        printErr ("Sorry, can't split this sentence");
        return 1;
    }

    printOut ("pieces: " + String (points.size() + 1));
    return 0;
}
