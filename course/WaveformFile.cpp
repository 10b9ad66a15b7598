#include "course/WaveformFile.h"
#include "course/CourseFiles.h"
#include "course/DeflateZlibStream.h"
#include "base/PlainFile.h"
#include "base/SafeFileWriter.h"

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    // The lowest and highest of `n` samples. A thumbnail sample spans a few
    // dozen: with SSE they are taken eight at a time in registers, about
    // twice as fast as the general function, which pays for its set-up on
    // every call. Both give the same range for any samples but NaN.
    Range<float> lowestAndHighest (const float* s, int n)
    {
       #if defined (__SSE2__)
        if (n >= 8 && n % 8 == 0)
        {
            __m128 lo0 = _mm_loadu_ps (s), hi0 = lo0, lo1 = _mm_loadu_ps (s + 4), hi1 = lo1;

            for (int i = 8; i < n; i += 8)
            {
                const __m128 a = _mm_loadu_ps (s + i), b = _mm_loadu_ps (s + i + 4);
                lo0 = _mm_min_ps (lo0, a);
                hi0 = _mm_max_ps (hi0, a);
                lo1 = _mm_min_ps (lo1, b);
                hi1 = _mm_max_ps (hi1, b);
            }

            lo0 = _mm_min_ps (lo0, lo1);
            hi0 = _mm_max_ps (hi0, hi1);
            lo0 = _mm_min_ps (lo0, _mm_movehl_ps (lo0, lo0));
            hi0 = _mm_max_ps (hi0, _mm_movehl_ps (hi0, hi0));
            lo0 = _mm_min_ss (lo0, _mm_shuffle_ps (lo0, lo0, 1));
            hi0 = _mm_max_ss (hi0, _mm_shuffle_ps (hi0, hi0, 1));
            return { _mm_cvtss_f32 (lo0), _mm_cvtss_f32 (hi0) };
        }
       #endif

        return FloatVectorOperations::findMinAndMax (s, n);
    }

    std::unique_ptr<InputStream> openDecompressed (const File& file)
    {
        // A FIFO in a course's place would block the opening of the course.
        if (PlainFile::check (file) != PlainFile::Status::ok)
            return {};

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
      pages ((size_t) ((numThumbSamples + thumbSamplesPerPage - 1) / thumbSamplesPerPage))
{
}

WaveformData::~WaveformData()
{
    abandonCompression = true;
    stopCompressing();
}

int8* WaveformData::pageFor (int64 thumbSample)
{
    const auto index = (size_t) (thumbSample / thumbSamplesPerPage);
    const std::lock_guard<std::mutex> lock (pageLock);
    auto& page = pages[index];

    if (page == nullptr)
        page.reset (new int8[(size_t) thumbSamplesPerPage * (size_t) numChannels * 2]());

    return page.get();
}

void WaveformData::releasePagesBelow (int64 thumbSample)
{
    const std::lock_guard<std::mutex> lock (pageLock);

    for (auto index = releasedThumbSamples / thumbSamplesPerPage; (index + 1) * thumbSamplesPerPage <= thumbSample; ++index)
    {
        pages[(size_t) index].reset();
        releasedThumbSamples = (index + 1) * thumbSamplesPerPage;
    }
}

void WaveformData::addBlock (int64 startSample, const AudioBuffer<float>& buffer, int numSamples)
{
    jassert (startSample % samplesPerThumbSample == 0 && numSamples % samplesPerThumbSample == 0);

    const int first = (int) (startSample / samplesPerThumbSample);
    const int count = jmin (numSamples / samplesPerThumbSample, numThumbSamples - first);
    const int channels = jmin (numChannels, buffer.getNumChannels());

    for (int i = 0; i < count;)
    {
        // One page at a time.
        const int64 thumb = first + i;
        auto* page = pageFor (thumb);
        const int inPage = (int) (thumb % thumbSamplesPerPage);
        const int run = jmin (count - i, thumbSamplesPerPage - inPage);

        for (int c = 0; c < channels; ++c)
        {
            const float* source = buffer.getReadPointer (c, i * samplesPerThumbSample);

            for (int k = 0; k < run; ++k)
            {
                // As the thumbnail converts a range: rounded to 1/127 steps,
                // and never an empty range.
                const auto range = lowestAndHighest (source + k * samplesPerThumbSample, samplesPerThumbSample);
                auto lo = (int8) jlimit (-128, 127, roundToInt (range.getStart() * 127.0f));
                auto hi = (int8) jlimit (-128, 127, roundToInt (range.getEnd() * 127.0f));

                if (lo == hi)
                {
                    if (hi == 127)
                        --lo;
                    else
                        ++hi;
                }

                auto* dest = page + ((size_t) (inPage + k) * (size_t) numChannels + (size_t) c) * 2;
                dest[0] = lo;
                dest[1] = hi;
            }
        }

        i += run;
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

bool WaveformData::writeTo (OutputStream& out) const
{
    writeHeaderTo (out, finishedSamples);

    const auto bytesPerThumbSample = (size_t) numChannels * 2;
    const std::lock_guard<std::mutex> lock (pageLock);
    int64 thumb = 0;

    // The levels already let go are read back from the compressed stream
    // (which starts with a header of the same size).
    if (releasedThumbSamples > 0)
    {
        auto in = compressedFile != nullptr ? compressedFile->getFile().createInputStream() : nullptr;

        if (in == nullptr)
            return false;

        GZIPDecompressorInputStream unzipped (in.release(), true, GZIPDecompressorInputStream::zlibFormat);
        MemoryOutputStream header;
        writeHeaderTo (header, 0);

        unzipped.skipNextBytes ((int64) header.getDataSize());

        const auto bytes = (int64) releasedThumbSamples * (int64) bytesPerThumbSample;

        if (out.writeFromInputStream (unzipped, bytes) != bytes)
            return false;

        thumb = releasedThumbSamples;
    }

    HeapBlock<int8> zeros ((size_t) thumbSamplesPerPage * bytesPerThumbSample, true);

    while (thumb < numThumbSamples)
    {
        const auto& page = pages[(size_t) (thumb / thumbSamplesPerPage)];
        const int inPage = (int) (thumb % thumbSamplesPerPage);
        const int run = (int) jmin ((int64) (thumbSamplesPerPage - inPage), (int64) numThumbSamples - thumb);
        const int8* data = page != nullptr ? page.get() + (size_t) inPage * bytesPerThumbSample : zeros.get();

        if (! out.write (data, (size_t) run * bytesPerThumbSample))
            return false;

        thumb += run;
    }

    return true;
}

int64 WaveformData::getWholeSamples() const noexcept
{
    return totalSamples - totalSamples % samplesPerThumbSample;
}

void WaveformData::startCompressing()
{
    stopCompressing();
    compressedComplete = false;
    readyThumbSamples = 0;
    abandonCompression = false;

    // Levels let go by an earlier run can't be compressed again.
    if (releasedThumbSamples > 0)
        return;

    compressedFile = std::make_unique<TemporaryFile> (".vxwave");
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

    compressedComplete = compressedFile != nullptr && ! abandonCompression && finishedSamples == getWholeSamples()
                          && compressedThumbSamples >= numThumbSamples;
}

void WaveformData::compressInBackground()
{
    const auto bytesPerThumbSample = (size_t) numChannels * 2;
    const int64 analysed = getWholeSamples() / samplesPerThumbSample;
    int64 written = 0;
    compressedThumbSamples = 0;

    {
        auto out = compressedFile->getFile().createOutputStream();

        if (out == nullptr)
        {
            abandonCompression = true;
            return;
        }

        DeflateZlibStream zipped (*out, compressionLevel);
        writeHeaderTo (zipped, getWholeSamples());

        while (! abandonCompression)
        {
            // The thumbnail samples past the analysed ones stay empty.
            const int64 ready = readyThumbSamples >= analysed ? numThumbSamples : readyThumbSamples.load();

            while (written < ready)
            {
                const auto index = (size_t) (written / thumbSamplesPerPage);
                const int inPage = (int) (written % thumbSamplesPerPage);
                const int run = (int) jmin ((int64) (thumbSamplesPerPage - inPage), ready - written);
                const int8* data;
                {
                    const std::lock_guard<std::mutex> lock (pageLock);
                    data = pages[index] != nullptr ? pages[index].get() : nullptr;
                }

                bool ok;

                if (data != nullptr)
                {
                    ok = zipped.write (data + (size_t) inPage * bytesPerThumbSample, (size_t) run * bytesPerThumbSample);
                }
                else
                {
                    HeapBlock<int8> zeros ((size_t) run * bytesPerThumbSample, true);
                    ok = zipped.write (zeros.get(), (size_t) run * bytesPerThumbSample);
                }

                if (! ok)
                {
                    abandonCompression = true;
                    break;
                }

                written += run;
                compressedThumbSamples = written;
            }

            // Only levels of samples the analysis has finished are let go:
            // nothing writes to them again.
            releasePagesBelow (jmin (written, readyThumbSamples.load()));

            if (written >= numThumbSamples)
                break;

            levelsAdded.wait (50);
        }

        if (! zipped.finish() || out->getStatus().failed())
            abandonCompression = true;
    }

    if (written < numThumbSamples)
        abandonCompression = true;
}

bool WaveformData::copyCompressedTo (OutputStream& out) const
{
    if (! compressedComplete)
        return false;

    auto in = compressedFile->getFile().createInputStream();

    if (in == nullptr)
        return false;

    const auto size = in->getTotalLength();
    return out.writeFromInputStream (*in, -1) == size;
}

//==============================================================================
bool WaveformFile::write (const WaveformData& waveform, const File& file)
{
    return SafeFileWriter::replace (file, [&] (OutputStream& out)
    {
        if (waveform.hasCompressed())
            return waveform.copyCompressedTo (out);

        DeflateZlibStream zipped (out, WaveformData::compressionLevel);
        const bool ok = waveform.writeTo (zipped);
        return zipped.finish() && ok;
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
