#pragma once

#include "audio/GraphicalComponent.h"

// A vertical peak meter of 60 segments of 0.6 dB (36 green, 22 orange, two
// red above full scale). The peak of every 2048 samples is found on the
// processing thread; the display falls by 10 % of the linear level every
// 30 ms. Painting blits two pre-drawn images.
class LevelMeterComponent : public GraphicalComponent
{
public:
    LevelMeterComponent();
    ~LevelMeterComponent() override;

    void process (const float* samples, int numSamples) override;
    void timerCallback() override;
    void paint (Graphics& g) override;
    void resized() override;
    void moved() override;

    // The peak level being shown (linear) and the lit segments.
    float getLevel() const noexcept { return level.load(); }
    int getNumLitSegments() const noexcept { return numSegs; }

    // Lit segments for a linear level: 0 for silence, at most all 60.
    static int segmentsForLevel (float level) noexcept;

    static constexpr int numRedSeg = 2, numYellowSeg = 22, numGreenSeg = 36;
    static constexpr int totalNumSegs = 60;
    static constexpr float decibelsPerSeg = 0.6f;

private:
    int numSegs = 0, prevNumSegs = 0;
    int sampleCount = 0;
    int samplesToCount = 2048;
    float sampleMax = 0.0f;
    std::atomic<float> level { 0.0f };
    bool needsRepaint = true;
    Image onImage, offImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};
