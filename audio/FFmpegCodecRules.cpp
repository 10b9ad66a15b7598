/*
 * Answers questions about codecs, containers and raw packet bytes, and turns decoded frames into
 * float samples. Nothing is kept between calls: each result follows from the arguments alone. The
 * list in codecDecodesExactlyAfterPreroll is the base of two other answers, as the chunk length
 * and the flush rule both consult it and add Opus themselves, so a codec added there changes all
 * three. The two packet length parsers give 0 for what they cannot read.
 */
#include "audio/FFmpegCodecRules.h"

extern "C"
{
   #include <libavutil/avutil.h>
}

#include <cstring>

double FFmpegCodecRules::chunkSecondsFor (AVCodecID id, bool celtOnly)
{
    if (id == AV_CODEC_ID_OPUS && celtOnly)
        return 0.25;

    // The condition is the whole `||` expression, so Opus and the exact codecs get 0.5 s and the
    // rest, AAC for one, get 1.0 s.
    return id == AV_CODEC_ID_OPUS || codecDecodesExactlyAfterPreroll (id) ? 0.5 : 1.0;
}

bool FFmpegCodecRules::codecDecodesExactlyAfterPreroll (AVCodecID id)
{
    switch (id)
    {
        case AV_CODEC_ID_MP1: case AV_CODEC_ID_MP2: case AV_CODEC_ID_MP3:
        case AV_CODEC_ID_WMAV1: case AV_CODEC_ID_WMAV2:
        case AV_CODEC_ID_VORBIS: case AV_CODEC_ID_FLAC:
            return true;
        default:
            return false;
    }
}

bool FFmpegCodecRules::flushGivesFirstState (AVCodecID id)
{
    // Opus is added here but kept out of the exact list: a flush takes its decoder back to the
    // start, yet its output after a pre-roll may still differ from a decode from the start.
    return codecDecodesExactlyAfterPreroll (id) || id == AV_CODEC_ID_OPUS;
}

bool FFmpegCodecRules::packetsAreFileRanges (const char* container)
{
    // The whole name must match: the last entry is one demuxer name with commas in it, so "mp4"
    // alone gives false. `container` must not be null.
    for (auto* name : { "mp3", "aac", "ac3", "eac3", "mov,mp4,m4a,3gp,3g2,mj2" })
        if (std::strcmp (container, name) == 0)
            return true;

    return false;
}

uint64 FFmpegCodecRules::hashBytes (const uint8_t* data, int size)
{
    // The size goes into the starting value, so packets with equal ends but different lengths
    // start from different states.
    uint64 h = 14695981039346656037ull ^ (uint64) size;
    auto add = [&h] (uint8_t b) { h = (h ^ b) * 1099511628211ull; };

    for (int i = 0; i < jmin (size, 32); ++i)
        add (data[i]);

    // Starting no earlier than 32 keeps bytes from being added twice. With 100 bytes the loops
    // take 0 - 31 and 68 - 99, with 40 bytes 0 - 31 and 32 - 39, and with 20 bytes this loop does
    // not run.
    for (int i = jmax (32, size - 32); i < size; ++i)
        add (data[i]);

    return h;
}

bool FFmpegCodecRules::opusPacketIsCeltOnly (const uint8_t* data, int size)
{
    // Configurations 16 - 31 of the table of contents are CELT-only.
    return size >= 1 && (data[0] >> 3) >= 16;
}

int FFmpegCodecRules::opusPacketSamples (const uint8_t* data, int size)
{
    if (size < 1)
        return 0;

    const int config = data[0] >> 3;
    int frameSamples;

    // 10, 20, 40 and 60 ms at 48 kHz, picked by the low two bits of the configuration.
    static const int silkFrameSamples[] = { 480, 960, 1920, 2880 };

    // Three ranges: below 12 SILK, 12 - 15 hybrid with 10 or 20 ms, and from 16 CELT, where the
    // shift gives 120, 240, 480 or 960 samples (2.5 - 20 ms).
    if (config < 12)        frameSamples = silkFrameSamples[config & 3];
    else if (config < 16)   frameSamples = (config & 1) ? 960 : 480;
    else                    frameSamples = 120 << (config & 3);

    int frames = 1;

    // The low two bits tell how many frames the packet holds. Code 3 puts the count in the low six
    // bits of the second byte; without that byte the count, and so the result, is 0.
    switch (data[0] & 3)
    {
        case 0:  frames = 1; break;
        case 1:
        case 2:  frames = 2; break;
        default: frames = size >= 2 ? (data[1] & 0x3f) : 0; break;
    }

    // A first byte of 0xff is configuration 31 with code 3: 960 samples a frame. A second byte of
    // 3 then gives 2880, while 7 would give 6720, over the limit, and so 0.
    const int total = frames * frameSamples;
    return total <= 5760 ? total : 0;  // 120 ms at most
}

int FFmpegCodecRules::vorbisFewestPacketSamples (const uint8_t* extradata, int size)
{
    // Three headers in Xiph lacing: the count less one, the first two sizes
    // as runs of 255 and a rest, then the headers, the identification first.
    if (extradata == nullptr || size < 2 || extradata[0] != 2)
        return 0;

    int at = 1;

    // Only steps over the two sizes; each run ends with its first byte below 255. Bytes 2, 30,
    // 255, 45 stand for sizes 30 and 300 (255 + 45), and `at` goes from 1 to 2 to 4, where the
    // first header starts.
    for (int header = 0; header < 2; ++header)
        while (at < size && extradata[at++] == 255) {}

    // "\x01vorbis", version, channels, rate, three bitrates, then the two
    // block sizes as powers of two in one byte.
    if (at + 30 > size || extradata[at] != 1 || std::memcmp (extradata + at + 1, "vorbis", 6) != 0)
        return 0;

    // The low four bits hold the short block's exponent: 8 means 256 samples, so the result is
    // 128. Exponents outside 6 - 13 are not valid in Vorbis and give 0.
    const int shortBlockBits = extradata[at + 28] & 0x0f;
    return shortBlockBits >= 6 && shortBlockBits <= 13 ? (1 << shortBlockBits) / 2 : 0;
}

// Writes all `numDest` channels, with silence where the frame has none; frame channels beyond
// `numDest` are dropped. `count` must not exceed the samples in the frame, and each dest needs
// room for offset + count.
void FFmpegCodecRules::convertFrame (const AVFrame& f, float* const* dest, int numDest, int offset, int count)
{
    const auto format = (AVSampleFormat) f.format;
    const int frameChannels = f.ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar (format) != 0;
    // Planar and interleaved variants of a sample type share one case below; the layout is dealt
    // with by base, stride and first.
    const auto packed = av_get_packed_sample_fmt (format);

    for (int c = 0; c < numDest; ++c)
    {
        float* d = dest[c] + offset;

        if (c >= frameChannels || f.extended_data == nullptr)
        {
            FloatVectorOperations::clear (d, count);
            continue;
        }

        // Planar frames have one buffer per channel. Interleaved ones have a single buffer, where
        // sample i of channel c lies at i * frameChannels + c.
        const uint8_t* base = planar ? f.extended_data[c] : f.extended_data[0];
        const int stride = planar ? 1 : frameChannels;
        const int first = planar ? 0 : c;

        auto convert = [&] (auto sampleType, double scale, double bias)
        {
            using T = decltype (sampleType);
            auto* s = reinterpret_cast<const T*> (base) + first;

            for (int i = 0; i < count; ++i)
                d[i] = (float) (((double) s[i * stride] - bias) * scale);
        };

        switch (packed)
        {
            // Unsigned bytes have their zero at 128: 0 becomes -1.0, 128 becomes 0.0 and 255 about
            // 0.992. The signed types need only the scale, so a 16-bit -32768 becomes -1.0.
            case AV_SAMPLE_FMT_U8:  convert (uint8_t(), 1.0 / 128.0, 128.0); break;
            case AV_SAMPLE_FMT_S16: convert (int16_t(), 1.0 / 32768.0, 0.0); break;
            case AV_SAMPLE_FMT_S32: convert (int32_t(), 1.0 / 2147483648.0, 0.0); break;
            case AV_SAMPLE_FMT_S64: convert (int64_t(), 1.0 / 9223372036854775808.0, 0.0); break;
            case AV_SAMPLE_FMT_DBL: convert (double(), 1.0, 0.0); break;
            case AV_SAMPLE_FMT_FLT:
            {
                auto* s = reinterpret_cast<const float*> (base) + first;

                if (stride == 1)
                    FloatVectorOperations::copy (d, s, count);
                else
                    for (int i = 0; i < count; ++i)
                        d[i] = s[i * stride];
                break;
            }
            default: FloatVectorOperations::clear (d, count); break;
        }
    }
}
