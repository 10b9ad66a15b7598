#pragma once

#include "base/JuceHeader.h"

// The reader FFmpegAudioFormat returns (what it guarantees and how it
// decodes: see there). Floating-point samples, one channel per channel of
// the audio track.
class FFmpegAudioReader : public AudioFormatReader
{
public:
    // Opens a reader of the stream's audio track, or nullptr when FFmpeg
    // finds none it can decode (the stream is deleted then only when asked).
    static FFmpegAudioReader* open (InputStream* in, bool deleteStreamIfOpeningFails);

    static constexpr const char* formatName = "FFmpeg media file";

    ~FFmpegAudioReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      int64 startSampleInFile, int numSamples) override;

    // The container as FFmpeg names it ("mp3", "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm"...).
    String getContainerName() const;
    // The codec's short and long names ("mp3float", "MP3 (MPEG audio layer 3)").
    String getCodecName() const;
    String getCodecDescription() const;

    // How the index was built: false when packet sizes gave the timeline,
    // true when the whole track had to be decoded once at opening.
    bool wasFullyDecodedAtOpening() const;
    // Whether its codec gives the same samples after a pre-roll as from the
    // start (MP3, WMA, Vorbis): then any range of the file can be decoded on
    // its own by another reader, with the very samples this one gives.
    bool decodesExactlyAfterPreroll() const;
    int getNumPackets() const;
    // How much audio a chunk holds on average, in seconds: a random read
    // decodes at most one chunk and its pre-roll.
    double getChunkSeconds() const;

    // For a reader that is read once, from a start onwards (an import's
    // analysis, a split): a read that follows the previous one goes on with
    // the decoder where it stopped, instead of starting the next chunk
    // afresh after its pre-roll. That saves the pre-roll (a third of the
    // work for Opus) and, for AAC, a new decoder a second. With AAC and Opus
    // the samples then differ in their last bits from those a player reads,
    // within what the format guarantees: the same reads in the same order
    // still give the same samples. Readers of other formats are left as
    // they are.
    static void readInOnePass (AudioFormatReader&);

private:
    FFmpegAudioReader (InputStream*);

    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFmpegAudioReader)
};
