#pragma once

#include "base/JuceHeader.h"

#include <vector>

// The loudness of a recording in short frames: fed with successive stretches
// of samples, it gives for each frame of `hop` samples (the last one may be
// shorter) the mean square of its loudest channel.
class FrameMeter
{
public:
    FrameMeter (int numChannels, int hop);

    void push (const AudioBuffer<float>& buffer, int numSamples);
    // Closes a last, partly filled frame.
    void finish();

    int getHop() const noexcept { return hop; }
    const std::vector<float>& getMeanSquares() const noexcept { return meanSquares; }

    // Mean squares in dB, at least -120 (digital silence).
    static float toDecibels (float meanSquare);

private:
    void closeFrame();

    int numChannels, hop;
    int filled = 0;
    std::vector<double> sums;
    std::vector<float> meanSquares;
};
