#include "workflow/PlaybackSequence.h"

PlaybackSequence::Step PlaybackSequence::playEnded (int index, int count)
{
    // Each play of the loop, the last one too, is followed by its pause.
    if (sentenceLoopOn && ++playCount <= sentenceLoopTimes)
        return Step::pauseThenRepeat;

    playCount = 0;

    if (index < count - 1)
        return Step::playNext;

    if (courseLoopOn && ++courseLoopCount < courseLoopTimes)
        return Step::playFirstAgain;

    courseLoopCount = 0;
    return Step::stopAtFirst;
}

double PlaybackSequence::pauseTargetMs (double lengthSeconds, double heardSpeed) const
{
    return lengthSeconds / heardSpeed * 1000.0 * intervalFactor;
}

void PlaybackSequence::resetForNewCourse()
{
    playCount = 0;
    courseLoopOn = false;
    courseLoopTimes = 2;
    courseLoopCount = 0;
}

void PlaybackSequence::dictateOn (double dictateInterval)
{
    // A second "Dictate on" keeps the values saved by the first.
    if (! dictating)
    {
        savedSentenceLoopOn = sentenceLoopOn;
        savedSentenceLoopTimes = sentenceLoopTimes;
        savedIntervalFactor = intervalFactor;
        dictating = true;
    }

    playCount = 0;
    intervalFactor = dictateInterval;
    sentenceLoopOn = true;
    sentenceLoopTimes = 100;
}

void PlaybackSequence::dictateOff()
{
    // Without a "Dictate on" before it there is nothing to bring back.
    if (dictating)
    {
        sentenceLoopOn = savedSentenceLoopOn;
        sentenceLoopTimes = savedSentenceLoopTimes;
        intervalFactor = savedIntervalFactor;
        dictating = false;
    }

    playCount = 0;
}

double PlaybackSequence::speedOfPlay (int play) const
{
    // Dictation repeats at the learner's speed: its 100 plays are no climb.
    if (speedClimbOn && sentenceLoopOn && ! dictating)
        return climbSpeed (playbackSpeed, play, sentenceLoopTimes);

    return playbackSpeed;
}

double PlaybackSequence::snapSpeed (double speed)
{
    if (! std::isfinite (speed) || speed <= 0.0)
        return 1.0;

    return jlimit (0.5, 1.5, std::round (speed * 20.0) / 20.0);
}

double PlaybackSequence::climbSpeed (double setSpeed, int play, int plays)
{
    if (plays <= 1)
        return setSpeed;

    const int k = jlimit (1, plays, play);
    return setSpeed + (1.0 - setSpeed) * (double) (k - 1) / (double) (plays - 1);
}
