#include "course/ExAudioFileReader.h"
#include "course/CourseFiles.h"
#include "base/SafeXml.h"
#include "base/Dialogs.h"
#include "base/SystemData.h"
#include "course/CourseFolder.h"
#include "course/SubtitleStreamChooser.h"
#include "course/TextEncodingChooser.h"

ExAudioFileReader::ExAudioFileReader (const File& sourceFile, const String& courseName, const File& targetFolder)
    : ThreadWithProgressWindow (TRANS ("Reading and parsing audio data..."), true, true, 10000),
      staging (targetFolder, courseName),
      importer (sourceFile, courseName, staging.getFolder())
{
}

ExAudioFileReader::~ExAudioFileReader() = default;

bool ExAudioFileReader::runImport (bool createCourseFiles)
{
    if (! importer.openSource())
    {
        const auto& problem = importer.getSourceProblem();
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"),
                              problem.isEmpty() ? TRANS ("Invalid audio file!")
                                                : TRANS ("Invalid audio file!") + "\r\n\r\n" + problem);
        return false;
    }

    // The questions about subtitles are asked here, before the work goes
    // behind the progress window.
    if (createCourseFiles)
    {
        importer.readSubtitleFiles (SubtitleStreamChooser::askFile, TextEncodingChooser::ask);
        importer.findEmbeddedSubtitles (SubtitleStreamChooser::ask);
    }

    if (! staging.isReady())
    {
        importer.closeSource();
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"), TRANS ("Create course files failed!"));
        return false;
    }

    // The subtitles beside the recording are read on the import's thread,
    // behind the progress window, with the waveform.
    writeCourseXml = createCourseFiles;
    courseXmlWritten = ! createCourseFiles;
    waveformWritten = false;
    const bool completed = runThread();
    importer.closeSource();

    if (! courseXmlWritten && importer.wasAlignmentCancelled())
        return false;

    if (! courseXmlWritten)
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"),
                              importer.hasTooManySentences() ? SafeXml::tooManySentencesText()
                                                             : TRANS ("Create course files failed!"));
        return false;
    }

    if (! completed)
        return false;

    if (! waveformWritten || ! staging.commit())
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"), TRANS ("Create course files failed!"));
        return false;
    }

    for (auto& notice : importer.getNotices())
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"), notice);

    return true;
}

void ExAudioFileReader::run()
{
    setProgress (-1.0);

    // A transcript is aligned first, with progress of its own.
    if (writeCourseXml && importer.findTranscript() != File())
    {
        setStatusMessage (TRANS ("Aligning the transcript with the recording..."));
        importer.setAlignmentCallbacks ([this] (double p) { setProgress (jlimit (0.0, 1.0, p)); },
                                        [this] { return threadShouldExit(); });
    }

    if (writeCourseXml && ! (courseXmlWritten = importer.createCourseXml()))
        return;

    setStatusMessage ({});

    importer.buildWaveform ([this] (double proportion) { setProgress (jlimit (0.0, 1.0, proportion)); },
                            [this] { return threadShouldExit(); });

    // Written even after a cancel, from what was read so far; the importing
    // caller then discards the whole temp folder.
    setProgress (-1.0);
    setStatusMessage (TRANS ("Writing waveform data..."));
    waveformWritten = importer.writeWaveformFile();
}

bool ExAudioFileReader::createCourseXml()
{
    return importer.createCourseXml();
}

void ExAudioFileReader::readLyricsFile (const File& lrcFile, XmlElement& course) const
{
    importer.readLyricsFile (lrcFile, course);
}

String ExAudioFileReader::lrcTimeToSamples (const String& tag) const
{
    return importer.lrcTimeToSamples (tag);
}

bool ExAudioFileReader::importAudioFile (const File& source, const File& transcript)
{
    const auto tempFolder = SystemData::getTempFolder();
    ExAudioFileReader reader (source, CourseFiles::makeDateStamp (true), tempFolder);

    if (transcript != File())
        reader.setTranscriptFile (transcript);

    if (reader.runImport (true))
        return true;

    CourseFolder::remove (tempFolder);
    return false;
}
