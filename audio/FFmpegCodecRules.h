#pragma once

#include "base/JuceHeader.h"

extern "C"
{
   #include <libavcodec/avcodec.h>
}

// What the media reader knows of the codecs and containers it reads, and
// the conversion of decoded frames to float samples.
struct FFmpegCodecRules
{
    // A chunk holds about this much audio; reading anywhere decodes at most
    // one chunk plus its pre-roll. Where reading on keeps the decoder
    // running, short chunks cost nothing when reading straight through;
    // Opus needs a long pre-roll, so its chunks are short too, to keep a
    // random read as quick as the others', and shorter still where every
    // packet is CELT-only (`celtOnly`): that decoder settles within its
    // pre-roll wherever it starts, while a SILK or hybrid stream's decoder
    // may not, so there each extra chunk start is another chance of a
    // difference from a decode from the start.
    static double chunkSecondsFor (AVCodecID id, bool celtOnly = false);

    // Codecs whose output after the pre-roll is bit-identical to a decode
    // from the start: reading on from one chunk into the next keeps the
    // decoder running instead of starting a fresh one with its pre-roll.
    static bool codecDecodesExactlyAfterPreroll (AVCodecID id);

    // Codecs whose decoder, flushed, decodes as a new one would. (Not AAC:
    // its noise generator goes on where it was.)
    static bool flushGivesFirstState (AVCodecID id);

    // Containers whose audio packets are plain byte ranges of the file: the
    // reader reads them in place instead of keeping a copy.
    static bool packetsAreFileRanges (const char* container);

    // Enough of a packet to tell whether it is the same byte range: its size
    // and its first and last bytes.
    static uint64 hashBytes (const uint8_t* data, int size);

    // Whether an Opus packet is coded in the CELT-only mode, from its
    // table-of-contents byte.
    static bool opusPacketIsCeltOnly (const uint8_t* data, int size);

    // Samples (at 48 kHz) in one Opus packet, from its table-of-contents byte.
    static int opusPacketSamples (const uint8_t* data, int size);

    // The fewest samples a Vorbis packet gives (half its short block), from
    // the identification header in the codec's extradata; 0 if unreadable.
    static int vorbisFewestPacketSamples (const uint8_t* extradata, int size);

    // Converts a decoded frame's samples [0, count) to float, into dest at offset.
    static void convertFrame (const AVFrame& f, float* const* dest, int numDest, int offset, int count);

    // More packets than a hundred hours of AAC: a file that claims more is
    // broken, and its index stops there.
    static constexpr size_t maxPackets = 20 * 1000 * 1000;
};
