// The import's transcript: found beside the recording or given, aligned to
// the recording and turned into the course's sentences.
#include "course/CourseImporter.h"
#include "course/SubtitleFiles.h"
#include "course/TranscriptCourse.h"
#include "course/TranscriptText.h"
#include "base/Globals.h"

File CourseImporter::findTranscript() const
{
    if (transcriptFile != File())
        return transcriptFile;

    if (sourceFile.withFileExtension ("lrc").existsAsFile() || ! SubtitleFiles::findBeside (sourceFile).empty())
        return {};

    return TranscriptText::findBeside (sourceFile);
}

void CourseImporter::readTranscript (const File& transcript, XmlElement& course)
{
    transcriptCancelled = false;
    const auto unusable = TRANS ("The transcript can't be used; the recording is imported as one sentence.");
    String why;
    const auto sentences = TranscriptText::readFile (transcript, why);

    if (sentences.empty())
    {
        notices.add (unusable + "\r\n\r\n" + why);
        return;
    }

    // A reader of its own: the alignment reads the recording in overlapping
    // stretches.
    std::unique_ptr<AudioFormatReader> audio (formatManager->createReaderFor (sourceFile));

    if (audio == nullptr)
    {
        notices.add (unusable);
        return;
    }

    const auto outcome = TranscriptCourse::align (sentences, *audio, sourceLength, course, transcriptProgress, transcriptStop);

    if (outcome.cancelled)
    {
        transcriptCancelled = true;
        return;
    }

    if (outcome.error.isNotEmpty())
    {
        notices.add (unusable + "\r\n\r\n" + outcome.error);
        return;
    }

    const auto& report = outcome.report;

    if (report.sentences == 0)
        notices.add (unusable + "\r\n\r\n" + TRANS ("None of its sentences was found in the recording."));
    else if (report.uncertain > 0)
        notices.add (TRANS ("Sentences whose times are uncertain (the text and the recording may differ):") + " "
                     + TranscriptCourse::describeNumbers (report.uncertainIndices));
}
