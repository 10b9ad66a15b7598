/*
 * Checks the level meter from sample to pixel: how a linear level becomes a count of lit segments,
 * how incoming blocks raise the level and ticks lower it, and which colours are painted. The last
 * test covers the step before that, where samples are copied in and handed on later by a time
 * slice. The tests of falling and painting stop the timer and call its callback themselves, so the
 * number of ticks doesn't depend on the clock.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "audio/LevelMeterComponent.h"

TEST (LevelMeterComponent, SegmentsOfSixTenthsOfADecibel)
{
    struct Case { float level; int segments; };
    // Full scale sits at segment 58, and 58 x 0.6 = 34.8, so the scale starts at -34.8 dB. The 0.5
    // row gives (34.8 - 6.02) / 0.6 = 47.97 and must come out as 48: cutting off the fraction
    // would fail here.
    const std::vector<Case> cases {
        { 0.0f, 0 },
        { 1.0f, 58 },                                      // full scale
        { Decibels::decibelsToGain (1.2f), 60 },           // +1.2 dB
        { 2.0f, 60 },                                      // and no more
        { 0.5f, 48 },                                      // -6.02 dB
        { Decibels::decibelsToGain (-34.8f), 0 },
        { Decibels::decibelsToGain (-34.2f), 1 },
    };

    for (auto& c : cases)
        EXPECT_EQ (LevelMeterComponent::segmentsForLevel (c.level), c.segments) << c.level;
}

// The peak of each 2048-sample window raises the level; every 30 ms tick
// lowers it by 10 %, until the meter is dark.
TEST (LevelMeterComponent, HoldsThePeakAndFallsTenPercentPerTick)
{
    ScopedServices services;
    LevelMeterComponent meter;
    meter.stopTimer();

    std::vector<float> block (1024, 0.0f);
    block[100] = -0.9f;
    meter.process (block.data(), 1024);
    EXPECT_EQ (meter.getLevel(), 0.0f); // the window isn't complete yet
    meter.process (block.data(), 1024);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.9f);

    meter.timerCallback();
    // The tick takes the segment count from the level before lowering it, so the count belongs to
    // 0.9 while the level is already 0.81.
    EXPECT_EQ (meter.getNumLitSegments(), LevelMeterComponent::segmentsForLevel (0.9f));
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.81f);

    int previous = meter.getNumLitSegments(), ticks = 1;

    while (meter.getNumLitSegments() > 0 && ticks < 100)
    {
        meter.timerCallback();
        EXPECT_LE (meter.getNumLitSegments(), previous);
        previous = meter.getNumLitSegments();
        ++ticks;
    }

    EXPECT_EQ (meter.getNumLitSegments(), 0);
    // From -0.9 dB down to below -34.8 dB at -0.92 dB per tick.
    EXPECT_NEAR (ticks, 38, 2);
}

TEST (LevelMeterComponent, PaintsLitAndUnlitSegments)
{
    ScopedServices services;
    LevelMeterComponent meter;
    meter.stopTimer();
    meter.setBounds (0, 0, 10, 222);

    // Rows inside segment 1, segment 45 and segment 60 (3.68 pixels each).
    const int bottom = 219, middle = 57, top = 2;
    auto dark = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (dark.getPixelAt (5, bottom), Colour (0xff333333));
    EXPECT_EQ (dark.getPixelAt (5, top), Colour (0xff8b0000).darker (0.3f));

    std::vector<float> loud (2048, 1.2f);
    // 1.2 is about +1.58 dB, above the +1.2 dB of the top segment, so one full window lights all
    // 60.
    meter.process (loud.data(), 2048);
    meter.timerCallback();
    EXPECT_EQ (meter.getNumLitSegments(), 60);

    auto lit = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (lit.getPixelAt (5, bottom), Colour (0xff008000).brighter (0.95f));
    EXPECT_EQ (lit.getPixelAt (5, middle), Colour (0xffffa500).brighter (0.95f));
    EXPECT_EQ (lit.getPixelAt (5, top), Colour (0xffff0000).brighter (0.4f));
    EXPECT_EQ (lit.getPixelAt (0, middle), Colour (0xff333333)); // border
}

TEST (GraphicalComponent, KeepsTheLargerMagnitudeOfTwoChannels)
{
    ScopedServices services;

    struct Probe : public LevelMeterComponent
    {
        void process (const float* s, int n) override { got.assign (s, s + n); }
        std::vector<float> got;
    };

    Probe probe;
    const float left[] = { 0.1f, -0.8f, 0.3f, 0.0f };
    const float right[] = { -0.2f, 0.5f, 0.3f, -0.4f };
    const float* channels[] = { left, right };

    // The larger magnitude keeps its sign: the first pair, 0.1 and -0.2, gives -0.2 and not 0.2.
    probe.copySamples (channels, 2, 4);
    probe.useTimeSlice();
    EXPECT_EQ (probe.got, (std::vector<float> { -0.2f, -0.8f, 0.3f, -0.4f }));

    probe.copySamples (left, 4);
    probe.useTimeSlice();
    EXPECT_EQ (probe.got, (std::vector<float> { 0.1f, -0.8f, 0.3f, 0.0f }));

    // Nothing new: no processing.
    probe.got.clear();
    // The record was cleared first, so handing on the old samples a second time would show.
    probe.useTimeSlice();
    EXPECT_TRUE (probe.got.empty());
}
