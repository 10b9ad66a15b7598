#pragma once

#include "base/JuceHeader.h"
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

// How long the work took, in seconds; `ok` gets its result.
inline double secondsOf (const std::function<bool()>& work, bool& ok)
{
    const auto start = Time::getHighResolutionTicks();
    ok = work();
    return Time::highResolutionTicksToSeconds (Time::getHighResolutionTicks() - start);
}

// Makes `minutes` of mono 16-bit 44.1 kHz speech (espeak-ng, repeated with
// sox) into `wavFile`; false when the tools are missing.
inline bool makeSpeechFile (const File& wavFile, double minutes)
{
    const String text = "The learner opens a recording and listens to it sentence by sentence. "
                        "Each sentence is played again and again until every word is clear. "
                        "Then the learner writes down what was heard and checks it against the text. "
                        "Hard sentences are marked, and they come back for review on later days.";
    const auto phrase = wavFile.getSiblingFile ("phrase.wav").getFullPathName().quoted();

    return runShell ("espeak-ng -v en-us -s 150 -w " + phrase + " " + text.quoted()) == 0
           && runShell ("sox " + phrase + " -r 44100 -c 1 -b 16 " + wavFile.getFullPathName().quoted() + " repeat "
                        + String ((int) (minutes * 5.0) + 1) + " trim 0 " + String (minutes * 60.0)) == 0;
}

// The best of `runs` times of `oggenc -q 6` encoding the WAV file; a
// negative number when oggenc failed.
inline double bestOggencSeconds (const File& wavFile, const File& oggFile, int runs = 1)
{
    double best = 1e9;

    for (int i = 0; i < runs; ++i)
    {
        bool ok = false;
        best = jmin (best, secondsOf ([&]
        {
            return runShell ("oggenc -Q -q 6 -o " + oggFile.getFullPathName().quoted() + " "
                             + wavFile.getFullPathName().quoted()) == 0;
        }, ok));

        if (! ok)
            return -1.0;
    }

    return best;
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
