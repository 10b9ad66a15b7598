#pragma once

// The media reader's state, shared by its two halves: the opening, which
// builds the packet index and plans the timeline (FFmpegAudioReaderIndex.cpp),
// and the decoding of chunks for reads (FFmpegAudioReader.cpp).
#include "audio/FFmpegAudioReader.h"
#include "audio/FFmpegPacketCopy.h"

extern "C"
{
   #include <libavformat/avformat.h>
   #include <libavcodec/avcodec.h>
   #include <libavcodec/vorbis_parser.h>
   #include <libavutil/avutil.h>
   #include <libavutil/intreadwrite.h>
}

#include <vector>

struct FFmpegAudioReader::Impl
{
    // One packet of the audio track: where its bytes are (in the file, or in
    // the packet copy), and how many samples of its decoded output belong to
    // the timeline (before the plan, how many its decoding gives). A packet
    // with pos < 0 stands for draining the decoder. Twelve bytes, as long
    // recordings have millions: files up to 128 GB, packets up to 32 MB.
   #pragma pack (push, 4)
    struct Packet
    {
        int64 pos : 38;
        int64 size : 26;
        int32 keep;
    };
   #pragma pack (pop)

    static constexpr int64 maxPacketPos = ((int64) 1 << 37) - 1;
    static constexpr int maxPacketSize = (1 << 25) - 1;

    // A chunk's decoded samples.
    struct Slot
    {
        int chunk = -1;
        AudioBuffer<float> buffer;
        int decoded = 0;
        int nextPacket = 0;
        uint64 lastUse = 0;
    };

    explicit Impl (InputStream& s) : source (s), base (s.getPosition()) {}

    ~Impl()
    {
        avcodec_free_context (&decoder);
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_parameters_free (&params);
    }

    //==========================================================================
    // Reads the track's packets and plans its timeline; false when FFmpeg
    // finds no audio it can decode.
    bool open (const String& fileNameHint);

    //==========================================================================
    // Demuxes the whole audio track once, without decoding: the packet list,
    // the decoded size of each packet where the codec or container tells it,
    // and the encoder delay and padding marks.
    bool scan (const String& fileNameHint, bool copyPackets);

    bool readPackets (AVFormatContext& fc, bool copyPackets);
    bool readPacketBytes (int index, MemoryBlock& data);
    bool readPacketInto (int index, void* dest);

    // The first and last byte of packets [first, end).
    std::pair<int64, int64> byteRange (int first, int end) const;

    // The bytes of packets [first, end), read in one go when they lie close
    // together (they do, except in video files with much video between).
    void loadSpan (int first, int end);

    // Packets read in place must be exactly the bytes the demuxer gave: a
    // sample of them is read back and compared.
    bool verifyFileRanges();

    //==========================================================================
    AVCodecContext* openDecoder();

    // A decoder in its first state. Flushing one is much cheaper than
    // opening a new one (no tables, no allocations), and gives the same
    // state for the codecs that keep no history beyond what a flush clears.
    bool restartDecoder();

    // Decodes one packet (or drains the decoder) into packetOutput, or into
    // `into` from sample `at` on; returns the number of samples it gave.
    // `grow` lets packetOutput grow (opening only); otherwise output beyond
    // the buffer's end is dropped.
    int decodePacket (int index, bool grow, AudioBuffer<float>* into = nullptr, int at = 0);

    void noteFirstFrame();

    //==========================================================================
    // Decodes the first packets to learn the real output (rate, channels, the
    // decoder's own start delay) and to check the sizes the scan planned.
    // When the codec delays its output or any planned size is unknown or
    // wrong, the whole track is decoded once to measure every packet.
    bool calibrate();

    bool isWmaWithoutBitReservoir() const;

    // The last packets, decoded after a pre-roll, give the planned sizes, and
    // draining the decoder gives one frame more, which joins the timeline.
    bool checkLastPacketsAndDrain();

    //==========================================================================
    // The timeline: which samples of each packet's output are kept (the
    // encoder delay and padding are dropped as FFmpeg's own decoding drops
    // them), and the chunks.
    bool plan();

    //==========================================================================
    int chunkFor (int64 sample) const;
    int skipFor (int index) const;
    int chunkLength (int chunk) const;
    void startChunk (Slot& s);

    // The decoder goes on from the end of the previous chunk, which it has
    // just decoded: no pre-roll needed.
    void continueChunk (Slot& s);

    void decodeNext (Slot& s);
    Slot& fill (int chunk, int needed);
    void read (float* const* dest, int numDest, int offset, int64 start, int num);

    int numChannelsInt() const { return (int) numChannels; }

    struct Mark
    {
        int index, skip, discard;
    };

    InputStream& source;
    const int64 base;

    const AVCodec* codec = nullptr;
    AVCodecParameters* params = nullptr;
    AVRational timeBase { 1, 1 };
    String containerName;

    std::vector<Packet> packets;
    std::vector<std::pair<int, int>> skips;
    std::vector<int64> chunkStarts;
    int packetsPerChunk = 1, prerollPackets = 0;
    bool fullyDecoded = false, continuesAcrossChunks = false, flushRestarts = false, straightOn = false;
    // An Opus stream with no SILK or hybrid packet.
    bool opusCeltOnly = false;

    // Only while opening.
    std::vector<std::pair<int, int64>> durations;
    std::vector<Mark> marks;
    std::vector<std::pair<int, uint64>> hashes;
    std::pair<int, uint64> lastHash;
    bool retryWithCopy = false;

    std::unique_ptr<FFmpegPacketCopy> copyStore;
    InputStream* packetSource = nullptr;

    static constexpr int64 maxSpanBytes = 2 * 1024 * 1024;
    MemoryBlock span;
    int64 spanStart = 0, spanEnd = 0;

    AVCodecContext* decoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AudioBuffer<float> packetOutput;
    int packetOutputCount = 0;

    bool firstFrame = true;
    int firstFrameRate = 0, firstFrameChannels = 0, decoderSkip = 0;

    Slot slots[2];
    Slot* decoderSlot = nullptr;
    uint64 useCounter = 0;

    // The reader's public fields, copied there after opening.
    unsigned int numChannels = 0;
    double sampleRate = 0;
    int64 length = 0;
};
