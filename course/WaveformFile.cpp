#include "course/WaveformFile.h"

namespace
{
    std::unique_ptr<InputStream> openDecompressed (const File& file)
    {
        auto in = file.createInputStream();

        if (in == nullptr)
            return {};

        return std::make_unique<GZIPDecompressorInputStream> (in.release(), true,
                                                              GZIPDecompressorInputStream::zlibFormat);
    }
}

bool WaveformFile::write (const AudioThumbnail& thumbnail, const File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    TemporaryFile temp (file, TemporaryFile::useHiddenFile);

    {
        FileOutputStream out (temp.getFile(), 16384);

        if (! out.openedOk())
            return false;

        {
            // The thumbnail writes two bytes at a time; compress in one go.
            MemoryOutputStream data;
            thumbnail.saveTo (data);

            GZIPCompressorOutputStream zipped (out, 9);

            if (! zipped.write (data.getData(), data.getDataSize()))
                return false;

            zipped.flush();
        }

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

bool WaveformFile::readHeader (const File& file, Header& h)
{
    auto in = openDecompressed (file);

    if (in == nullptr)
        return false;

    char magic[4] = {};

    if (in->read (magic, 4) != 4 || memcmp (magic, "jatm", 4) != 0)
        return false;

    h.samplesPerThumbSample = in->readInt();
    h.totalSamples = in->readInt64();
    h.finishedSamples = in->readInt64();
    h.numThumbSamples = in->readInt();
    h.numChannels = in->readInt();
    h.sampleRate = in->readInt();
    in->readInt64();
    in->readInt64();

    if (in->isExhausted() && h.numThumbSamples > 0)
        return false;

    // Limits far beyond any course: a day of audio at 384 kHz, 64 channels,
    // and a gigabyte of thumbnail data.
    constexpr int64 maxSamples = (int64) 384000 * 86400;
    constexpr int64 maxDataBytes = (int64) 1 << 30;

    return h.samplesPerThumbSample > 0 && h.samplesPerThumbSample <= (1 << 20)
           && h.totalSamples >= 0 && h.totalSamples <= maxSamples
           && h.finishedSamples >= 0 && h.finishedSamples <= maxSamples
           && h.numThumbSamples >= 0 && h.numThumbSamples <= h.totalSamples / h.samplesPerThumbSample + 2
           && h.numChannels >= 0 && h.numChannels <= 64
           && (int64) h.numThumbSamples * h.numChannels * 2 <= maxDataBytes
           && h.sampleRate >= 0;
}

bool WaveformFile::read (AudioThumbnail& thumbnail, const File& file)
{
    Header header;

    if (! readHeader (file, header))
    {
        thumbnail.clear();
        return false;
    }

    auto in = openDecompressed (file);

    if (in == nullptr || ! thumbnail.loadFrom (*in))
    {
        thumbnail.clear();
        return false;
    }

    return true;
}
