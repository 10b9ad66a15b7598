/*
 * Hands audio blocks from the audio thread to a slower processing thread through one slot.
 * storeBlock fills `samples` and raises needToProcess; useTimeSlice copies the slot to
 * `processing`, lowers the flag and calls process without the lock. A block not yet fetched is
 * overwritten by the next, so process sees the newest and may miss some.
 */
#include "audio/GraphicalComponent.h"

GraphicalComponent::GraphicalComponent()
{
    samples.calloc ((size_t) maxBlockSize);
    processing.calloc ((size_t) maxBlockSize);
    startTimer (30);
}

GraphicalComponent::~GraphicalComponent()
{
    stopTimer();
}

int GraphicalComponent::useTimeSlice()
{
    if (paused || ! needToProcess)
        return sleepTime;

    int n = 0;
    {
        // Copied out, so that the audio thread finds the lock free again at once.
        const ScopedLock sl (lock);
        n = numSamples;
        FloatVectorOperations::copy (processing.get(), samples.get(), n);
        // Lowered under the lock, so a block stored right afterwards raises it again and is not
        // lost.
        needToProcess = false;
    }

    process (processing.get(), n);
    return sleepTime;
}

template <typename Store>
void GraphicalComponent::storeBlock (int n, Store&& store)
{
    const ScopedTryLock sl (lock);

    if (! sl.isLocked() || n <= 0)
        return;

    const int stored = jmin (n, maxBlockSize);

    for (int i = 0; i < stored; ++i)
        samples[i] = store (i);

    // A block longer than the store is folded onto it.
    for (int i = stored; i < n; ++i)
    {
        const float s = store (i);

        // With 20000 samples, sample 16384 competes with index 0 and sample 19999 with index 3615,
        // so a peak late in the block still counts.
        if (std::abs (s) > std::abs (samples[i % maxBlockSize]))
            samples[i % maxBlockSize] = s;
    }

    numSamples = stored;
    needToProcess = true;
}

void GraphicalComponent::copySamples (const float* source, int n)
{
    if (source != nullptr)
        storeBlock (n, [source] (int i) { return source[i]; });
}

void GraphicalComponent::copySamples (const float* const* channels, int numChannels, int n)
{
    if (channels == nullptr || numChannels <= 0)
        return;

    if (numChannels == 1)
    {
        copySamples (channels[0], n);
        return;
    }

    storeBlock (n, [channels, numChannels] (int i)
    {
        float result = 0.0f;

        // The strict comparison keeps the earlier channel on a tie; null channels are passed over.
        for (int c = 0; c < numChannels; ++c)
            if (channels[c] != nullptr && std::abs (result) < std::abs (channels[c][i]))
                result = channels[c][i];

        return result;
    });
}
