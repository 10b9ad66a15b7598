/*
 * Runs FFmpeg's demuxer over a JUCE stream, with FFmpeg calling back into StreamIO for its reads
 * and seeks. StreamIO shifts positions by `base`, so the demuxer sees a file that starts at 0. The
 * stream, the I/O context and the format context live only for the one call, so `use` must finish
 * its work with the context before it returns.
 */
#include "audio/FFmpegInput.h"

extern "C"
{
   #include <libavformat/avformat.h>
}

namespace
{
    // FFmpeg reads the stream through these.
    struct StreamIO
    {
        InputStream& stream;
        int64 base;

        static int read (void* opaque, uint8_t* buffer, int size)
        {
            auto& io = *static_cast<StreamIO*> (opaque);
            const int n = io.stream.read (buffer, size);
            // FFmpeg expects an error code at the end, not 0; a failed read is reported as the end
            // too.
            return n > 0 ? n : AVERROR_EOF;
        }

        static int64_t seek (void* opaque, int64_t offset, int whence)
        {
            auto& io = *static_cast<StreamIO*> (opaque);
            const auto total = io.stream.getTotalLength();

            // A question about the size, not a move. With a base of 100 and a total of 1000 the
            // answer is 900.
            if ((whence & AVSEEK_SIZE) != 0)
                return total >= 0 ? total - io.base : AVERROR (ENOSYS);

            int64 target;

            // AVSEEK_FORCE is only a hint and is masked off, so that the plain origin is left to
            // compare.
            switch (whence & ~AVSEEK_FORCE)
            {
                case SEEK_SET: target = offset; break;
                case SEEK_CUR: target = io.stream.getPosition() - io.base + offset; break;
                case SEEK_END: if (total < 0) return AVERROR (ENOSYS); target = total - io.base + offset; break;
                default:       return AVERROR (EINVAL);
            }

            if (target < 0 || ! io.stream.setPosition (io.base + target))
                return AVERROR (EIO);

            return target;
        }
    };

    int refuseNestedOpen (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
    {
        return AVERROR (EPERM);
    }
}

bool useFFmpegDemuxer (InputStream& source, int64 base, const String& fileNameHint,
                       const std::function<bool (AVFormatContext&)>& use)
{
    source.setPosition (base);
    StreamIO io { source, base };

    constexpr int ioBufferSize = 32768;
    auto* ioBuffer = static_cast<unsigned char*> (av_malloc (ioBufferSize));
    auto* pb = ioBuffer != nullptr ? avio_alloc_context (ioBuffer, ioBufferSize, 0, &io, StreamIO::read, nullptr, StreamIO::seek)
                                   : nullptr;

    if (pb == nullptr)
    {
        // No I/O context took the buffer over, so it is freed here; av_free accepts null.
        av_free (ioBuffer);
        return false;
    }

    auto* fc = avformat_alloc_context();
    bool ok = false;

    if (fc != nullptr)
    {
        fc->pb = pb;
        fc->io_open = refuseNestedOpen;
        fc->flags |= AVFMT_FLAG_CUSTOM_IO;

        if (avformat_open_input (&fc, fileNameHint.toRawUTF8(), nullptr, nullptr) == 0)
        {
            ok = use (*fc);
            avformat_close_input (&fc);
        }
        else
        {
            fc = nullptr;   // freed by avformat_open_input
        }
    }

    avformat_free_context (fc);
    // With custom I/O, closing the demuxer leaves `pb` to its owner. The buffer is freed through
    // `pb` because FFmpeg may have replaced the one first allocated.
    av_freep (&pb->buffer);
    avio_context_free (&pb);
    return ok;
}
