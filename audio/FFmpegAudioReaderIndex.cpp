/*
 * Opens the reader: demuxes the track into a packet list, settles how many samples each packet
 * decodes to, and lays out the timeline from that. scan fills the list with planned sizes, and
 * verifyFileRanges reads a sample of the packets back from the file. calibrate then compares the
 * sizes with real decoding and measures the whole track if they don't hold. plan comes last,
 * because it replaces the decoded size in each packet's keep with the count that stays in the
 * timeline.
 */
#include "audio/FFmpegAudioReaderImpl.h"
#include "audio/FFmpegCodecRules.h"
#include "audio/FFmpegInput.h"

#include <algorithm>

bool FFmpegAudioReader::Impl::open (const String& fileNameHint)
{
    frame = av_frame_alloc();
    packet = av_packet_alloc();

    if (frame == nullptr || packet == nullptr)
        return false;

    // The second attempt copies the packets, and is made only when the first met a packet without
    // a file position.
    if (! scan (fileNameHint, false))
        if (! retryWithCopy || ! scan (fileNameHint, true))
            return false;

    // If the bytes read back differ, the positions can't be relied on and the track is scanned
    // again into a copy. Copied packets are the demuxer's own bytes and need no such check.
    if (packetSource == &source && ! verifyFileRanges())
        if (! scan (fileNameHint, true))
            return false;

    return calibrate() && plan();
}

bool FFmpegAudioReader::Impl::scan (const String& fileNameHint, bool copyPackets)
{
    // scan can run twice, so whatever a first attempt left, even a partial packet list, has to go
    // before the next one appends to it.
    packets.clear();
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

bool FFmpegAudioReader::Impl::readPackets (AVFormatContext& fc, bool copyPackets)
{
    if (avformat_find_stream_info (&fc, nullptr) < 0)
        return false;

    const AVCodec* found = nullptr;
    const int streamIndex = av_find_best_stream (&fc, AVMEDIA_TYPE_AUDIO, -1, -1, &found, 0);

    if (streamIndex < 0 || found == nullptr)
        return false;

    // Lets the demuxer pass over the other streams. Packets of theirs may still arrive, hence the
    // stream_index test in the loop.
    for (unsigned int i = 0; i < fc.nb_streams; ++i)
        if ((int) i != streamIndex)
            fc.streams[i]->discard = AVDISCARD_ALL;

    auto* stream = fc.streams[streamIndex];

    // One of the two values is enough to go on, since calibrate takes the real rate and channel
    // count from the first decoded frame.
    if (stream->codecpar->ch_layout.nb_channels <= 0 && stream->codecpar->sample_rate <= 0)
        return false;

    // The parameters are copied because decoders are opened from them long after this callback has
    // returned.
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
    opusCeltOnly = isOpus;

    // Room for the packets the length and frame size promise, so that the
    // lists don't grow by copying (which needs three times their size).
    const bool isVorbis = params->codec_id == AV_CODEC_ID_VORBIS;
    const int frameSize = params->frame_size > 0 ? params->frame_size
                        : isOpus                 ? 960
                        : isVorbis               ? FFmpegCodecRules::vorbisFewestPacketSamples (params->extradata, params->extradata_size)
                                                 : 0;

    if (frameSize > 0 && fc.duration > 0 && params->sample_rate > 0)
    {
        // An hour at 44100 Hz in frames of 1152 is 137812.5 frames, which reserves 140584 entries
        // with the margin. A wrong duration costs only room or a regrowth, as the list can still
        // grow.
        const double frames = (double) fc.duration / AV_TIME_BASE * params->sample_rate / frameSize;
        const auto expected = (size_t) jlimit (0.0, (double) FFmpegCodecRules::maxPackets, frames * 1.02 + 16.0);
        packets.reserve (expected);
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

    // A read error ends the list just as the end of the file does, and the track is then as long
    // as the packets read so far.
    while (packets.size() < FFmpegCodecRules::maxPackets && av_read_frame (&fc, packet) >= 0)
    {
        if (packet->stream_index == streamIndex && packet->size > 0)
        {
            const auto index = (int) packets.size();

            // Larger values would not fit the bit fields of Packet and would wrap, so such a track
            // is refused.
            if (packet->size > maxPacketSize || packet->pos > maxPacketPos)
            {
                av_packet_unref (packet);
                return false;
            }

            Packet p { -1, packet->size, 0 };

            if (inPlace)
            {
                // Without a position the packet can't be found again in the file; open sees
                // retryWithCopy and scans anew.
                if (packet->pos < 0)
                {
                    av_packet_unref (packet);
                    retryWithCopy = true;
                    return false;
                }

                p.pos = packet->pos;
                // Each packet is hashed, as any may turn out to be the last, which is checked too.
                // Of 1000 packets, 0 to 7, 256, 512, 768 and 999 end up in the list.
                lastHash = { index, FFmpegCodecRules::hashBytes (packet->data, packet->size) };

                if (index < 8 || index % 256 == 0)
                    hashes.push_back (lastHash);
            }
            else
            {
                const auto pos = copyStore->append (packet->data, packet->size);
                p.pos = pos;

                if (pos < 0 || pos > maxPacketPos)
                {
                    av_packet_unref (packet);
                    return false;
                }
            }

            // Zero or less means that the size is unknown. It is stored as a keep of 0, which
            // makes calibrate decode the whole track.
            int count = av_get_audio_frame_duration2 (params, packet->size);

            if (count <= 0 && isOpus)
                count = FFmpegCodecRules::opusPacketSamples (packet->data, packet->size);

            if (isOpus && ! FFmpegCodecRules::opusPacketIsCeltOnly (packet->data, packet->size))
                opusCeltOnly = false;

            if (vorbis.context != nullptr)
            {
                count = av_vorbis_parse_frame (vorbis.context, packet->data, packet->size);

                if (index == 0 && count > 0)
                    count = 0;
                else if (index > 0 && count == 0)
                    count = -1;
            }

            size_t sideSize = 0;

            // The side data begins with two little-endian counts: samples to skip at the start and
            // to discard at the end. The mask keeps both from turning negative as int.
            if (auto* side = av_packet_get_side_data (packet, AV_PKT_DATA_SKIP_SAMPLES, &sideSize))
                if (sideSize >= 10)
                    marks.push_back ({ index, (int) (AV_RL32 (side) & 0x7fffffffu),
                                              (int) (AV_RL32 (side + 4) & 0x7fffffffu) });

            p.keep = jmax (0, count);
            packets.push_back (p);

            // The durations as runs: most packets last as long as the one before.
            if (vorbis.context == nullptr && (durations.empty() || durations.back().second != packet->duration))
                durations.push_back ({ index, packet->duration });
        }

        av_packet_unref (packet);
    }

    if (inPlace && ! packets.empty())
        hashes.push_back (lastHash);

    return true;
}

bool FFmpegAudioReader::Impl::verifyFileRanges()
{
    if (packets.empty())
        return false;

    MemoryBlock data;

    for (auto& h : hashes)
    {
        // Reads the way decoding later does, through packetSource and base, so a wrong offset
        // shows up here as well.
        if (h.first >= (int) packets.size() || ! readPacketBytes (h.first, data))
            return false;

        if (FFmpegCodecRules::hashBytes ((const uint8_t*) data.getData(), (int) data.getSize()) != h.second)
            return false;
    }

    hashes.clear();
    return true;
}

bool FFmpegAudioReader::Impl::calibrate()
{
    // The first decoding needs a buffer before the real channel count is known; this guess is
    // corrected below.
    const int channelsHint = jlimit (1, 64, params->ch_layout.nb_channels > 0 ? params->ch_layout.nb_channels : 2);
    packetOutput.setSize (channelsHint, 8192);

    if (! restartDecoder())
        return false;

    firstFrame = true;
    // A codec that delays its output gives samples belonging to earlier packets, so sizes can't be
    // matched packet by packet. Opus is let through to the probe all the same.
    bool planned = (codec->capabilities & AV_CODEC_CAP_DELAY) == 0 || params->codec_id == AV_CODEC_ID_OPUS;
    const bool oneFramePerPacket = isWmaWithoutBitReservoir();

    // WMA without a bit reservoir: every packet is one frame, of the size
    // the first one gives; draining the decoder gives one frame more.
    if (oneFramePerPacket)
    {
        const int frameLength = decodePacket (0, true);

        for (auto& p : packets)
            p.keep = frameLength;

        // The probe begins again at packet 0, so the decoder that has already taken it must be
        // restarted.
        planned = frameLength > 0 && restartDecoder();
    }

    // Only a Vorbis stream's first packet may give no samples.
    for (size_t i = 0; i < packets.size(); ++i)
        if (packets[i].keep == 0 && ! (i == 0 && params->codec_id == AV_CODEC_ID_VORBIS))
            planned = false;

    const int probe = (int) jmin ((size_t) 32, packets.size());

    // Goes on after a mismatch, because the probe also has to find the first frame, whose rate and
    // channels are needed either way.
    for (int i = 0; i < probe; ++i)
        if (decodePacket (i, true) != packets[(size_t) i].keep)
            planned = false;

    if (planned && oneFramePerPacket)
        planned = checkLastPacketsAndDrain();

    // firstFrame still being true means that none of the probed packets gave a frame. The rate
    // must be above zero also because plan divides by it.
    if (firstFrame || firstFrameRate <= 0 || firstFrameRate > 1000000
         || firstFrameChannels <= 0 || firstFrameChannels > 64)
        return false;

    if (firstFrameChannels != packetOutput.getNumChannels())
        packetOutput.setSize (firstFrameChannels, packetOutput.getNumSamples());

    if (! planned)
    {
        fullyDecoded = true;

        // Measuring starts from packet 0 with a new decoder, as the probe left the old one further
        // on in the track.
        if (! restartDecoder())
            return false;

        for (size_t i = 0; i < packets.size(); ++i)
            packets[i].keep = decodePacket ((int) i, true);

        // Asks the decoder for what it still holds after the last packet; the entry stays only if
        // that gives samples. checkLastPacketsAndDrain removes its own entry when it fails, so
        // there is never a second one.
        packets.push_back ({ -1, 0, 0 });

        if (decodePacket ((int) packets.size() - 1, true) > 0)
            packets.back().keep = packetOutputCount;
        else
            packets.pop_back();
    }

    // Reads start with no decoder; startChunk opens one for the first chunk.
    avcodec_free_context (&decoder);
    return true;
}

bool FFmpegAudioReader::Impl::isWmaWithoutBitReservoir() const
{
    const auto id = params->codec_id;
    const int flagsAt = id == AV_CODEC_ID_WMAV1 ? 2 : id == AV_CODEC_ID_WMAV2 ? 4 : -1;

    // The two bytes of flags must lie within the extradata: WMAV2 needs at least 6 bytes. Other
    // codecs, and headers that are too short, are handled the ordinary way.
    if (flagsAt < 0 || params->extradata == nullptr || params->extradata_size < flagsAt + 2)
        return false;

    return (AV_RL16 (params->extradata + flagsAt) & 0x0002) == 0;
}

bool FFmpegAudioReader::Impl::checkLastPacketsAndDrain()
{
    if (! restartDecoder())
        return false;

    const int count = (int) packets.size();

    // Of 1000 packets, 992 is decoded only to prepare the decoder, and 993 to 999 must match. With
    // fewer than 8 packets, decoding starts at the real beginning and each one must match.
    for (int i = jmax (0, count - 8); i < count; ++i)
        if (decodePacket (i, true) != packets[(size_t) i].keep && i > count - 8)
            return false;

    packets.push_back ({ -1, 0, 0 });

    // Index count is the draining entry just added. It has to give exactly one frame; otherwise it
    // is removed and calibrate measures the whole track.
    if (decodePacket (count, true) != packets[0].keep)
    {
        packets.pop_back();
        return false;
    }

    packets.back().keep = packets[0].keep;
    return true;
}

bool FFmpegAudioReader::Impl::plan()
{
    const int rate = firstFrameRate;
    // (The Ogg demuxer's Vorbis durations are not always the decoded
    // sizes; the sizes planned from the block sizes are.)
    const bool durationsInSamples = timeBase.num == 1 && timeBase.den > 0 && timeBase.den % rate == 0
                                     && params->codec_id != AV_CODEC_ID_VORBIS;

    // Starts with the delay the decoder itself reported; a mark replaces what is left of it
    // instead of adding to it.
    int skipLeft = decoderSkip;
    size_t nextMark = 0, nextRun = 0;
    int64 duration = 0;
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

        const int count = packets[i].keep;
        // A skip longer than a packet carries over: 2112 samples over packets of 1024 take 1024,
        // 1024 and then 64.
        const int skip = jmin (skipLeft, count);
        skipLeft -= skip;

        // The discard comes off the packet's end. What exceeds the packet is not taken from its
        // neighbours.
        int keep = jmax (0, count - skip - discard);

        // Each run holds until the next begins: with (0, 1024) and (500, 300), packets 0 to 499
        // last 1024 ticks and those from 500 on last 300.
        while (nextRun < durations.size() && durations[nextRun].first <= (int) i)
            duration = durations[nextRun++].second;

        // (Not for draining, which came after the packets.)
        if (durationsInSamples && duration > 0 && packets[i].pos >= 0)
        {
            // A time base of 1/14112000 at 44100 Hz has 320 ticks per sample, so a duration of
            // 368640 allows 1152 samples. A shorter duration cuts the packet's end, and one that
            // isn't a whole number of samples is ignored.
            const int64 ticksPerSample = timeBase.den / rate;

            if (duration % ticksPerSample == 0)
                keep = (int) jmin ((int64) keep, duration / ticksPerSample);
        }

        if (skip > 0)
            skips.push_back ({ (int) i, skip });

        packets[i].keep = keep;
        total += keep;
        // decodeNext copies from skip on, so packetOutput needs room for the skipped samples as
        // well as the kept ones.
        maxPacketSamples = jmax (maxPacketSamples, skip + keep);
    }

    durations = {};
    marks = {};

    if (total <= 0)
        return false;

    // Chunks and pre-roll, in packets of the typical size.
    std::vector<int> sizes;

    // Looks at packets spread evenly over the track and takes the median, so that trimmed packets
    // at the ends don't distort the typical size. The minimum of 1 keeps the divisions below
    // valid.
    for (size_t i = 0; i < packets.size(); i += jmax ((size_t) 1, packets.size() / 64))
        sizes.push_back (jmax (1, (int) packets[i].keep));

    std::nth_element (sizes.begin(), sizes.begin() + (long) sizes.size() / 2, sizes.end());
    const double typical = sizes[sizes.size() / 2];

    const auto id = params->codec_id;
    const bool mpegAudio = id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP1;
    const double prerollSeconds = id == AV_CODEC_ID_OPUS ? 0.32 : 0.1;

    packetsPerChunk = jlimit (1, 256, roundToInt (FFmpegCodecRules::chunkSecondsFor (id, opusCeltOnly) * rate / typical));
    continuesAcrossChunks = FFmpegCodecRules::codecDecodesExactlyAfterPreroll (id);
    flushRestarts = FFmpegCodecRules::flushGivesFirstState (id);
    // At 44100 Hz with 1152 samples a packet, 0.1 seconds is 3.8 packets, rounded up to 4 and then
    // raised to 8 for MPEG audio. Opus at 48000 Hz with 960 gets 16.
    prerollPackets = jlimit (mpegAudio ? 8 : 4, 64, (int) std::ceil (prerollSeconds * rate / typical));

    chunkStarts.clear();
    int64 chunkStart = 0, maxChunk = 1;

    // Chunks hold equal numbers of packets, not of samples, so their starts are running sums of
    // keep.
    for (size_t i = 0; i < packets.size(); i += (size_t) packetsPerChunk)
    {
        int64 chunkLength = 0;

        for (size_t k = i; k < jmin (packets.size(), i + (size_t) packetsPerChunk); ++k)
            chunkLength += packets[k].keep;

        chunkStarts.push_back (chunkStart);
        chunkStart += chunkLength;
        maxChunk = jmax (maxChunk, chunkLength);
    }

    // The closing entry gives the last chunk its end, which chunkLength and read look up as chunk
    // + 1.
    chunkStarts.push_back (total);

    // Room to read a chunk's packets (with pre-roll) in one go.
    int64 widestSpan = 0;

    for (int i = 0; i < (int) packets.size(); i += packetsPerChunk)
    {
        // The same range as startChunk loads, pre-roll included. Chunks spread wider than
        // maxSpanBytes don't fit the span and are read packet by packet.
        const auto [low, high] = byteRange (jmax (0, i - prerollPackets), jmin ((int) packets.size(), i + packetsPerChunk));

        if (high > low)
            widestSpan = jmax (widestSpan, high - low);
    }

    span.setSize ((size_t) jmin (widestSpan, maxSpanBytes));

    numChannels = (unsigned int) firstFrameChannels;
    sampleRate = rate;
    length = total;

    // Reads decode without growing this buffer, so it gets its final size here, as do the slots,
    // which take the longest chunk.
    packetOutput.setSize ((int) numChannels, maxPacketSamples);

    for (auto& s : slots)
        s.buffer.setSize ((int) numChannels, (int) maxChunk);

    // The packet list keeps the room it was given: what the reservation
    // left unused was never touched and takes no memory, while making it
    // fit would copy it whole.
    skips.shrink_to_fit();
    return true;
}
