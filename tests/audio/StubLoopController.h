#pragma once

#include "audio/LoopController.h"

// Records what the mixer panel tells the course controller.
struct StubLoopController : public LoopController
{
    int getSentenceLoopTimes() const override { return times; }
    double getIntervalFactor() const override { return interval; }

    void setSentenceLoop (bool on, int t, double f) override
    {
        sentenceLoopOn = on; times = t; interval = f; ++sentenceLoopCalls;
    }

    void setCourseLoop (bool on) override { courseLoopOn = on; ++courseLoopCalls; }
    void setCourseLoopTimes (int t) override { courseTimes = t; }
    double getPlaybackSpeed() const override { return speed; }
    void setPlaybackSpeed (double s) override { speed = s; }
    bool isSpeedClimbOn() const override { return climb; }
    void setSpeedClimb (bool on) override { climb = on; }
    void updateLoopIndicators() override { ++indicatorUpdates; }
    void waveformGainChanged() override { ++gainChanges; }

    bool sentenceLoopOn = false, courseLoopOn = false;
    int times = 3, courseTimes = 2;
    double interval = 0.9, speed = 1.0;
    bool climb = false;
    int sentenceLoopCalls = 0, courseLoopCalls = 0, indicatorUpdates = 0, gainChanges = 0;
};
