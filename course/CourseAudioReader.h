#pragma once

#include "base/JuceHeader.h"

// The open course's audio, read by many at once: the sentence player's and
// the replay's read-ahead threads, the renderers and the split all read it
// through readers shared from the course's own. One read runs at a time.
//
// Closing it (the course closes or another one opens) waits for a read in
// progress and deletes the file's reader for every one sharing it; a reader
// that is still somewhere then reads silence and reports a failed read, so
// nothing ever reads through a reader that is gone.
class CourseAudioReader : public AudioFormatReader
{
public:
    // Takes ownership of the file's reader (which must not be null).
    explicit CourseAudioReader (AudioFormatReader* fileReader);
    ~CourseAudioReader() override;

    // Another reader of the same audio, sharing this one's file reader.
    std::unique_ptr<CourseAudioReader> share() const;

    // Deletes the file's reader for everyone sharing it, once a read in
    // progress has finished.
    void close();
    bool isClosed() const;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      int64 startSampleInFile, int numSamples) override;

private:
    struct Shared;
    CourseAudioReader (std::shared_ptr<Shared> sharedReader, const String& formatName);
    void copyFormat (const AudioFormatReader& other);

    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CourseAudioReader)
};
