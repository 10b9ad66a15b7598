#pragma once

#include "app/JuceHeader.h"
#include "audio/LoopController.h"

#include <cstdlib>

// A temporary folder for a benchmark's files, deleted at the end.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    File getChildFile (const String& name) const { return folder.getChildFile (name); }

    TemporaryFile name;
    File folder = name.getFile();
};

// Runs a shell command line; its exit code.
inline int runShell (const String& command)
{
    return std::system (command.toRawUTF8());
}

// The mixer panel's controller for benchmarks: the default loop, normal
// speed, and nothing to tell.
struct BenchLoopController : public LoopController
{
    int getSentenceLoopTimes() const override { return 3; }
    double getIntervalFactor() const override { return 0.9; }
    void setSentenceLoop (bool, int, double) override {}
    void setCourseLoop (bool) override {}
    void setCourseLoopTimes (int) override {}
    double getPlaybackSpeed() const override { return 1.0; }
    void setPlaybackSpeed (double) override {}
    bool isSpeedClimbOn() const override { return false; }
    void setSpeedClimb (bool) override {}
    void updateLoopIndicators() override {}
    void waveformGainChanged() override {}
};
