#include "workflow/CourseController.h"
#include "base/CommandIds.h"
#include "app/window/FunctionZone.h"
#include "app/window/StatusBar.h"
#include "audio/AudioRender.h"
#include "audio/MixerAndLoopPanel.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/ExAudioFileReader.h"
#include "views/PagesContainer.h"
#include "views/StripGeometry.h"
#include "views/ThumbsContainer.h"
#include "workflow/MobileFile.h"

using namespace CourseIds;

// Playback sequencing: the sentence player, the pauses and repetitions of
// the sentence loop, dictation and the cursor.
//==============================================================================
void CourseController::cueCurrentSentence (bool reload, const double& seconds)
{
    if (reload)
    {
        loadCurrentSentence();

        // A pause between repetitions ends: the new sentence plays at once.
        if (isTimerRunning (intervalTimer))
        {
            stopTimer (intervalTimer);
            playCount = 0;
            playSentence (0.0);
        }
    }

    // (The transport ignores a position while it has no sample rate.)
    if (seconds >= 0.0 && player->hasSentence())
        player->getTransport().setPosition (seconds);
}

void CourseController::loadCurrentSentence()
{
    loadSentenceIntoPlayer (model->getCurrentIndex());
}

void CourseController::loadSentenceIntoPlayer (int index)
{
    player->loadSentence (model->createSentenceReader (index).release());
}

void CourseController::playSentence (double seconds)
{
    player->setSpeed (getSpeedOfPlay (playCount + 1));
    player->play (seconds);
}

void CourseController::stopPlayback()
{
    stopSequencing();
}

void CourseController::stopSequencing()
{
    if (isPlaybackActive())
        player->stop();
}

bool CourseController::isPlaybackActive() const
{
    return player->isPlaying() || isTimerRunning (intervalTimer);
}

void CourseController::togglePlayback()
{
    if (isPlaybackActive())
        player->stop();
    else if (player->hasSentence())
        playSentence (-1.0);
}

void CourseController::playbackStarted (AudioSentencesPlayer*)
{
    if (functionZone != nullptr)
        functionZone->setPlaying (true);

    stopTimer (intervalTimer);
    startTimer (positionTimer, timerPeriodMs);
}

void CourseController::playbackStopped (AudioSentencesPlayer*)
{
    if (functionZone != nullptr)
        functionZone->setPlaying (false);

    stopTimer (positionTimer);
    stopTimer (intervalTimer);
}

void CourseController::playbackFinished (AudioSentencesPlayer*)
{
    stopTimer (positionTimer);
    stopTimer (intervalTimer);

    if (sentenceLoopOn && ++playCount <= sentenceLoopTimes)
    {
        pauseSpeed = player->getSpeed();
        intervalStartMs = Time::getMillisecondCounter();
        startTimer (intervalTimer, timerPeriodMs);
        return;
    }

    const int count = model->getNumSentences();
    const int index = model->getCurrentIndex();
    playCount = 0;

    if (index < count - 1)
    {
        loadSentenceIntoPlayer (index + 1);
        playSentence (0.0);
        model->highlightSentence (index + 1, true);
        showPlaybackTime (getThumbSeconds (index + 1));
        startTimer (positionTimer, timerPeriodMs);
    }
    else
    {
        loadSentenceIntoPlayer (0);

        if (courseLoopOn)
            ++courseLoopCount;

        if (courseLoopOn && courseLoopCount < courseLoopTimes)
        {
            playSentence (0.0);
            startTimer (positionTimer, timerPeriodMs);
        }
        else
        {
            player->stop();
            player->getTransport().setPosition (0.0);
            courseLoopCount = 0;
        }

        model->highlightSentence (0, true);
        showPlaybackTime (0.0);
    }

    commandStatusChanged();
}

void CourseController::timerCallback (int timerID)
{
    if (timerID == positionTimer)
        positionTimerCallback();
    else if (timerID == intervalTimer)
        intervalTimerCallback();
}

void CourseController::intervalTimerCallback()
{
    const double length = player->getTransport().getLengthInSeconds();
    const uint32 elapsedMs = Time::getMillisecondCounter() - intervalStartMs;
    // The pause follows the duration the learner heard.
    const double targetMs = length / pauseSpeed * 1000.0 * intervalFactor;

    if ((double) elapsedMs < targetMs)
        return;

    stopTimer (intervalTimer);
    lastPauseMs = elapsedMs;
    lastPauseTargetMs = targetMs;

    if (playCount < sentenceLoopTimes)
    {
        playSentence (0.0);
        startTimer (positionTimer, timerPeriodMs);
    }
    else
    {
        playbackFinished (player.get());
    }
}

void CourseController::positionTimerCallback()
{
    const double seconds = player->getTransport().getCurrentPosition();
    const int x = StripGeometry::secondsToPixels (seconds) + getThumbX (model->getCurrentIndex());

    if (strip != nullptr)
        strip->setCursorX (x);

    setStatusField (StatusBar::playPosition, CourseDates::formatTimeText (StripGeometry::pixelsToSeconds (x)));

    if (thumbsViewport != nullptr)
    {
        const int viewX = thumbsViewport->getViewPositionX();

        if (x >= viewX + thumbsViewport->getViewWidth() - 30 || x < viewX)
            thumbsViewport->setViewPosition (x - 20, 0);
    }

    scrollToCurrentSentence (false, true);
}

//==============================================================================
void CourseController::dictateOn()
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
    intervalFactor = systemData != nullptr ? systemData->dictateInterval : 1.0;
    sentenceLoopOn = true;
    sentenceLoopTimes = 100;

    if (isTimerRunning (intervalTimer))
    {
        stopTimer (intervalTimer);
        playSentence (0.0);
    }
}

void CourseController::dictateOff()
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

void CourseController::setSentenceLoop (bool on, int times, double factor)
{
    sentenceLoopOn = on;
    sentenceLoopTimes = times;
    intervalFactor = factor;
}

void CourseController::updateLoopIndicators()
{
    if (pages != nullptr && mixerPanel != nullptr)
        pages->getPopupButton().setLoopState (mixerPanel->isSentenceLoopOn(), mixerPanel->isCourseLoopOn());
}

void CourseController::showPlaybackTime (double seconds)
{
    // The cursor keeps this time (not only its pixel) when the strip zooms.
    if (strip != nullptr)
        strip->setCursorTime (seconds);

    setStatusField (StatusBar::playPosition, CourseDates::formatTimeText (seconds));
    setStatusField (StatusBar::sentenceLength, CourseDates::formatTimeText (model->getCurrentSentenceLength()));
    setStatusField (StatusBar::sentenceNumber, String (model->getCurrentIndex() + 1));
}

//==============================================================================
double CourseController::snapSpeed (double speed)
{
    if (! std::isfinite (speed) || speed <= 0.0)
        return 1.0;

    return jlimit (0.5, 1.5, std::round (speed * 20.0) / 20.0);
}

double CourseController::climbSpeed (double setSpeed, int play, int plays)
{
    if (plays <= 1)
        return setSpeed;

    const int k = jlimit (1, plays, play);
    return setSpeed + (1.0 - setSpeed) * (double) (k - 1) / (double) (plays - 1);
}

double CourseController::getSpeedOfPlay (int play) const
{
    // Dictation repeats at the learner's speed: its 100 plays are no climb.
    if (speedClimbOn && sentenceLoopOn && ! dictating)
        return climbSpeed (playbackSpeed, play, sentenceLoopTimes);

    return playbackSpeed;
}

void CourseController::setPlaybackSpeed (double speed)
{
    playbackSpeed = snapSpeed (speed);

    if (systemData != nullptr)
        systemData->playbackSpeed = playbackSpeed;

    // Heard at once, also in the middle of a play.
    player->setSpeed (getSpeedOfPlay (playCount + 1));

    if (mixerPanel != nullptr)
        mixerPanel->showSpeed (playbackSpeed, speedClimbOn);

    showSpeed();
}

void CourseController::changePlaybackSpeed (double delta)
{
    setPlaybackSpeed (playbackSpeed + delta);
}

void CourseController::setSpeedClimb (bool on)
{
    speedClimbOn = on;

    if (systemData != nullptr)
        systemData->speedClimb = on;

    if (! player->isPlaying())
        player->setSpeed (getSpeedOfPlay (playCount + 1));

    if (mixerPanel != nullptr)
        mixerPanel->showSpeed (playbackSpeed, speedClimbOn);
}

void CourseController::showSpeed()
{
    if (statusBar != nullptr)
        statusBar->setSpeed (playbackSpeed);
}
