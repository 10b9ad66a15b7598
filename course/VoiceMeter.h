#pragma once

#include "base/JuceHeader.h"

#include <complex>
#include <vector>

// How much a recording sounds like a voice above what lies under it, frame
// by frame: fed with successive stretches of samples, it takes a short
// spectrum at the end of every other frame of `hop` samples (the channels mixed,
// brought down to about 11 kHz), measures the energy of twelve bands across
// the voice's range (250 Hz to 4 kHz), and at the end compares each band
// with its own floor, the lowest quarter-second mean level the band keeps
// within two seconds either side of the frame. Steady noise and held notes raise their bands' floors
// and so score little; speech lifts most bands above theirs at once. The
// score of a frame is the mean, over the bands, of what the band stands
// above its floor (in dB, 3 dB of the floor's own wobble let off, at most
// 30).
class VoiceMeter
{
public:
    VoiceMeter (double sampleRate, int hop);

    void push (const AudioBuffer<float>& buffer, int numSamples);
    // Works out the scores; after this, getScores() has one per frame.
    void finish();

    const std::vector<float>& getScores() const noexcept { return scores; }

    static constexpr int numBands = 12;

private:
    void analyseFrame();

    int hop, decimation, fftSize = 256;
    double frameRate;
    std::vector<float> history;  // the last fftSize decimated samples, a ring
    int historyPos = 0;
    float decimationSum = 0.0f;
    int decimationFill = 0, hopFill = 0;
    int64 frames = 0;
    std::vector<float> mixed;
    std::vector<float> window;
    std::vector<std::complex<float>> twiddles, spectrum;
    std::vector<int> bandEdges;       // numBands + 1 bin numbers
    std::vector<float> bandLevels;    // frames x numBands, dB
    std::vector<float> scores;
};
