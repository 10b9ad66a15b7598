#include "course/VoiceMeter.h"
#include "course/PauseFinder.h"

#include <deque>

namespace
{
    // In-place radix-2 transform; `twiddles` holds exp(-2 pi i k / n) for k < n / 2.
    void fft (std::vector<std::complex<float>>& x, const std::vector<std::complex<float>>& twiddles)
    {
        const size_t n = x.size();

        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;

            for (; j & bit; bit >>= 1)
                j ^= bit;

            j ^= bit;

            if (i < j)
                std::swap (x[i], x[j]);
        }

        for (size_t len = 2; len <= n; len <<= 1)
        {
            const size_t step = n / len;

            for (size_t i = 0; i < n; i += len)
                for (size_t k = 0; k < len / 2; ++k)
                {
                    const auto t = twiddles[k * step] * x[i + k + len / 2];
                    x[i + k + len / 2] = x[i + k] - t;
                    x[i + k] += t;
                }
        }
    }

    // The smallest value within `radius` places either side of each place.
    std::vector<float> slidingMinimum (const std::vector<float>& values, int radius)
    {
        const int n = (int) values.size();
        std::vector<float> result ((size_t) n);
        std::deque<int> candidates;
        int next = 0;

        for (int i = 0; i < n; ++i)
        {
            for (; next < n && next <= i + radius; ++next)
            {
                while (! candidates.empty() && values[(size_t) candidates.back()] >= values[(size_t) next])
                    candidates.pop_back();

                candidates.push_back (next);
            }

            while (candidates.front() < i - radius)
                candidates.pop_front();

            result[(size_t) i] = values[(size_t) candidates.front()];
        }

        return result;
    }
}

VoiceMeter::VoiceMeter (double sampleRate, int hopSamples)
    : hop (jmax (1, hopSamples)),
      decimation (jmax (1, roundToInt (sampleRate / 11025.0))),
      frameRate (sampleRate / jmax (1, hopSamples))
{
    history.assign ((size_t) fftSize, 0.0f);
    window.resize ((size_t) fftSize);
    spectrum.resize ((size_t) fftSize);

    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (MathConstants<float>::twoPi * (float) i / (float) fftSize);

    for (int k = 0; k < fftSize / 2; ++k)
        twiddles.push_back (std::polar (1.0f, -MathConstants<float>::twoPi * (float) k / (float) fftSize));

    // Log-spaced bands from 250 Hz to 4 kHz (or what the rate allows), at
    // least one bin each.
    const double rate = sampleRate / decimation;
    const double top = jmin (4000.0, rate * 0.45);
    int previous = 0;

    for (int b = 0; b <= numBands; ++b)
    {
        const double hz = 250.0 * std::pow (top / 250.0, (double) b / numBands);
        int bin = jlimit (1, fftSize / 2 - 1, roundToInt (hz * fftSize / rate));

        if (b > 0)
            bin = jmax (bin, previous + 1);

        bandEdges.push_back (jmin (bin, fftSize / 2));
        previous = bin;
    }
}

void VoiceMeter::push (const AudioBuffer<float>& buffer, int numSamples)
{
    const int channels = buffer.getNumChannels();
    const float gain = 1.0f / (float) (jmax (1, channels) * decimation);
    mixed.resize ((size_t) jmax (0, numSamples));

    if (numSamples <= 0)
        return;

    FloatVectorOperations::copy (mixed.data(), buffer.getReadPointer (0), numSamples);

    for (int c = 1; c < channels; ++c)
        FloatVectorOperations::add (mixed.data(), buffer.getReadPointer (c), numSamples);

    for (int i = 0; i < numSamples;)
    {
        // Up to the end of the frame or of the decimation step, whichever
        // comes first.
        const int n = jmin (numSamples - i, hop - hopFill, decimation - decimationFill);

        for (int k = 0; k < n; ++k)
            decimationSum += mixed[(size_t) (i + k)];

        i += n;
        hopFill += n;
        decimationFill += n;

        if (decimationFill == decimation)
        {
            history[(size_t) historyPos] = decimationSum * gain;

            if (++historyPos == fftSize)
                historyPos = 0;

            decimationSum = 0.0f;
            decimationFill = 0;
        }

        if (hopFill == hop)
        {
            hopFill = 0;
            analyseFrame();
        }
    }
}

void VoiceMeter::analyseFrame()
{
    // A spectrum every other frame (the window is longer than two frames
    // at most rates); the frame between has the one before.
    if ((frames++ & 1) != 0 && bandLevels.size() >= (size_t) numBands)
    {
        for (int b = 0; b < numBands; ++b)
            bandLevels.push_back (bandLevels[bandLevels.size() - (size_t) numBands]);

        return;
    }

    for (int i = 0; i < fftSize; ++i)
    {
        const int at = historyPos + i;
        spectrum[(size_t) i] = { history[(size_t) (at < fftSize ? at : at - fftSize)] * window[(size_t) i], 0.0f };
    }

    fft (spectrum, twiddles);

    for (int b = 0; b < numBands; ++b)
    {
        float energy = 1.0e-10f;

        for (int k = bandEdges[(size_t) b]; k < bandEdges[(size_t) b + 1]; ++k)
            energy += std::norm (spectrum[(size_t) k]);

        bandLevels.push_back (10.0f * std::log10 (energy / (float) (bandEdges[(size_t) b + 1] - bandEdges[(size_t) b])));
    }
}

void VoiceMeter::finish()
{
    if (hopFill > 0)
        analyseFrame();

    const int n = (int) frames;
    scores.assign ((size_t) n, 0.0f);
    // The floor: the lowest quarter-second mean of the band (in dB, so that
    // a dropout of a frame or two pulls it down little) within two seconds
    // either side.
    const int smoothing = jmax (1, roundToInt (frameRate * 0.25));
    const int radius = jmax (1, roundToInt (frameRate * 2.0));

    for (int b = 0; b < numBands; ++b)
    {
        std::vector<float> level ((size_t) n);

        for (int i = 0; i < n; ++i)
            level[(size_t) i] = bandLevels[(size_t) (i * numBands + b)];

        const auto floor = slidingMinimum (PauseFinder::smooth (level, smoothing), radius);

        for (int i = 0; i < n; ++i)
            scores[(size_t) i] += jlimit (0.0f, 30.0f, level[(size_t) i] - floor[(size_t) i] - 3.0f) / (float) numBands;
    }

    bandLevels.clear();
    bandLevels.shrink_to_fit();
}
