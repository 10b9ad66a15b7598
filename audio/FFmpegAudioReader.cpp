/*
 * Answers sample reads by decoding the packet list one chunk at a time. A read is split at chunk
 * boundaries; fill finds the chunk in one of two slots or gives it one, and decodes packets into
 * it only as far as the read needs. Both slots share one decoder, so decoderSlot tells whose
 * position it holds, and a slot that has lost it must start over to get further. The packets,
 * skips and chunk starts have to be planned before the first read, which open does before it hands
 * out the reader.
 */
#include "audio/FFmpegAudioReaderImpl.h"
#include "audio/FFmpegCodecRules.h"

#include <algorithm>

bool FFmpegAudioReader::Impl::readPacketBytes (int index, MemoryBlock& data)
{
    data.setSize ((size_t) packets[(size_t) index].size);
    return readPacketInto (index, data.getData());
}

bool FFmpegAudioReader::Impl::readPacketInto (int index, void* dest)
{
    const auto& p = packets[(size_t) index];

    // Span bounds are packet positions, without base. With a span of 1000 to 5000, a packet of 100
    // bytes at 4900 is copied from offset 3900, while one of 101 bytes there is read from the
    // stream.
    if (p.pos >= spanStart && p.pos + p.size <= spanEnd)
    {
        memcpy (dest, addBytesToPointer (span.getData(), p.pos - spanStart), (size_t) p.size);
        return true;
    }

    // Packets read in place count from where the source stood when Impl was made, hence base;
    // those in the copy already count from its own start.
    return packetSource->setPosition (packetSource == &source ? base + p.pos : p.pos)
        && packetSource->read (dest, (size_t) p.size) == (int) p.size;
}

std::pair<int64, int64> FFmpegAudioReader::Impl::byteRange (int first, int end) const
{
    // A range with nothing but a draining entry leaves low above high, which callers take as no
    // bytes to load.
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

void FFmpegAudioReader::Impl::loadSpan (int first, int end)
{
    // Emptied first, so that a refused or failed load makes readPacketInto read packet by packet
    // instead of taking bytes left from another chunk.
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

AVCodecContext* FFmpegAudioReader::Impl::openDecoder()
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

    // Freeing also sets c to nullptr, so a decoder that doesn't open is returned as nullptr.
    if (avcodec_open2 (c, codec, nullptr) < 0)
        avcodec_free_context (&c);

    return c;
}

bool FFmpegAudioReader::Impl::restartDecoder()
{
    // flushRestarts is set only at the end of plan, so while opening each restart makes a new
    // decoder.
    if (decoder != nullptr && flushRestarts)
    {
        avcodec_flush_buffers (decoder);
        return true;
    }

    avcodec_free_context (&decoder);
    decoder = openDecoder();
    return decoder != nullptr;
}

int FFmpegAudioReader::Impl::decodePacket (int index, bool grow, AudioBuffer<float>* into, int at)
{
    auto& out = into != nullptr ? *into : packetOutput;
    // This base is the first output sample to write and hides the member of that name, the stream
    // offset.
    const int base = into != nullptr ? at : 0;
    packetOutputCount = 0;

    if (decoder == nullptr)
        return 0;

    const auto& p = packets[(size_t) index];
    int sent;

    // A null packet starts draining. The decoder then takes no more packets until it is flushed or
    // replaced.
    if (p.pos < 0)
    {
        sent = avcodec_send_packet (decoder, nullptr);
    }
    else
    {
        // The bytes are copied into a packet of its own because decoders may read a little past
        // the end, and av_new_packet adds the padding for that.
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

    // One packet can give no frame or several, which are joined here. Taking out all of them also
    // keeps the decoder ready for the next packet.
    while (avcodec_receive_frame (decoder, frame) >= 0)
    {
        if (firstFrame)
            noteFirstFrame();

        int n = frame->nb_samples;

        if (grow && into == nullptr && packetOutputCount + n > packetOutput.getNumSamples())
            packetOutput.setSize (packetOutput.getNumChannels(), packetOutputCount + n, true, false, true);

        // Clips to the room left: with 4096 samples of buffer, at 3500, a frame of 1024 gives 596.
        // Frames beyond the end are still received, so that the decoder is emptied.
        n = jmin (n, out.getNumSamples() - base - packetOutputCount);

        if (n > 0)
        {
            FFmpegCodecRules::convertFrame (*frame, out.getArrayOfWritePointers(), out.getNumChannels(),
                                            base + packetOutputCount, n);
            packetOutputCount += n;
        }

        av_frame_unref (frame);
    }

    return packetOutputCount;
}

void FFmpegAudioReader::Impl::noteFirstFrame()
{
    firstFrame = false;
    firstFrameRate = frame->sample_rate;
    firstFrameChannels = frame->ch_layout.nb_channels;

    if (auto* side = av_frame_get_side_data (frame, AV_FRAME_DATA_SKIP_SAMPLES))
        if (side->size >= 4)
            decoderSkip = (int) ((unsigned) AV_RL32 (side->data) & 0x7fffffffu);
}

int FFmpegAudioReader::Impl::chunkFor (int64 sample) const
{
    // The last chunk starting at or before the sample. Empty chunks share their start with the
    // next one and are passed over: with starts 0, 0, 960, sample 0 is in chunk 1. The sample must
    // be below the track's length, as read also needs the entry after it.
    auto it = std::upper_bound (chunkStarts.begin(), chunkStarts.end(), sample);
    return (int) (it - chunkStarts.begin()) - 1;
}

int FFmpegAudioReader::Impl::skipFor (int index) const
{
    // plan adds skips in packet order and only above zero, so the pair (index, 0) sorts just
    // before the entry of that packet.
    auto it = std::lower_bound (skips.begin(), skips.end(), std::make_pair (index, 0));
    return it != skips.end() && it->first == index ? it->second : 0;
}

int FFmpegAudioReader::Impl::chunkLength (int chunk) const
{
    return (int) (chunkStarts[(size_t) chunk + 1] - chunkStarts[(size_t) chunk]);
}

void FFmpegAudioReader::Impl::startChunk (Slot& s)
{
    s.decoded = 0;
    // With 40 packets a chunk and 8 of pre-roll, chunk 3 starts decoding at packet 112 and keeps
    // output from packet 120 on.
    s.nextPacket = jmax (0, s.chunk * packetsPerChunk - prerollPackets);

    decoderSlot = &s;
    loadSpan (s.nextPacket, jmin ((int) packets.size(), (s.chunk + 1) * packetsPerChunk));

    // Without a decoder the chunk becomes silence and counts as decoded, which ends the loop in
    // fill.
    if (! restartDecoder())
    {
        s.buffer.clear (0, chunkLength (s.chunk));
        s.decoded = chunkLength (s.chunk);
    }
}

void FFmpegAudioReader::Impl::continueChunk (Slot& s)
{
    s.decoded = 0;
    s.nextPacket = s.chunk * packetsPerChunk;
    decoderSlot = &s;
    loadSpan (s.nextPacket, jmin ((int) packets.size(), (s.chunk + 1) * packetsPerChunk));
}

void FFmpegAudioReader::Impl::decodeNext (Slot& s)
{
    const int first = s.chunk * packetsPerChunk;
    const int end = jmin ((int) packets.size(), first + packetsPerChunk);

    // The packets' keep values add up to the chunk's length, so the chunk is normally complete by
    // here; filling any rest makes sure the loop in fill ends.
    if (s.nextPacket >= end)
    {
        const int rest = chunkLength (s.chunk) - s.decoded;
        s.buffer.clear (s.decoded, rest);
        s.decoded += rest;
        return;
    }

    const int index = s.nextPacket++;

    // A packet whose output starts where the chunk stands is decoded in
    // place. What it gives past its own samples lands where the next packets
    // will write theirs.
    const int skip = index >= first ? skipFor (index) : 0;
    const bool inPlace = index >= first && skip == 0;
    const int got = decodePacket (index, false, inPlace ? &s.buffer : nullptr, s.decoded);

    // Pre-roll packets only bring the decoder into the right state; their output stays in
    // packetOutput and is dropped.
    if (index < first)
        return;

    const int keep = packets[(size_t) index].keep;
    // With skip 312 and keep 648, a packet that gives 960 samples fills its place. If it gives
    // only 800, 488 are used and the other 160 become silence.
    const int available = jlimit (0, keep, got - skip);

    for (int c = 0; c < numChannelsInt(); ++c)
    {
        if (available > 0 && ! inPlace)
            s.buffer.copyFrom (c, s.decoded, packetOutput, c, skip, available);

        if (available < keep)
            s.buffer.clear (c, s.decoded + available, keep - available);
    }

    // Advances by the planned count, whatever the packet really gave, so a damaged packet can't
    // shift the samples after it.
    s.decoded += keep;
}

FFmpegAudioReader::Impl::Slot& FFmpegAudioReader::Impl::fill (int chunk, int needed)
{
    Slot* s = nullptr;

    for (auto& slot : slots)
        if (slot.chunk == chunk)
            s = &slot;

    if (s == nullptr)
    {
        // Going on without pre-roll needs a decoder that has just taken the last packet of the
        // chunk before. This is tested before a slot is reused, because that slot may be
        // decoderSlot itself.
        const bool follows = (continuesAcrossChunks || straightOn) && decoder != nullptr && decoderSlot != nullptr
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
        // The slot holds only the chunk's beginning and the decoder has since worked for the other
        // slot, so the chunk is decoded again from its pre-roll.
        startChunk (*s);
    }

    s->lastUse = ++useCounter;

    while (s->decoded < needed)
        decodeNext (*s);

    return *s;
}

void FFmpegAudioReader::Impl::read (float* const* dest, int numDest, int offset, int64 start, int num)
{
    while (num > 0)
    {
        const int chunk = chunkFor (start);
        const auto chunkStart = chunkStarts[(size_t) chunk];
        // With chunks starting at 0 and 48000, a read of 3000 samples from 47000 takes 1000 from
        // the first chunk and 2000 from the second.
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

//==============================================================================
FFmpegAudioReader::FFmpegAudioReader (InputStream* in)
    : AudioFormatReader (in, formatName)
{
    // Impl keeps a reference to the stream, which the base class deletes. As a member, impl is
    // destroyed before that happens.
    impl = std::make_unique<Impl> (*in);
}

FFmpegAudioReader::~FFmpegAudioReader() = default;

bool FFmpegAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     int64 startSampleInFile, int numSamples)
{
    // Silences what lies past the end and shortens numSamples to match, possibly to zero or below,
    // hence the test that follows.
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

void FFmpegAudioReader::readInOnePass (AudioFormatReader& reader)
{
    if (auto* media = dynamic_cast<FFmpegAudioReader*> (&reader))
        media->impl->straightOn = true;
}

bool FFmpegAudioReader::wasFullyDecodedAtOpening() const { return impl->fullyDecoded; }
bool FFmpegAudioReader::decodesExactlyAfterPreroll() const { return impl->continuesAcrossChunks; }
int FFmpegAudioReader::getNumPackets() const              { return (int) impl->packets.size(); }

double FFmpegAudioReader::getChunkSeconds() const
{
    // chunkStarts has a closing entry, so 481 entries are 480 chunks; 23040000 samples at 48000 Hz
    // then give 1.0 second each.
    const auto chunks = jmax ((size_t) 1, impl->chunkStarts.size() - 1);
    return (double) impl->length / (double) chunks / jmax (1.0, impl->sampleRate);
}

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
        // The reader is destroyed on return and would delete the stream with it; letting go of the
        // pointer leaves the stream to the caller.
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
