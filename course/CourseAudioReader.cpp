/*
 * Lets several reader objects draw on one file reader, kept with its lock in a block they own
 * jointly. Each object holds its own copy of the format fields, so these outlast the file reader.
 * Closing through one object closes it for all, and later reads give zeros and return false.
 */
#include "course/CourseAudioReader.h"

struct CourseAudioReader::Shared
{
    CriticalSection lock;
    std::unique_ptr<AudioFormatReader> fileReader;
};

// Takes ownership; fileReader must not be null, as its format name is read before the body runs.
CourseAudioReader::CourseAudioReader (AudioFormatReader* fileReader)
    : AudioFormatReader (nullptr, fileReader->getFormatName()),
      shared (std::make_shared<Shared>())
{
    shared->fileReader.reset (fileReader);
    copyFormat (*fileReader);
}

CourseAudioReader::CourseAudioReader (std::shared_ptr<Shared> sharedReader, const String& formatName)
    : AudioFormatReader (nullptr, formatName),
      shared (std::move (sharedReader))
{
}

CourseAudioReader::~CourseAudioReader() = default;

void CourseAudioReader::copyFormat (const AudioFormatReader& other)
{
    sampleRate = other.sampleRate;
    bitsPerSample = other.bitsPerSample;
    lengthInSamples = other.lengthInSamples;
    numChannels = other.numChannels;
    usesFloatingPointData = other.usesFloatingPointData;
    metadataValues = other.metadataValues;
}

std::unique_ptr<CourseAudioReader> CourseAudioReader::share() const
{
    std::unique_ptr<CourseAudioReader> copy (new CourseAudioReader (shared, getFormatName()));
    copy->copyFormat (*this);
    return copy;
}

void CourseAudioReader::close()
{
    // Declared outside the locked scope, so the file reader is destroyed after the lock is
    // released; a read under way finishes first.
    std::unique_ptr<AudioFormatReader> going;

    {
        const ScopedLock sl (shared->lock);
        going = std::move (shared->fileReader);
    }
}

bool CourseAudioReader::isClosed() const
{
    const ScopedLock sl (shared->lock);
    return shared->fileReader == nullptr;
}

bool CourseAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     int64 startSampleInFile, int numSamples)
{
    const ScopedLock sl (shared->lock);

    if (shared->fileReader != nullptr)
        return shared->fileReader->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer,
                                                startSampleInFile, numSamples);

    // Offset 100 with 50 samples clears entries 100 to 149 of each non-null channel.
    for (int i = 0; i < numDestChannels; ++i)
        if (destChannels[i] != nullptr)
            zeromem (destChannels[i] + startOffsetInDestBuffer, sizeof (int) * (size_t) jmax (0, numSamples));

    return false;
}
