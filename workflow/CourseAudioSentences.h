#pragma once

#include "workflow/MobileFile.h"

// The sentences of a course read straight from its course XML and its audio,
// without opening the course: what vxtool renders. The audio is the file
// named by "AudioFile" while the course is learned ("NowStatus" 0), else the
// course name + ".ogg" beside the XML.
class CourseAudioSentences : public MobileFile::Sentences
{
public:
    CourseAudioSentences() = default;

    // False with a message in `error` when the XML or its audio can't be read.
    bool load (const File& courseXml, String& error);

    int getNumSentences() const override { return sentences.size(); }
    // Null for an index outside the sentences or a range outside the audio.
    AudioFormatReader* createSentenceReader (int index) override;
    bool isFamiliar (int index) const override;

    // The XML file's name without extension.
    const String& getCourseName() const noexcept { return courseName; }
    const File& getAudioFile() const noexcept { return audioFile; }

private:
    struct Sentence { int64 start = 0, end = 0; bool needReview = false; };

    std::unique_ptr<AudioFormatReader> audioReader;
    Array<Sentence> sentences;
    String courseName;
    File audioFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CourseAudioSentences)
};
