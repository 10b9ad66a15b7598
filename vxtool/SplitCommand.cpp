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
// user's auto-split settings (or the level and pause given), without
// changing the course.
int runSplitCommand (const StringArray& args)
{
    File xmlFile;
    int number = 1;
    bool valid = true;
    String level, pause;

    auto isNumber = [] (const String& t)
    {
        return t.isNotEmpty() && t.trimStart().removeCharacters ("+-").containsOnly ("0123456789.")
            && t.containsAnyOf ("0123456789") && std::isfinite (t.getDoubleValue());
    };

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--sentence" && i + 1 < args.size() && args[i + 1].containsOnly ("0123456789"))
            number = CourseValues::parseInt (args[++i]);
        else if (args[i] == "--level" && i + 1 < args.size()
                 && (args[i + 1] == "auto" || args[i + 1] == "voice" || isNumber (args[i + 1])))
            level = args[++i];
        else if (args[i] == "--pause" && i + 1 < args.size() && isNumber (args[i + 1])
                 && args[i + 1].getDoubleValue() > 0.0 && args[i + 1].getDoubleValue() <= 60.0)
            pause = args[++i];
        else if (xmlFile == File() && ! args[i].startsWith ("--"))
            xmlFile = File::getCurrentWorkingDirectory().getChildFile (args[i]);
        else
            valid = false;
    }

    if (! valid || xmlFile == File())
    {
        printErr ("usage: vxtool split COURSE_XML [--sentence N] [--level auto|voice|DB] [--pause SECONDS]");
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
    auto splitSettings = AutoSplitParser::Settings::fromSystemData (&settings);

    if (level == "auto")
        splitSettings.mode = AutoSplitParser::Mode::automatic;
    else if (level == "voice")
        splitSettings.mode = AutoSplitParser::Mode::voice;
    else if (level.isNotEmpty())
    {
        splitSettings.mode = AutoSplitParser::Mode::fixedLevel;
        splitSettings.intervalMinLevel = jlimit (-120.0f, 0.0f, level.getFloatValue());
    }

    if (pause.isNotEmpty())
        splitSettings.intervalMinLength = pause.getDoubleValue();

    TerminalProgress progress;
    const auto started = Time::getMillisecondCounterHiRes();
    const auto analysis = AutoSplitParser::analyse (reader, (int) range.getStart(), splitSettings,
                                                    [&] (double p) { progress.show (p); });
    const auto& points = analysis.cutPoints;
    const auto seconds = (Time::getMillisecondCounterHiRes() - started) / 1000.0;
    progress.finish();

    auto timeOf = [sampleRate] (int64 samples) { return CourseDates::formatTimeText ((double) samples / sampleRate); };

    printOut ("sentence: " + String (number) + " of " + String (sentences.size()) + ", samples "
              + String (range.getStart()) + " to " + String (range.getEnd() - 1) + " (" + timeOf (range.getStart())
              + " to " + timeOf (range.getEnd()) + ")");
    const auto modeName = [] (AutoSplitParser::Mode m)
    {
        return m == AutoSplitParser::Mode::fixedLevel ? "fixed level" : m == AutoSplitParser::Mode::voice ? "voice" : "automatic";
    };
    printOut ("settings: pause " + String (splitSettings.intervalMinLength, 2) + " s, sentence "
              + String (splitSettings.sentenceMinLength, 2) + " s, level "
              + String (splitSettings.intervalMinLevel, 1) + " dB, mode " + modeName (splitSettings.mode));
    printOut ("noise floor: " + String (analysis.noiseFloor, 1) + " dB, speech level: "
              + String (analysis.speechLevel, 1) + " dB");

    if (analysis.mode == AutoSplitParser::Mode::voice)
        printOut ("threshold: voice score " + String (analysis.threshold, 1) + " (ends above "
                  + String (analysis.release, 1) + "), mode voice");
    else
        printOut ("threshold: " + String (analysis.threshold, 1) + " dB (a pause ends above "
                  + String (analysis.release, 1) + " dB), mode " + modeName (analysis.mode));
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
