#include "audio/FFmpegAudioReader.h"
#include "audio/FFmpegCodecRules.h"
#include "audio/FFmpegInput.h"
#include "audio/FFmpegPacketCopy.h"

extern "C"
{
   #include <libavformat/avformat.h>
   #include <libavcodec/avcodec.h>
   #include <libavcodec/vorbis_parser.h>
   #include <libavutil/avutil.h>
   #include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <vector>

//==============================================================================
struct FFmpegAudioReader::Impl
{
    // One packet of the audio track: where its bytes are (in the file, or in
    // the packet copy), and how many samples of its decoded output belong to
    // the timeline. A packet with pos < 0 stands for draining the decoder.
    struct Packet
    {
        int64 pos;
        int32 size;
        int32 keep;
    };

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
    bool open (const String& fileNameHint)
    {
        frame = av_frame_alloc();
        packet = av_packet_alloc();

        if (frame == nullptr || packet == nullptr)
            return false;

        if (! scan (fileNameHint, false))
            if (! retryWithCopy || ! scan (fileNameHint, true))
                return false;

        if (packetSource == &source && ! verifyFileRanges())
            if (! scan (fileNameHint, true))
                return false;

        return calibrate() && plan();
    }

    //==========================================================================
    // Demuxes the whole audio track once, without decoding: the packet list,
    // the decoded size of each packet where the codec or container tells it,
    // and the encoder delay and padding marks.
    bool scan (const String& fileNameHint, bool copyPackets)
    {
        packets.clear();
        counts.clear();
        durations.clear();
        marks.clear();
        hashes.clear();
        avcodec_parameters_free (&params);
        codec = nullptr;
        copyStore.reset();
        packetSource = nullptr;
        retryWithCopy = false;

        const bool ok = useFFmpegDemuxer (source, base, fileNameHint,
                                          [&] (AVFormatContext& fc) { return readPackets (fc, copyPackets); });

        if (ok && copyStore != nullptr)
        {
            copyStore->finish();
            packetSource = copyStore->getStream();
        }

        return ok && packetSource != nullptr && ! packets.empty();
    }

    bool readPackets (AVFormatContext& fc, bool copyPackets)
    {
        if (avformat_find_stream_info (&fc, nullptr) < 0)
            return false;

        const AVCodec* found = nullptr;
        const int streamIndex = av_find_best_stream (&fc, AVMEDIA_TYPE_AUDIO, -1, -1, &found, 0);

        if (streamIndex < 0 || found == nullptr)
            return false;

        for (unsigned int i = 0; i < fc.nb_streams; ++i)
            if ((int) i != streamIndex)
                fc.streams[i]->discard = AVDISCARD_ALL;

        auto* stream = fc.streams[streamIndex];

        if (stream->codecpar->ch_layout.nb_channels <= 0 && stream->codecpar->sample_rate <= 0)
            return false;

        codec = found;
        params = avcodec_parameters_alloc();

        if (params == nullptr || avcodec_parameters_copy (params, stream->codecpar) < 0)
            return false;

        timeBase = stream->time_base;
        containerName = fc.iformat->name;

        const bool inPlace = ! copyPackets && FFmpegCodecRules::packetsAreFileRanges (fc.iformat->name);

        if (inPlace)
            packetSource = &source;
        else
            copyStore = std::make_unique<FFmpegPacketCopy>();

        const bool isOpus = params->codec_id == AV_CODEC_ID_OPUS;

        // Room for the packets the length and frame size promise, so that the
        // lists don't grow by copying (which needs three times their size).
        const int frameSize = params->frame_size > 0 ? params->frame_size : isOpus ? 960 : 0;

        if (frameSize > 0 && fc.duration > 0 && params->sample_rate > 0)
        {
            const double frames = (double) fc.duration / AV_TIME_BASE * params->sample_rate / frameSize;
            const auto expected = (size_t) jlimit (0.0, (double) FFmpegCodecRules::maxPackets, frames * 1.02 + 16.0);
            packets.reserve (expected);
            counts.reserve (expected);
            durations.reserve (expected);
        }

        // A Vorbis packet's output overlaps the previous packet's block: its
        // size follows from the two block sizes, which the stream's headers
        // and each packet's mode tell. The first packet gives nothing.
        struct VorbisParser
        {
            AVVorbisParseContext* context = nullptr;
            ~VorbisParser() { av_vorbis_parse_free (&context); }
        } vorbis;

        if (params->codec_id == AV_CODEC_ID_VORBIS && params->extradata != nullptr)
            vorbis.context = av_vorbis_parse_init (params->extradata, params->extradata_size);

        while (packets.size() < FFmpegCodecRules::maxPackets && av_read_frame (&fc, packet) >= 0)
        {
            if (packet->stream_index == streamIndex && packet->size > 0)
            {
                const auto index = (int) packets.size();
                Packet p { -1, packet->size, 0 };

                if (inPlace)
                {
                    if (packet->pos < 0)
                    {
                        av_packet_unref (packet);
                        retryWithCopy = true;
                        return false;
                    }

                    p.pos = packet->pos;
                    lastHash = { index, FFmpegCodecRules::hashBytes (packet->data, packet->size) };

                    if (index < 8 || index % 256 == 0)
                        hashes.push_back (lastHash);
                }
                else
                {
                    p.pos = copyStore->append (packet->data, packet->size);

                    if (p.pos < 0)
                    {
                        av_packet_unref (packet);
                        return false;
                    }
                }

                int count = av_get_audio_frame_duration2 (params, packet->size);

                if (count <= 0 && isOpus)
                    count = FFmpegCodecRules::opusPacketSamples (packet->data, packet->size);

                if (vorbis.context != nullptr)
                {
                    count = av_vorbis_parse_frame (vorbis.context, packet->data, packet->size);

                    if (index == 0 && count > 0)
                        count = 0;
                    else if (index > 0 && count == 0)
                        count = -1;
                }

                size_t sideSize = 0;

                if (auto* side = av_packet_get_side_data (packet, AV_PKT_DATA_SKIP_SAMPLES, &sideSize))
                    if (sideSize >= 10)
                        marks.push_back ({ index, (int) (AV_RL32 (side) & 0x7fffffffu),
                                                  (int) (AV_RL32 (side + 4) & 0x7fffffffu) });

                packets.push_back (p);
                counts.push_back (jmax (0, count));
                durations.push_back (vorbis.context != nullptr ? 0 : packet->duration);
            }

            av_packet_unref (packet);
        }

        if (inPlace && ! packets.empty())
            hashes.push_back (lastHash);

        return true;
    }

    bool readPacketBytes (int index, MemoryBlock& data)
    {
        data.setSize ((size_t) packets[(size_t) index].size);
        return readPacketInto (index, data.getData());
    }

    bool readPacketInto (int index, void* dest)
    {
        const auto& p = packets[(size_t) index];

        if (p.pos >= spanStart && p.pos + p.size <= spanEnd)
        {
            memcpy (dest, addBytesToPointer (span.getData(), p.pos - spanStart), (size_t) p.size);
            return true;
        }

        return packetSource->setPosition (packetSource == &source ? base + p.pos : p.pos)
            && packetSource->read (dest, p.size) == p.size;
    }

    // The first and last byte of packets [first, end).
    std::pair<int64, int64> byteRange (int first, int end) const
    {
        int64 low = std::numeric_limits<int64>::max(), high = 0;

        for (int k = first; k < end; ++k)
        {
            const auto& p = packets[(size_t) k];

            if (p.pos >= 0)
            {
                low = jmin (low, p.pos);
                high = jmax (high, p.pos + p.size);
            }
        }

        return { low, high };
    }

    // The bytes of packets [first, end), read in one go when they lie close
    // together (they do, except in video files with much video between).
    void loadSpan (int first, int end)
    {
        spanStart = spanEnd = 0;
        const auto [low, high] = byteRange (first, end);

        if (high <= low || high - low > (int64) span.getSize())
            return;

        if (packetSource->setPosition (packetSource == &source ? base + low : low)
             && packetSource->read (span.getData(), (int) (high - low)) == (int) (high - low))
        {
            spanStart = low;
            spanEnd = high;
        }
    }

    // Packets read in place must be exactly the bytes the demuxer gave: a
    // sample of them is read back and compared.
    bool verifyFileRanges()
    {
        if (packets.empty())
            return false;

        MemoryBlock data;

        for (auto& h : hashes)
        {
            if (h.first >= (int) packets.size() || ! readPacketBytes (h.first, data))
                return false;

            if (FFmpegCodecRules::hashBytes ((const uint8_t*) data.getData(), (int) data.getSize()) != h.second)
                return false;
        }

        hashes.clear();
        return true;
    }

    //==========================================================================
    AVCodecContext* openDecoder()
    {
        auto* c = avcodec_alloc_context3 (codec);

        if (c == nullptr)
            return nullptr;

        if (avcodec_parameters_to_context (c, params) < 0)
        {
            avcodec_free_context (&c);
            return nullptr;
        }

        // One thread, no frame delay; the decoder never drops samples by itself:
        // the index decides what belongs to the timeline.
        c->thread_count = 1;
        c->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
        c->pkt_timebase = timeBase;
        c->request_sample_fmt = AV_SAMPLE_FMT_FLTP;

        if (avcodec_open2 (c, codec, nullptr) < 0)
            avcodec_free_context (&c);

        return c;
    }

    // A decoder in its first state. Flushing one is much cheaper than
    // opening a new one (no tables, no allocations), and gives the same
    // state for the codecs that keep no history beyond what a flush clears.
    bool restartDecoder()
    {
        if (decoder != nullptr && flushRestarts)
        {
            avcodec_flush_buffers (decoder);
            return true;
        }

        avcodec_free_context (&decoder);
        decoder = openDecoder();
        return decoder != nullptr;
    }

    // Decodes one packet (or drains the decoder) into packetOutput; returns
    // the number of samples it gave. `grow` lets the buffer grow (opening
    // only); otherwise output beyond its size is dropped.
    int decodePacket (int index, bool grow)
    {
        packetOutputCount = 0;

        if (decoder == nullptr)
            return 0;

        const auto& p = packets[(size_t) index];
        int sent;

        if (p.pos < 0)
        {
            sent = avcodec_send_packet (decoder, nullptr);
        }
        else
        {
            sent = av_new_packet (packet, p.size);

            if (sent == 0)
            {
                if (readPacketInto (index, packet->data))
                    sent = avcodec_send_packet (decoder, packet);
                else
                    sent = AVERROR_INVALIDDATA;
            }

            av_packet_unref (packet);
        }

        if (sent < 0 && sent != AVERROR (EAGAIN) && sent != AVERROR_EOF)
            return 0;

        while (avcodec_receive_frame (decoder, frame) >= 0)
        {
            if (firstFrame)
                noteFirstFrame();

            int n = frame->nb_samples;

            if (grow && packetOutputCount + n > packetOutput.getNumSamples())
                packetOutput.setSize (packetOutput.getNumChannels(), packetOutputCount + n, true, false, true);

            n = jmin (n, packetOutput.getNumSamples() - packetOutputCount);

            if (n > 0)
            {
                FFmpegCodecRules::convertFrame (*frame, packetOutput.getArrayOfWritePointers(), packetOutput.getNumChannels(),
                              packetOutputCount, n);
                packetOutputCount += n;
            }

            av_frame_unref (frame);
        }

        return packetOutputCount;
    }

    void noteFirstFrame()
    {
        firstFrame = false;
        firstFrameRate = frame->sample_rate;
        firstFrameChannels = frame->ch_layout.nb_channels;

        if (auto* side = av_frame_get_side_data (frame, AV_FRAME_DATA_SKIP_SAMPLES))
            if (side->size >= 4)
                decoderSkip = (int) ((unsigned) AV_RL32 (side->data) & 0x7fffffffu);
    }

    //==========================================================================
    // Decodes the first packets to learn the real output (rate, channels, the
    // decoder's own start delay) and to check the sizes the scan planned.
    // When the codec delays its output or any planned size is unknown or
    // wrong, the whole track is decoded once to measure every packet.
    bool calibrate()
    {
        const int channelsHint = jlimit (1, 64, params->ch_layout.nb_channels > 0 ? params->ch_layout.nb_channels : 2);
        packetOutput.setSize (channelsHint, 8192);

        if (! restartDecoder())
            return false;

        firstFrame = true;
        bool planned = (codec->capabilities & AV_CODEC_CAP_DELAY) == 0 || params->codec_id == AV_CODEC_ID_OPUS;
        const bool oneFramePerPacket = isWmaWithoutBitReservoir();

        // WMA without a bit reservoir: every packet is one frame, of the size
        // the first one gives; draining the decoder gives one frame more.
        if (oneFramePerPacket)
        {
            const int frameLength = decodePacket (0, true);
            std::fill (counts.begin(), counts.end(), frameLength);
            planned = frameLength > 0 && restartDecoder();
        }

        // Only a Vorbis stream's first packet may give no samples.
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] < 0 || (counts[i] == 0 && ! (i == 0 && params->codec_id == AV_CODEC_ID_VORBIS)))
                planned = false;

        const int probe = (int) jmin ((size_t) 32, packets.size());

        for (int i = 0; i < probe; ++i)
            if (decodePacket (i, true) != counts[(size_t) i])
                planned = false;

        if (planned && oneFramePerPacket)
            planned = checkLastPacketsAndDrain();

        if (firstFrame || firstFrameRate <= 0 || firstFrameRate > 1000000
             || firstFrameChannels <= 0 || firstFrameChannels > 64)
            return false;

        if (firstFrameChannels != packetOutput.getNumChannels())
            packetOutput.setSize (firstFrameChannels, packetOutput.getNumSamples());

        if (! planned)
        {
            fullyDecoded = true;

            if (! restartDecoder())
                return false;

            for (size_t i = 0; i < packets.size(); ++i)
                counts[i] = decodePacket ((int) i, true);

            packets.push_back ({ -1, 0, 0 });

            if (decodePacket ((int) packets.size() - 1, true) > 0)
                counts.push_back (packetOutputCount);
            else
                packets.pop_back();
        }

        avcodec_free_context (&decoder);
        return true;
    }

    bool isWmaWithoutBitReservoir() const
    {
        const auto id = params->codec_id;
        const int flagsAt = id == AV_CODEC_ID_WMAV1 ? 2 : id == AV_CODEC_ID_WMAV2 ? 4 : -1;

        if (flagsAt < 0 || params->extradata == nullptr || params->extradata_size < flagsAt + 2)
            return false;

        return (AV_RL16 (params->extradata + flagsAt) & 0x0002) == 0;
    }

    // The last packets, decoded after a pre-roll, give the planned sizes, and
    // draining the decoder gives one frame more, which joins the timeline.
    bool checkLastPacketsAndDrain()
    {
        if (! restartDecoder())
            return false;

        const int count = (int) packets.size();

        for (int i = jmax (0, count - 8); i < count; ++i)
            if (decodePacket (i, true) != counts[(size_t) i] && i > count - 8)
                return false;

        packets.push_back ({ -1, 0, 0 });

        if (decodePacket (count, true) != counts[0])
        {
            packets.pop_back();
            return false;
        }

        counts.push_back (counts[0]);
        return true;
    }

    //==========================================================================
    // The timeline: which samples of each packet's output are kept (the
    // encoder delay and padding are dropped as FFmpeg's own decoding drops
    // them), and the chunks.
    bool plan()
    {
        const int rate = firstFrameRate;
        // (The Ogg demuxer's Vorbis durations are not always the decoded
        // sizes; the sizes planned from the block sizes are.)
        const bool durationsInSamples = timeBase.num == 1 && timeBase.den > 0 && timeBase.den % rate == 0
                                         && params->codec_id != AV_CODEC_ID_VORBIS;

        int skipLeft = decoderSkip;
        size_t nextMark = 0;
        int64 total = 0;
        int maxPacketSamples = 1;

        for (size_t i = 0; i < packets.size(); ++i)
        {
            int discard = 0;

            while (nextMark < marks.size() && marks[nextMark].index == (int) i)
            {
                skipLeft = marks[nextMark].skip;
                discard = marks[nextMark].discard;
                ++nextMark;
            }

            const int count = counts[i];
            const int skip = jmin (skipLeft, count);
            skipLeft -= skip;

            int keep = jmax (0, count - skip - discard);

            if (durationsInSamples && i < durations.size() && durations[i] > 0)
            {
                const int64 ticksPerSample = timeBase.den / rate;

                if (durations[i] % ticksPerSample == 0)
                    keep = (int) jmin ((int64) keep, durations[i] / ticksPerSample);
            }

            if (skip > 0)
                skips.push_back ({ (int) i, skip });

            packets[i].keep = keep;
            total += keep;
            maxPacketSamples = jmax (maxPacketSamples, skip + keep);
        }

        counts = {};
        durations = {};
        marks = {};

        if (total <= 0)
            return false;

        // Chunks and pre-roll, in packets of the typical size.
        std::vector<int> sizes;

        for (size_t i = 0; i < packets.size(); i += jmax ((size_t) 1, packets.size() / 64))
            sizes.push_back (jmax (1, (int) packets[i].keep));

        std::nth_element (sizes.begin(), sizes.begin() + (long) sizes.size() / 2, sizes.end());
        const double typical = sizes[sizes.size() / 2];

        const auto id = params->codec_id;
        const bool mpegAudio = id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP1;
        const double prerollSeconds = id == AV_CODEC_ID_OPUS ? 0.32 : 0.1;

        packetsPerChunk = jlimit (1, 256, roundToInt (FFmpegCodecRules::chunkSecondsFor (id) * rate / typical));
        continuesAcrossChunks = FFmpegCodecRules::codecDecodesExactlyAfterPreroll (id);
        flushRestarts = FFmpegCodecRules::flushGivesFirstState (id);
        prerollPackets = jlimit (mpegAudio ? 8 : 4, 64, (int) std::ceil (prerollSeconds * rate / typical));

        chunkStarts.clear();
        int64 chunkStart = 0, maxChunk = 1;

        for (size_t i = 0; i < packets.size(); i += (size_t) packetsPerChunk)
        {
            int64 chunkLength = 0;

            for (size_t k = i; k < jmin (packets.size(), i + (size_t) packetsPerChunk); ++k)
                chunkLength += packets[k].keep;

            chunkStarts.push_back (chunkStart);
            chunkStart += chunkLength;
            maxChunk = jmax (maxChunk, chunkLength);
        }

        chunkStarts.push_back (total);

        // Room to read a chunk's packets (with pre-roll) in one go.
        int64 widestSpan = 0;

        for (int i = 0; i < (int) packets.size(); i += packetsPerChunk)
        {
            const auto [low, high] = byteRange (jmax (0, i - prerollPackets), jmin ((int) packets.size(), i + packetsPerChunk));

            if (high > low)
                widestSpan = jmax (widestSpan, high - low);
        }

        span.setSize ((size_t) jmin (widestSpan, maxSpanBytes));

        numChannels = (unsigned int) firstFrameChannels;
        sampleRate = rate;
        length = total;

        packetOutput.setSize ((int) numChannels, maxPacketSamples);

        for (auto& s : slots)
            s.buffer.setSize ((int) numChannels, (int) maxChunk);

        packets.shrink_to_fit();
        skips.shrink_to_fit();
        return true;
    }

    //==========================================================================
    int chunkFor (int64 sample) const
    {
        auto it = std::upper_bound (chunkStarts.begin(), chunkStarts.end(), sample);
        return (int) (it - chunkStarts.begin()) - 1;
    }

    int skipFor (int index) const
    {
        auto it = std::lower_bound (skips.begin(), skips.end(), std::make_pair (index, 0));
        return it != skips.end() && it->first == index ? it->second : 0;
    }

    int chunkLength (int chunk) const
    {
        return (int) (chunkStarts[(size_t) chunk + 1] - chunkStarts[(size_t) chunk]);
    }

    void startChunk (Slot& s)
    {
        s.decoded = 0;
        s.nextPacket = jmax (0, s.chunk * packetsPerChunk - prerollPackets);

        decoderSlot = &s;
        loadSpan (s.nextPacket, jmin ((int) packets.size(), (s.chunk + 1) * packetsPerChunk));

        if (! restartDecoder())
        {
            s.buffer.clear (0, chunkLength (s.chunk));
            s.decoded = chunkLength (s.chunk);
        }
    }

    // The decoder goes on from the end of the previous chunk, which it has
    // just decoded: no pre-roll needed.
    void continueChunk (Slot& s)
    {
        s.decoded = 0;
        s.nextPacket = s.chunk * packetsPerChunk;
        decoderSlot = &s;
        loadSpan (s.nextPacket, jmin ((int) packets.size(), (s.chunk + 1) * packetsPerChunk));
    }

    void decodeNext (Slot& s)
    {
        const int first = s.chunk * packetsPerChunk;
        const int end = jmin ((int) packets.size(), first + packetsPerChunk);

        if (s.nextPacket >= end)
        {
            const int rest = chunkLength (s.chunk) - s.decoded;
            s.buffer.clear (s.decoded, rest);
            s.decoded += rest;
            return;
        }

        const int index = s.nextPacket++;
        const int got = decodePacket (index, false);

        if (index < first)
            return;

        const int keep = packets[(size_t) index].keep;
        const int skip = skipFor (index);
        const int available = jlimit (0, keep, got - skip);

        for (int c = 0; c < numChannelsInt(); ++c)
        {
            if (available > 0)
                s.buffer.copyFrom (c, s.decoded, packetOutput, c, skip, available);

            if (available < keep)
                s.buffer.clear (c, s.decoded + available, keep - available);
        }

        s.decoded += keep;
    }

    Slot& fill (int chunk, int needed)
    {
        Slot* s = nullptr;

        for (auto& slot : slots)
            if (slot.chunk == chunk)
                s = &slot;

        if (s == nullptr)
        {
            const bool follows = continuesAcrossChunks && decoder != nullptr && decoderSlot != nullptr
                                  && decoderSlot->chunk == chunk - 1
                                  && decoderSlot->nextPacket == chunk * packetsPerChunk;

            s = slots[0].lastUse <= slots[1].lastUse ? &slots[0] : &slots[1];
            s->chunk = chunk;

            if (follows)
                continueChunk (*s);
            else
                startChunk (*s);
        }
        else if (s->decoded < needed && decoderSlot != s)
        {
            startChunk (*s);
        }

        s->lastUse = ++useCounter;

        while (s->decoded < needed)
            decodeNext (*s);

        return *s;
    }

    void read (float* const* dest, int numDest, int offset, int64 start, int num)
    {
        while (num > 0)
        {
            const int chunk = chunkFor (start);
            const auto chunkStart = chunkStarts[(size_t) chunk];
            const int from = (int) (start - chunkStart);
            const int n = (int) jmin ((int64) num, chunkStarts[(size_t) chunk + 1] - start);

            auto& s = fill (chunk, from + n);

            for (int c = 0; c < numDest; ++c)
            {
                if (dest[c] == nullptr)
                    continue;

                if (c < numChannelsInt())
                    FloatVectorOperations::copy (dest[c] + offset, s.buffer.getReadPointer (c, from), n);
                else
                    FloatVectorOperations::clear (dest[c] + offset, n);
            }

            start += n;
            offset += n;
            num -= n;
        }
    }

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
    bool fullyDecoded = false, continuesAcrossChunks = false, flushRestarts = false;

    // Only while opening.
    std::vector<int> counts;
    std::vector<int64> durations;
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

//==============================================================================
FFmpegAudioReader::FFmpegAudioReader (InputStream* in)
    : AudioFormatReader (in, formatName)
{
    impl = std::make_unique<Impl> (*in);
}

FFmpegAudioReader::~FFmpegAudioReader() = default;

bool FFmpegAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    if (numSamples > 0)
        impl->read (reinterpret_cast<float* const*> (destChannels), numDestChannels,
                    startOffsetInDestBuffer, startSampleInFile, numSamples);

    return true;
}

String FFmpegAudioReader::getContainerName() const   { return impl->containerName; }
String FFmpegAudioReader::getCodecName() const       { return impl->codec != nullptr ? String (impl->codec->name) : String(); }

String FFmpegAudioReader::getCodecDescription() const
{
    return impl->codec != nullptr && impl->codec->long_name != nullptr ? String (impl->codec->long_name) : String();
}

bool FFmpegAudioReader::wasFullyDecodedAtOpening() const { return impl->fullyDecoded; }
bool FFmpegAudioReader::decodesExactlyAfterPreroll() const { return impl->continuesAcrossChunks; }
int FFmpegAudioReader::getNumPackets() const              { return (int) impl->packets.size(); }

FFmpegAudioReader* FFmpegAudioReader::open (InputStream* in, bool deleteStreamIfOpeningFails)
{
    if (in == nullptr)
        return nullptr;

    String hint;

    if (auto* fileStream = dynamic_cast<FileInputStream*> (in))
        hint = fileStream->getFile().getFileName();

    std::unique_ptr<FFmpegAudioReader> reader (new FFmpegAudioReader (in));
    auto& impl = *reader->impl;

    if (! impl.open (hint))
    {
        if (! deleteStreamIfOpeningFails)
            reader->input = nullptr;

        return nullptr;
    }

    reader->sampleRate = impl.sampleRate;
    reader->numChannels = impl.numChannels;
    reader->lengthInSamples = impl.length;
    reader->bitsPerSample = 32;
    reader->usesFloatingPointData = true;
    return reader.release();
}
