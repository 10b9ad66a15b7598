/*
 * Cuts a course into the sentences of a transcript, timed against its recording. For the open
 * course the pasted text is parsed and aligned with the audio, the result replaces the sentences
 * in the course xml, and the course is opened again from that file. For a new course a recording
 * and a text file are chosen, imported to the temp folder and opened. Nothing is written over the
 * course file until the alignment has succeeded, so stopping or failing earlier leaves the
 * sentences as they were.
 */
#include "workflow/CourseController.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseFiles.h"
#include "course/CourseFolder.h"
#include "course/CourseIds.h"
#include "course/ExAudioFileReader.h"
#include "course/TranscriptCourse.h"
#include "tools/TranscriptPasteDialog.h"

// A transcript for the open course or a new one: the sentences cut where the
// text's sentences end, each word timed.
//==============================================================================
bool CourseController::pasteTranscript()
{
    if (! model->isCourseOpen() || ! model->isLearningMode())
        return false;

    stopSequencing();
    String text;

    if (! TranscriptPasteDialog::ask (text))
        return false;

    const auto transcript = TranscriptText::parse (text);

    // Text without a sentence ends here, before the course is saved or read.
    if (transcript.empty())
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"), TRANS ("The transcript holds no sentence."));
        return false;
    }

    return replaceSentencesWithTranscript (transcript);
}

// Works on the course file rather than the model: save, read, align, replace, write, open again.
// Returns true once the new sentences are in the file, and false with the old ones kept.
bool CourseController::replaceSentencesWithTranscript (const std::vector<TranscriptText::Sentence>& transcript)
{
    if (! model->isCourseOpen() || transcript.empty())
        return false;

    stopSequencing();
    // A copy of its own, as the path is needed again when the course is reopened at the end.
    const auto courseFile = model->getCourseFile();
    const auto unusable = TRANS ("The transcript can't be used; the sentences stay as they were.");
    String error;

    // What the learner did last is in the file before it is read.
    if (! model->saveCourse (&error))
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Ah oh"), unusable + "\r\n\r\n" + error);
        return false;
    }

    auto xml = CourseFiles::readCourseXml (courseFile, &error);
    // The model's reader serves only for its length; the alignment does not read from it.
    const auto* playing = model->getAudioReader();
    std::unique_ptr<AudioFormatReader> audio;

    if (xml != nullptr && formatManager != nullptr)
        audio.reset (formatManager->createReaderFor (CourseModel::getCourseAudioFile (*xml, courseFile)));

    if (xml == nullptr || audio == nullptr || playing == nullptr)
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Ah oh"), unusable + "\r\n\r\n" + error);
        return false;
    }

    // Asked before the alignment, so that nobody waits for a result and then declines it. Courses
    // without such work are not asked about.
    if (TranscriptCourse::carriesLearnerWork (*xml)
        && ! Dialogs::askToDestroy (MessageBoxIconType::QuestionIcon, TRANS ("Confirm"),
                                    TRANS ("The sentences hold your texts or marks. Replace them with the sentences of the transcript?")
                                        + "\r\n\r\n" + TRANS ("This action can't be undone.")))
        return false;

    // The alignment reads the recording through a reader of its own, on the
    // progress window's thread.
    const int64 length = jmin (audio->lengthInSamples, playing->lengthInSamples);
    // The new sentences are collected apart from xml, which stays whole if the alignment is
    // stopped or fails.
    XmlElement made (CourseIds::COURSE);
    TranscriptCourse::Outcome outcome;

    // The lambda fills outcome and made by reference; both are read after this call has returned.
    const bool completed = TranscriptPasteDialog::runBehindProgress (
        [&] (const std::function<void (double)>& progress, const std::function<bool()>& stop)
        { outcome = TranscriptCourse::align (transcript, *audio, length, made, progress, stop); });

    // The learner stopped it, so no message follows.
    if (! completed || outcome.cancelled)
        return false;

    // A run without an error can still find nothing; replacing then would leave the course without
    // sentences.
    if (outcome.error.isNotEmpty() || outcome.report.sentences == 0)
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"),
                              unusable + "\r\n\r\n"
                                  + (outcome.error.isNotEmpty() ? outcome.error
                                                                : TRANS ("None of its sentences was found in the recording.")));
        return false;
    }

    // Changes the xml in memory; the file changes with the write below.
    TranscriptCourse::replaceSentences (*xml, made);

    if (! CourseFiles::writeCourseXml (*xml, courseFile, &error))
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Ah oh"), unusable + "\r\n\r\n" + error);
        return false;
    }

    // The model still holds the old sentences until the file is opened again.
    openCourse (courseFile);
    // Comes after the reopening, so the numbers match the sentences now shown.
    tellUncertainSentences (outcome.report.uncertainIndices);
    return true;
}

void CourseController::tellUncertainSentences (const std::vector<int>& indices)
{
    if (indices.empty())
        return;

    const auto numbers = TranscriptCourse::describeNumbers (indices);

    if (window != nullptr)
        window->showStatusNote (TRANS ("Uncertain sentences:") + " " + numbers);

    Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"),
                          TRANS ("Sentences whose times are uncertain (the text and the recording may differ):") + " "
                              + numbers);
}

// Both files are chosen before anything is imported, so cancelling either dialog leaves the open
// course and the temp folder alone.
bool CourseController::chooseAndOpenWithTranscript()
{
    const auto startFolder = systemData != nullptr ? systemData->getRecordingFolder()
                                                   : File::getSpecialLocation (File::userHomeDirectory);
    const auto recording = Dialogs::chooseFileToOpen (TRANS ("Select an audio file and open it"), startFolder,
                                                      "*.mp3; *.wav; *.aiff; *.aif; *.wma; *.ogg; *.fla; *.flac");

    if (recording == File())
        return false;

    // A transcript found next to the recording is offered first; otherwise the dialog starts in
    // the recording's folder.
    const auto beside = TranscriptText::findBeside (recording);
    const auto transcript = Dialogs::chooseFileToOpen (TRANS ("Select the transcript of the recording"),
                                                       beside != File() ? beside : recording.getParentDirectory(),
                                                       "*.txt");

    if (transcript == File())
        return false;

    if (systemData != nullptr)
        systemData->rememberRecordingFolder (recording);

    // The import has to succeed before its xml in the temp folder is opened; a failure of either
    // leads to the message below.
    if (ExAudioFileReader::importAudioFile (recording, transcript)
        && openCourse (CourseFiles::getTempCourseFile (TempCourseFileKind::xml)))
        return true;

    // A course still open may have its own files in the temp folder, as imported ones do, so it is
    // emptied only when none is open.
    if (! model->isCourseOpen())
        CourseFolder::remove (SystemData::getTempFolder());

    Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Message"), TRANS ("File load failed!"));
    return false;
}
