#include "course/FrameMeter.h"

FrameMeter::FrameMeter (int channels, int hopSamples)
    : numChannels (jmax (1, channels)), hop (jmax (1, hopSamples)), sums ((size_t) numChannels, 0.0)
{
}

void FrameMeter::push (const AudioBuffer<float>& buffer, int numSamples)
{
    const int channels = jmin (numChannels, buffer.getNumChannels());
    int pos = 0;

    while (pos < numSamples)
    {
        const int n = jmin (hop - filled, numSamples - pos);

        for (int c = 0; c < channels; ++c)
        {
            const float* s = buffer.getReadPointer (c, pos);
            float a = 0.0f, b = 0.0f;
            int i = 0;

            for (; i + 2 <= n; i += 2)
            {
                a += s[i] * s[i];
                b += s[i + 1] * s[i + 1];
            }

            if (i < n)
                a += s[i] * s[i];

            sums[(size_t) c] += (double) a + (double) b;
        }

        filled += n;
        pos += n;

        if (filled == hop)
            closeFrame();
    }
}

void FrameMeter::finish()
{
    if (filled > 0)
        closeFrame();
}

void FrameMeter::closeFrame()
{
    double loudest = 0.0;

    for (auto& s : sums)
    {
        loudest = jmax (loudest, s);
        s = 0.0;
    }

    meanSquares.push_back ((float) (loudest / jmax (1, filled)));
    filled = 0;
}

float FrameMeter::toDecibels (float meanSquare)
{
    return meanSquare > 1.0e-12f ? jmax (-120.0f, 10.0f * std::log10 (meanSquare)) : -120.0f;
}
