#pragma once

#include "base/JuceHeader.h"

#include <vector>

// Pauses in a series of frame measurements (a level in dB or a voice
// score): plain functions the automatic split builds on.
class PauseFinder
{
public:
    // Frames [first, end).
    struct Pause
    {
        int first = 0, end = 0;
        int length() const noexcept { return end - first; }
    };

    // The runs of at least minFrames frames that start with a frame below
    // `enter` and last until `leave` is exceeded for `spikeFrames` frames in
    // a row (a click or a breath in a pause does not end it; what lies
    // between the two levels stays what it was).
    static std::vector<Pause> findPauses (const std::vector<float>& values, float enter, float leave, int minFrames,
                                          int spikeFrames);

    // The value below which `proportion` (0..1) of the values lie.
    static float percentile (std::vector<float> values, double proportion);

    // Where to cut in a pause: the quietest frame between a quarter of the
    // way in and `leadIn` frames before its end (the latest of equals), or
    // the middle when that leaves nothing.
    static int chooseCut (const std::vector<float>& values, Pause pause, int leadIn);

    // The mean over `width` frames centred on each frame (fewer at the ends).
    static std::vector<float> smooth (const std::vector<float>& values, int width);
};
