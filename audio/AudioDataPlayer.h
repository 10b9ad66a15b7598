#pragma once

#include "audio/TransportPlayer.h"

// A player for whole files or single readers, with a read-ahead buffer on its
// own thread. It is an audio callback of the process-wide device manager for
// its whole life, so it is heard beside the sentence player.
class AudioDataPlayer : public TransportPlayer<AudioDataPlayer>
{
public:
    AudioDataPlayer();
    ~AudioDataPlayer() override;

    // Takes ownership of the reader (null: no source). Stops without telling
    // the listeners; a play() that follows at once starts the new reader.
    void loadReader (AudioFormatReader* reader);

    // Opens the file with the process-wide format manager and loads it;
    // false when no reader could be made for it.
    bool loadFile (const File& file);

    void play();

private:
    bool hasSource() const override { return readerSource != nullptr; }

    TimeSliceThread readAheadThread { "AudioDataPlayer's TimeSliceThread" };
    std::unique_ptr<AudioFormatReaderSource> readerSource;
    bool addedToDevice = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDataPlayer)
};
