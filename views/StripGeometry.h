#pragma once

#include "base/JuceHeader.h"
#include "base/Globals.h"

#include <cmath>

// The horizontal scale of the waveform strip: 70 pixels per second of audio
// at zoom 1, times the process-wide stripZoom, with times taken from samples
// through the process-wide courseSampleRate.
namespace StripGeometry
{
    constexpr double pixelsPerSecond = 70.0;
    constexpr double maximumZoom = 511.99;

    // The integer nearest to v (a hair above it, so that values that
    // should be whole round as expected).
    inline int nearest (double v) noexcept
    {
        return (int) std::floor (v + 1.5e-8 + 0.5);
    }

    // The width in pixels of a number of samples, truncated.
    inline int samplesToPixels (double samples) noexcept
    {
        return (int) (samples / courseSampleRate * pixelsPerSecond * stripZoom);
    }

    // A number of pixels as samples, truncated.
    inline int pixelsToSamples (double pixels) noexcept
    {
        return (int) (pixels * courseSampleRate / pixelsPerSecond / stripZoom);
    }

    // The strip pixel at a position of the strip given in samples, rounded:
    // every block starts at the pixel of its own start, so that rounding
    // never adds up along the strip.
    inline int samplesToX (int64 samples) noexcept
    {
        return nearest ((double) samples / courseSampleRate * pixelsPerSecond * stripZoom);
    }

    inline double pixelsToSeconds (double x) noexcept
    {
        return x / pixelsPerSecond / stripZoom;
    }

    inline int secondsToPixels (double seconds) noexcept
    {
        return nearest (seconds * pixelsPerSecond * stripZoom);
    }

    // The shortest sentence an edge drag can leave: 0.3 s and one sample.
    inline int minimumSentenceSamples() noexcept
    {
        return 1 + (int) (0.3 * courseSampleRate);
    }
}
