#include "course/ExAudioFileReader.h"
#include "course/CourseFiles.h"
#include "course/CourseFolder.h"
#include "app/Dialogs.h"
#include "app/SystemData.h"
#include "course/SubtitleStreamChooser.h"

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
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"), TRANS ("Invalid audio file!"));
        return false;
    }

    if (createCourseFiles)
        importer.findEmbeddedSubtitles (SubtitleStreamChooser::ask);

    if (! staging.isReady() || (createCourseFiles && ! importer.createCourseXml()))
    {
        importer.closeSource();
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"), TRANS ("Create course files failed!"));
        return false;
    }

    waveformWritten = false;
    const bool completed = runThread();
    importer.closeSource();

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

bool ExAudioFileReader::importAudioFile (const File& source)
{
    const auto tempFolder = SystemData::getTempFolder();
    ExAudioFileReader reader (source, CourseFiles::makeDateStamp (true), tempFolder);

    if (reader.runImport (true))
        return true;

    CourseFolder::remove (tempFolder);
    return false;
}
