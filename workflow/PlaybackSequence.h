#pragma once

#include "base/JuceHeader.h"

// The decisions of a course's playback, without a player or a timer: after
// a play of a sentence, whether it repeats after a pause (the sentence
// loop), the next sentence plays, the course starts again (the course loop)
// or playback stops at the first sentence; how long a pause lasts; which
// speed each play gets (the slow-to-normal climb); and what dictation
// changes for as long as it is on. The course controller keeps one and acts
// on what it says.
class PlaybackSequence
{
public:
    // The loop settings (the mixer window's loop panel sets them).
    bool sentenceLoopOn = false;
    int sentenceLoopTimes = 3;
    double intervalFactor = 0.9;   // a pause lasts this times the play
    bool courseLoopOn = false;
    int courseLoopTimes = 2;
    // "PlaybackSpeed" and "SpeedClimb".
    double playbackSpeed = 1.0;
    bool speedClimbOn = false;

    enum class Step
    {
        pauseThenRepeat, // pause, then play the same sentence again
        playNext,        // play the next sentence
        playFirstAgain,  // the course loop: the first sentence plays again
        stopAtFirst      // the end: stop, with the first sentence cued
    };

    // A play of sentence `index` of `count` ended.
    Step playEnded (int index, int count);

    // The pause after a play of `lengthSeconds` of audio heard at
    // `heardSpeed`: the interval factor times the duration heard, in ms.
    double pauseTargetMs (double lengthSeconds, double heardSpeed) const;

    // At the end of a pause: the sentence plays again (true), or its plays
    // are over and the pause counts as the end of its last play.
    bool repeatsAfterPause() const noexcept { return playCount < sentenceLoopTimes; }

    // The current sentence's plays count from the first again (another
    // sentence, a move by the learner).
    void restartSentence() noexcept { playCount = 0; }
    // A course closed: the loops as a new course starts them.
    void resetForNewCourse();

    // Dictation: a sentence loop of 100 plays with the dictation pause
    // ("DictateInterval"); off brings back the loop as it was before the
    // first "on".
    void dictateOn (double dictateInterval);
    void dictateOff();
    bool isDictating() const noexcept { return dictating; }

    int getPlayCount() const noexcept { return playCount; }

    // The speed of the next play, and of play `play` (1 = the first) of the
    // current sentence: the set speed, or with the climb in a sentence loop
    // of N plays s + (1 - s)(k - 1)/(N - 1). Dictation repeats at the set
    // speed.
    double speedOfNextPlay() const { return speedOfPlay (playCount + 1); }
    double speedOfPlay (int play) const;

    // A speed rounded to its 0.05 steps inside 0.5 - 1.5 (1.0 for nonsense).
    static double snapSpeed (double speed);
    static double climbSpeed (double setSpeed, int play, int plays);

private:
    int playCount = 0;
    int courseLoopCount = 0;
    bool dictating = false;
    bool savedSentenceLoopOn = false;
    int savedSentenceLoopTimes = 1;
    double savedIntervalFactor = 1.0;
};
