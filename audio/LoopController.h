#pragma once

// What the mixer and loop panel drives: the course controller keeps the loop
// values (they outlive the panel) and implements this.
class LoopController
{
public:
    virtual ~LoopController() = default;

    virtual int getSentenceLoopTimes() const = 0;
    virtual double getIntervalFactor() const = 0;

    virtual void setSentenceLoop (bool on, int times, double intervalFactor) = 0;
    virtual void setCourseLoop (bool on) = 0;
    virtual void setCourseLoopTimes (int times) = 0;

    // The listening speed (0.5 - 1.5) and whether the sentence loop climbs
    // from it to normal speed.
    virtual double getPlaybackSpeed() const = 0;
    virtual void setPlaybackSpeed (double speed) = 0;
    virtual bool isSpeedClimbOn() const = 0;
    virtual void setSpeedClimb (bool on) = 0;

    // The loop toggles changed: show their states where the learner sees them.
    virtual void updateLoopIndicators() = 0;
    // The volume changed the process-wide waveformGain: redraw the waveforms.
    virtual void waveformGainChanged() = 0;
};
