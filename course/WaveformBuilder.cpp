#include "course/WaveformBuilder.h"

namespace
{
    constexpr int pendingSize = 64 * 256;
}

WaveformBuilder::WaveformBuilder (int numChannels, double sampleRate, int64 totalSamples, int samplesPerThumbSample)
    : data (jmax (1, numChannels), sampleRate, jmax ((int64) 0, totalSamples), samplesPerThumbSample),
      pending (jmax (1, numChannels), pendingSize - pendingSize % samplesPerThumbSample),
      total (jmax ((int64) 0, totalSamples))
{
    data.startCompressing();
}

WaveformBuilder::~WaveformBuilder()
{
    if (! finished)
        data.stopCompressing();
}

void WaveformBuilder::flushPending()
{
    // Whole thumbnail samples only; the rest waits for the next block.
    const int per = data.getSamplesPerThumbSample();
    const int whole = pendingCount - pendingCount % per;

    if (whole == 0)
        return;

    const int64 start = added - pendingCount;
    data.addBlock (start, pending, whole);
    data.markReady ((start + whole) / per);

    const int rest = pendingCount - whole;

    for (int c = 0; c < pending.getNumChannels() && rest > 0; ++c)
        pending.copyFrom (c, 0, pending, c, whole, rest);

    pendingCount = rest;
}

void WaveformBuilder::add (const AudioBuffer<float>& block, int numSamples)
{
    numSamples = (int) jmin ((int64) jmax (0, jmin (numSamples, block.getNumSamples())), total - added);

    for (int done = 0; done < numSamples;)
    {
        const int n = jmin (numSamples - done, pending.getNumSamples() - pendingCount);

        for (int c = 0; c < pending.getNumChannels(); ++c)
        {
            if (c < block.getNumChannels())
                pending.copyFrom (c, pendingCount, block, c, done, n);
            else
                pending.clear (c, pendingCount, n);
        }

        pendingCount += n;
        added += n;
        done += n;

        if (pendingCount == pending.getNumSamples())
            flushPending();
    }
}

bool WaveformBuilder::writeTo (const File& file)
{
    // A last part shorter than one thumbnail sample is left out, as an
    // import leaves it out.
    flushPending();
    data.setFinishedSamples (data.getWholeSamples());
    data.stopCompressing();
    finished = true;

    return added == total && WaveformFile::write (data, file);
}
