#include "course/WaveformFile.h"
#include "course/CourseFiles.h"
#include "course/SafeFileWriter.h"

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

WaveformData::WaveformData (int channels, double rate, int64 total, int samplesPerThumb)
    : numChannels (jmax (0, channels)),
      sampleRate ((int) rate),
      totalSamples (jmax ((int64) 0, total)),
      samplesPerThumbSample (jmax (1, samplesPerThumb)),
      numThumbSamples ((int) (1 + totalSamples / samplesPerThumbSample)),
      levels ((size_t) numThumbSamples * (size_t) numChannels * 2, true)
{
}

WaveformData::~WaveformData()
{
    abandonCompression = true;
    stopCompressing();
}

void WaveformData::addBlock (int64 startSample, const AudioBuffer<float>& buffer, int numSamples)
{
    jassert (startSample % samplesPerThumbSample == 0 && numSamples % samplesPerThumbSample == 0);

    const int first = (int) (startSample / samplesPerThumbSample);
    const int count = jmin (numSamples / samplesPerThumbSample, numThumbSamples - first);
    const int channels = jmin (numChannels, buffer.getNumChannels());

    for (int c = 0; c < channels; ++c)
    {
        const float* source = buffer.getReadPointer (c);

        for (int i = 0; i < count; ++i)
        {
            // As the thumbnail converts a range: rounded to 1/127 steps, and
            // never an empty range.
            const auto range = FloatVectorOperations::findMinAndMax (source + i * samplesPerThumbSample,
                                                                     samplesPerThumbSample);
            auto lo = (int8) jlimit (-128, 127, roundToInt (range.getStart() * 127.0f));
            auto hi = (int8) jlimit (-128, 127, roundToInt (range.getEnd() * 127.0f));

            if (lo == hi)
            {
                if (hi == 127)
                    --lo;
                else
                    ++hi;
            }

            auto* dest = levels + ((size_t) (first + i) * (size_t) numChannels + (size_t) c) * 2;
            dest[0] = lo;
            dest[1] = hi;
        }
    }
}

void WaveformData::writeHeaderTo (OutputStream& out, int64 finished) const
{
    out.write ("jatm", 4);
    out.writeInt (samplesPerThumbSample);
    out.writeInt64 (totalSamples);
    out.writeInt64 (finished);
    out.writeInt (numThumbSamples);
    out.writeInt (numChannels);
    out.writeInt (sampleRate);
    out.writeInt64 (0);
    out.writeInt64 (0);
}

void WaveformData::writeTo (OutputStream& out) const
{
    writeHeaderTo (out, finishedSamples);
    out.write (levels, (size_t) numThumbSamples * (size_t) numChannels * 2);
}

int64 WaveformData::getWholeSamples() const noexcept
{
    return totalSamples - totalSamples % samplesPerThumbSample;
}

void WaveformData::startCompressing()
{
    stopCompressing();
    compressed.reset();
    readyThumbSamples = 0;
    abandonCompression = false;
    compressor = std::thread ([this] { compressInBackground(); });
}

void WaveformData::markReady (int64 count)
{
    if (count > readyThumbSamples)
    {
        readyThumbSamples = count;
        levelsAdded.signal();
    }
}

void WaveformData::stopCompressing()
{
    if (compressor.joinable())
    {
        if (readyThumbSamples < getWholeSamples() / samplesPerThumbSample)
            abandonCompression = true;

        levelsAdded.signal();
        compressor.join();
    }

    if (abandonCompression || finishedSamples != getWholeSamples())
        compressed.reset();
}

void WaveformData::compressInBackground()
{
    const auto bytesPerThumbSample = (size_t) numChannels * 2;
    const int64 analysed = getWholeSamples() / samplesPerThumbSample;
    MemoryOutputStream out (compressed, false);
    int64 written = 0;

    {
        GZIPCompressorOutputStream zipped (out, 9);
        writeHeaderTo (zipped, getWholeSamples());

        while (! abandonCompression)
        {
            // The thumbnail samples past the analysed ones stay empty.
            const int64 ready = readyThumbSamples >= analysed ? numThumbSamples : readyThumbSamples.load();

            if (ready > written)
            {
                zipped.write (levels + (size_t) written * bytesPerThumbSample,
                              (size_t) (ready - written) * bytesPerThumbSample);
                written = ready;
            }

            if (written >= numThumbSamples)
                break;

            levelsAdded.wait (50);
        }
    }

    if (written < numThumbSamples)
        abandonCompression = true;
}

//==============================================================================
bool WaveformFile::write (const WaveformData& waveform, const File& file)
{
    return SafeFileWriter::replace (file, [&] (OutputStream& out)
    {
        if (! waveform.getCompressed().isEmpty())
            return out.write (waveform.getCompressed().getData(), waveform.getCompressed().getSize());

        GZIPCompressorOutputStream zipped (out, 9);
        waveform.writeTo (zipped);
        zipped.flush();
        return true;
    });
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
