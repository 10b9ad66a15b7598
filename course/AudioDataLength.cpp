#include "course/AudioDataLength.h"

#include <FLAC/stream_decoder.h>

namespace
{
    bool readTag (InputStream& in, char* tag)
    {
        return in.read (tag, 4) == 4;
    }

    bool tagIs (const char* tag, const char* expected)
    {
        return std::memcmp (tag, expected, 4) == 0;
    }

    // The frames between the start of the "data" chunk's samples and the end
    // of the file; -1 when the file isn't laid out as a WAV file.
    int64 wavFramesInFile (const File& file)
    {
        FileInputStream in (file);

        if (! in.openedOk())
            return -1;

        char tag[4];

        if (! readTag (in, tag) || ! (tagIs (tag, "RIFF") || tagIs (tag, "RF64") || tagIs (tag, "BW64")))
            return -1;

        in.readInt();

        if (! readTag (in, tag) || ! tagIs (tag, "WAVE"))
            return -1;

        const int64 fileSize = in.getTotalLength();
        int blockAlign = 0;

        while (! in.isExhausted())
        {
            if (! readTag (in, tag))
                return -1;

            const int64 chunkSize = (int64) (uint32) in.readInt();
            const int64 body = in.getPosition();

            if (tagIs (tag, "fmt "))
            {
                in.readShort();       // format tag
                in.readShort();       // channels
                in.readInt();         // sample rate
                in.readInt();         // bytes per second
                blockAlign = (uint16) in.readShort();
            }
            else if (tagIs (tag, "data"))
            {
                return blockAlign > 0 ? jmax ((int64) 0, fileSize - body) / blockAlign : -1;
            }

            // Chunks are padded to an even size.
            if (! in.setPosition (body + chunkSize + (chunkSize & 1)))
                return -1;
        }

        return -1;
    }

    // The same for AIFF and AIFC: the frames after the "SSND" chunk's
    // offset, with the frame size the reader decodes.
    int64 aiffFramesInFile (const File& file, const AudioFormatReader& reader)
    {
        FileInputStream in (file);

        if (! in.openedOk())
            return -1;

        char tag[4];

        if (! readTag (in, tag) || ! tagIs (tag, "FORM"))
            return -1;

        in.readIntBigEndian();

        if (! readTag (in, tag) || ! (tagIs (tag, "AIFF") || tagIs (tag, "AIFC")))
            return -1;

        const int64 fileSize = in.getTotalLength();
        const int64 frameBytes = (int64) reader.numChannels * ((reader.bitsPerSample + 7) / 8);

        if (frameBytes <= 0)
            return -1;

        while (! in.isExhausted())
        {
            if (! readTag (in, tag))
                return -1;

            const int64 chunkSize = (int64) (uint32) in.readIntBigEndian();
            const int64 body = in.getPosition();

            if (tagIs (tag, "SSND"))
            {
                const int64 offset = (int64) (uint32) in.readIntBigEndian();
                const int64 dataStart = body + 8 + offset;
                return jmax ((int64) 0, fileSize - dataStart) / frameBytes;
            }

            if (! in.setPosition (body + chunkSize + (chunkSize & 1)))
                return -1;
        }

        return -1;
    }

    //==============================================================================
    // A FLAC decoder that only seeks: a seek succeeds when the frame holding
    // the sample decodes, so the reachable end is found by bisection.
    class FlacSeeker
    {
    public:
        explicit FlacSeeker (const File& file)
        {
            decoder = FLAC__stream_decoder_new();

            if (decoder == nullptr)
                return;

            opened = FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), write, nullptr,
                                                     error, this)
                  == FLAC__STREAM_DECODER_INIT_STATUS_OK;

            // Metadata cut short leaves nothing to seek to: every seek fails.
            if (opened)
                FLAC__stream_decoder_process_until_end_of_metadata (decoder);
        }

        ~FlacSeeker()
        {
            if (decoder != nullptr)
            {
                FLAC__stream_decoder_finish (decoder);
                FLAC__stream_decoder_delete (decoder);
            }
        }

        bool isOpen() const noexcept { return opened; }

        bool canReach (int64 sample)
        {
            if (FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64) sample))
                return true;

            // A failed seek leaves the decoder in an error state until flushed.
            FLAC__stream_decoder_flush (decoder);
            return false;
        }

    private:
        static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame*,
                                                     const FLAC__int32* const[], void*)
        {
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

        FLAC__StreamDecoder* decoder = nullptr;
        bool opened = false;

        JUCE_DECLARE_NON_COPYABLE (FlacSeeker)
    };

    int64 flacReachableLength (const File& file, int64 declared)
    {
        if (declared <= 0)
            return 0;

        FlacSeeker seeker (file);

        if (! seeker.isOpen())
            return -1;

        if (seeker.canReach (declared - 1))
            return declared;

        if (! seeker.canReach (0))
            return 0;

        // Invariant: lo is reachable, hi is not.
        int64 lo = 0, hi = declared - 1;

        while (hi - lo > 1)
        {
            const int64 mid = lo + (hi - lo) / 2;

            if (seeker.canReach (mid))
                lo = mid;
            else
                hi = mid;
        }

        return lo + 1;
    }
}

int64 AudioDataLength::measure (const File& file, const AudioFormatReader& reader)
{
    const int64 declared = jmax ((int64) 0, reader.lengthInSamples);
    const auto format = reader.getFormatName();
    int64 found = -1;

    if (format == "WAV file")
        found = wavFramesInFile (file);
    else if (format == "AIFF file")
        found = aiffFramesInFile (file, reader);
    else if (format == "FLAC file")
        found = flacReachableLength (file, declared);

    return found < 0 ? declared : jmin (declared, found);
}
