#pragma once

#include "course/CourseImporter.h"
#include "course/ImportStaging.h"

// Imports an audio file as a new course behind a progress window ("Reading
// and parsing audio data..."), or rebuilds only the waveform cache of a
// freshly rendered course audio. The work is CourseImporter's.
class ExAudioFileReader : public ThreadWithProgressWindow
{
public:
    ExAudioFileReader (const File& sourceFile, const String& courseName, const File& targetFolder);
    ~ExAudioFileReader() override;

    // Checks the source; while the window shows progress, writes the course
    // XML when createCourseFiles (reading the subtitles beside the source)
    // and builds and writes the waveform cache;
    // and moves the finished files into the target folder. True when all of
    // it succeeded and the learner did not cancel; failures are reported in
    // a box.
    bool runImport (bool createCourseFiles);

    void run() override;

    bool createCourseXml();
    void readLyricsFile (const File& lrcFile, XmlElement& course) const;
    String lrcTimeToSamples (const String& tag) const;

    double getSourceSampleRate() const noexcept { return importer.getSourceSampleRate(); }
    int64 getSourceLength() const noexcept { return importer.getSourceLength(); }

    // Imports a file into the temp folder under a new date-time course
    // name; on failure the temp folder is deleted. The caller then loads
    // the temp folder's course XML. A transcript given is aligned to the
    // recording instead of the files beside it.
    static bool importAudioFile (const File& source, const File& transcript = {});

    void setTranscriptFile (const File& file) { importer.setTranscriptFile (file); }

private:
    // The files are built in a hidden staging folder and moved into the
    // target folder only when whole.
    ImportStaging staging;
    CourseImporter importer;
    bool writeCourseXml = false, courseXmlWritten = false, waveformWritten = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExAudioFileReader)
};
