#include "course/AutoSplitParser.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    // Root mean square of n samples: each sample squared as a float, the
    // squares summed in double precision (four running sums, for speed).
    float getRms (const float* samples, int n)
    {
        if (n <= 0)
            return 0.0f;

        double sums[4] = {};
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            sums[0] += samples[i] * samples[i];
            sums[1] += samples[i + 1] * samples[i + 1];
            sums[2] += samples[i + 2] * samples[i + 2];
            sums[3] += samples[i + 3] * samples[i + 3];
        }

        for (; i < n; ++i)
            sums[0] += samples[i] * samples[i];

        return (float) std::sqrt ((sums[0] + sums[1] + sums[2] + sums[3]) / n);
    }

    int toPosition (int64 value)
    {
        return (int) jlimit ((int64) std::numeric_limits<int>::min(), (int64) std::numeric_limits<int>::max(), value);
    }
}

AutoSplitParser::Settings AutoSplitParser::Settings::fromSystemData (const SystemData* data)
{
    Settings settings;

    if (data != nullptr)
    {
        settings.intervalMinLength = data->autoSplitIntervalMinLength;
        settings.sentenceMinLength = data->autoSplitSentenceMinLength;
        settings.intervalMinLevel = data->autoSplitIntervalMinLevel;
    }

    return settings;
}

Array<int> AutoSplitParser::findCutPoints (AudioFormatReader& reader, int sentenceStart, const Settings& settings,
                                           const std::function<void (double)>& progress,
                                           const std::function<bool()>& shouldStop)
{
    Array<int> points;
    const double sr = reader.sampleRate;
    const int64 length = reader.lengthInSamples;
    const int numChannels = jmin (64, (int) reader.numChannels);

    if (numChannels <= 0 || ! (sr > 0.0))
        return points;

    // -100 dB or less: only digital silence is quiet.
    const float threshold = Decibels::decibelsToGain (settings.intervalMinLevel);

    // Half the shortest pause, so that such a pause always holds one whole
    // block. At least one sample, whatever the settings say.
    const int64 block = jlimit ((int64) 1, (int64) (1 << 24), (int64) (sr * settings.intervalMinLength * 0.5));

    // Several blocks are read at a time; the loudness is still taken block
    // by block over the samples each block holds.
    const int64 blocksPerRead = jmax ((int64) 1, (int64) 65536 / block);
    AudioBuffer<float> buffer (numChannels, (int) (block * blocksPerRead));

    int64 pos = 0;
    int64 remaining = length;

    while (remaining >= 0 && ! (shouldStop && shouldStop()))
    {
        // The blocks of this read: whole ones, then the last, shorter or
        // empty one once the end is near.
        const int64 blocks = jmin (blocksPerRead, remaining / block + 1);
        const int64 toRead = jmin (remaining, blocks * block);

        if (toRead > 0 && ! reader.read (&buffer, 0, (int) toRead, pos, true, true))
            buffer.clear (0, (int) toRead);

        for (int64 b = 0; b < blocks; ++b)
        {
            const int64 offset = b * block;
            const int n = (int) jlimit ((int64) 0, block, toRead - offset);
            float loudness = 0.0f;

            for (int channel = 0; channel < numChannels; ++channel)
                loudness = jmax (loudness, getRms (buffer.getReadPointer (channel) + offset, n));

            pos += block;
            remaining -= block;

            // The end of this quiet block.
            if (loudness <= threshold)
                points.add (toPosition (sentenceStart + pos));
        }

        if (progress)
            progress (length > 0 ? jmin (1.0, (double) pos / (double) length) : 1.0);
    }

    // A run of adjacent quiet blocks is one pause: its last block's end. (A
    // point goes when the next one ends the following block.)
    {
        Array<int> pauses;

        for (int i = 0; i < points.size(); ++i)
            if (i + 1 == points.size() || (int64) points.getUnchecked (i + 1) - points.getUnchecked (i) != block)
                pauses.add (points.getUnchecked (i));

        points.swapWith (pauses);
    }

    // Every point but the first goes 0.18 s back into its pause.
    if (points.size() >= 2)
    {
        const auto back = (int) (sr * 0.18);

        for (int i = 1; i < points.size(); ++i)
            points.set (i, toPosition ((int64) points.getUnchecked (i) - back));
    }

    const double minLength = sr * settings.sentenceMinLength;

    if (! points.isEmpty() && minLength >= (double) points.getFirst() - (double) sentenceStart)
        points.remove (0);

    // A cut too close after the previous kept one is dropped.
    {
        Array<int> kept;

        for (auto point : points)
            if (kept.isEmpty() || minLength < (double) point - (double) kept.getLast())
                kept.add (point);

        points.swapWith (kept);
    }

    if (progress)
        progress (1.0);

    // The last point ends the trailing quiet part of the sentence.
    points.removeLast();
    return points;
}

//==============================================================================
AutoSplitParser::AutoSplitParser (AudioFormatReader* reader, int start)
    : ThreadWithProgressWindow (TRANS ("Please wait..."), true, true, 3000, TRANS ("Cancel")),
      sentenceReader (reader),
      sentenceStart (start)
{
}

AutoSplitParser::~AutoSplitParser() = default;

void AutoSplitParser::run()
{
    cutPoints.clearQuick();

    if (sentenceReader == nullptr)
        return;

    cutPoints = findCutPoints (*sentenceReader, sentenceStart, Settings::fromSystemData (systemData),
                               [this] (double proportion) { setProgress (proportion); },
                               [this] { return threadShouldExit(); });
}
