/*
 * Runs the sentence player and decides what follows each play. The player's callbacks switch two
 * timers: the position timer moves the cursor and lights the spoken word, the interval timer
 * measures the pause between repetitions. When a play or a pause ends, playbackFinished asks the
 * sequence for the next step and loads, plays or stops accordingly. A part of a sentence can also
 * be played alone, with partEndSeconds marking its end; a negative value means there is none.
 * Speed changes go through the sequence, which gives the speed for the next play.
 */
#include "workflow/CourseController.h"
#include "base/CommandIds.h"
#include "audio/AudioRender.h"
#include "audio/MixerAndLoopPanel.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/ExAudioFileReader.h"
#include "views/PageSentence.h"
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
            // The timer would otherwise go on and start one more play on top of this one.
            stopTimer (intervalTimer);
            sequence.restartSentence();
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

// Gives the player a new reader, which it receives as a raw pointer released from its owner here.
void CourseController::loadSentenceIntoPlayer (int index)
{
    // An end left from the old sentence would cut the new one short.
    partEndSeconds = -1.0;
    player->loadSentence (model->createSentenceReader (index).release());
}

void CourseController::playSentence (double seconds)
{
    // Asked anew for each play, since the sequence may give another speed than the last time.
    player->setSpeed (sequence.speedOfNextPlay());
    player->play (seconds);
}

void CourseController::stopPlayback()
{
    stopSequencing();
}

void CourseController::stopSequencing()
{
    // In a pause the player is silent but the interval timer still runs, so stop() is needed then
    // too; playbackStopped is where both timers end.
    if (isPlaybackActive())
        player->stop();
}

bool CourseController::isPlaybackActive() const
{
    return player->isPlaying() || isTimerRunning (intervalTimer);
}

void CourseController::togglePlayback()
{
    // A part that was interrupted no longer has an end: playing on runs through to the end of the
    // sentence.
    partEndSeconds = -1.0;

    if (isPlaybackActive())
        player->stop();
    else if (player->hasSentence())
        playSentence (-1.0);
}

void CourseController::playbackStarted (AudioSentencesPlayer*)
{
    if (window != nullptr)
        window->showPlaying (true);

    // A play ends the pause before it, so just one of the two timers runs from here.
    stopTimer (intervalTimer);
    startTimer (positionTimer, timerPeriodMs);
}

void CourseController::playbackStopped (AudioSentencesPlayer*)
{
    if (window != nullptr)
        window->showPlaying (false);

    lightSpokenWord (-1.0);

    stopTimer (positionTimer);
    stopTimer (intervalTimer);
}

// Called by the player at the end of a play and by intervalTimerCallback when no repetition
// follows the pause. Both timers stop first; the chosen step starts the one it needs.
void CourseController::playbackFinished (AudioSentencesPlayer*)
{
    stopTimer (positionTimer);
    stopTimer (intervalTimer);
    lightSpokenWord (-1.0);

    // A word played alone that ends the sentence: no repetition, no next.
    if (partEndSeconds >= 0.0)
    {
        partEndSeconds = -1.0;
        return;
    }

    const int index = model->getCurrentIndex();

    switch (sequence.playEnded (index, model->getNumSentences()))
    {
        case PlaybackSequence::Step::pauseThenRepeat:
            // Kept because setPlaybackSpeed may change the player's speed during the pause, while
            // the pause is measured by the play just heard.
            pauseSpeed = player->getSpeed();
            intervalStartMs = Time::getMillisecondCounter();
            startTimer (intervalTimer, timerPeriodMs);
            // The current sentence is unchanged, so the command status needs no update.
            return;

        case PlaybackSequence::Step::playNext:
            // index was read before the highlight moves, so index + 1 means the same sentence in
            // each line of this case.
            loadSentenceIntoPlayer (index + 1);
            playSentence (0.0);
            model->highlightSentence (index + 1, true);
            showPlaybackTime (getThumbSeconds (index + 1));
            startTimer (positionTimer, timerPeriodMs);
            break;

        case PlaybackSequence::Step::playFirstAgain:
            loadSentenceIntoPlayer (0);
            playSentence (0.0);
            startTimer (positionTimer, timerPeriodMs);
            model->highlightSentence (0, true);
            showPlaybackTime (0.0);
            break;

        case PlaybackSequence::Step::stopAtFirst:
            loadSentenceIntoPlayer (0);
            // Loading alone leaves the transport as it is; the stop and the position make the
            // first sentence ready to play from its start.
            player->stop();
            player->getTransport().setPosition (0.0);
            model->highlightSentence (0, true);
            showPlaybackTime (0.0);
            break;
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

// Checks at each tick whether the pause is long enough, so it ends at the first tick at or after
// the target.
void CourseController::intervalTimerCallback()
{
    // Unsigned subtraction stays right when the counter wraps: from 4294967290 to 10 gives 16 ms.
    const uint32 elapsedMs = Time::getMillisecondCounter() - intervalStartMs;
    // The pause follows the duration the learner heard.
    const double targetMs = sequence.pauseTargetMs (player->getTransport().getLengthInSeconds(), pauseSpeed);

    if ((double) elapsedMs < targetMs)
        return;

    // Must come before playbackFinished, which may start this timer again for a new pause.
    stopTimer (intervalTimer);
    lastPauseMs = elapsedMs;
    lastPauseTargetMs = targetMs;

    if (sequence.repeatsAfterPause())
    {
        playSentence (0.0);
        startTimer (positionTimer, timerPeriodMs);
    }
    else
    {
        // Treated like the end of a play, so the sequence picks the step after the pause.
        playbackFinished (player.get());
    }
}

void CourseController::playCurrentSentencePart (double fromSeconds, double toSeconds)
{
    if (! model->isCourseOpen())
        return;

    // The pause would otherwise run out during the part and start a play of its own.
    if (isTimerRunning (intervalTimer))
        stopTimer (intervalTimer);

    if (! player->hasSentence())
        loadCurrentSentence();

    // Set after the loading above, which resets it to -1. The position timer compares against it
    // and stops the player there.
    partEndSeconds = toSeconds;
    playSentence (jmax (0.0, fromSeconds));
}

// Marks the word heard at this time on the sentence's card; a negative time takes the mark away.
void CourseController::lightSpokenWord (double seconds)
{
    const int index = seconds >= 0.0 ? model->getCurrentIndex() : -1;
    int word = -1;

    if (index >= 0)
    {
        const auto words = model->getSentenceWords (index);
        auto* card = dynamic_cast<PageSentence*> (model->getPageSentences()[index]);

        // The word number comes from the timed words but is used on the card's text, so both must
        // have the same count. With 7 timed words and 8 in the text, none is lit. The time is
        // turned into samples at courseSampleRate for the search.
        if (card != nullptr && words.size() == StringArray::fromTokens (card->getForeignText(), false).size())
            word = words.wordAt ((int64) (seconds * courseSampleRate));
    }

    // The position timer calls this at each tick; cards are touched when the word changes.
    if (index == litSentence && word == litWord)
        return;

    if (auto* old = dynamic_cast<PageSentence*> (model->getPageSentences()[litSentence]))
        old->setLitWord (-1);

    if (auto* card = dynamic_cast<PageSentence*> (model->getPageSentences()[index]))
        card->setLitWord (word);

    litSentence = index;
    litWord = word;
}

// The end of a part is noticed at a tick, so the stop can come slightly after it.
void CourseController::positionTimerCallback()
{
    const double seconds = player->getTransport().getCurrentPosition();

    if (partEndSeconds >= 0.0 && seconds >= partEndSeconds)
    {
        partEndSeconds = -1.0;
        player->stop();
        return;
    }

    lightSpokenWord (seconds);
    // The position inside the sentence plus the block's place on the strip: 40 pixels into a block
    // at 300 gives 340.
    const int x = StripGeometry::secondsToPixels (seconds) + getThumbX (model->getCurrentIndex());

    if (strip != nullptr)
        strip->setCursorX (x);

    setStatusField (CourseWindow::playPosition, CourseDates::formatTimeText (StripGeometry::pixelsToSeconds (x)));

    if (thumbsViewport != nullptr)
    {
        const int viewX = thumbsViewport->getViewPositionX();

        // The view moves when the cursor comes within 30 pixels of the right edge or lies left of
        // the view, and then puts it 20 pixels from the left. With a view 800 wide at 0, x = 770
        // moves it to 750.
        if (x >= viewX + thumbsViewport->getViewWidth() - 30 || x < viewX)
            thumbsViewport->setViewPosition (x - 20, 0);
    }

    scrollToCurrentSentence (false, true);
}

//==============================================================================
void CourseController::dictateOn()
{
    sequence.dictateOn (systemData != nullptr ? systemData->dictateInterval : 1.0);

    // A pause already running was measured before dictation came on; it ends here and the sentence
    // plays at once.
    if (isTimerRunning (intervalTimer))
    {
        stopTimer (intervalTimer);
        playSentence (0.0);
    }
}

void CourseController::dictateOff()
{
    sequence.dictateOff();
}

// Only stores the values for the sequence; neither the player nor a timer is touched.
void CourseController::setSentenceLoop (bool on, int times, double factor)
{
    sequence.sentenceLoopOn = on;
    sequence.sentenceLoopTimes = times;
    sequence.intervalFactor = factor;
}

void CourseController::updateLoopIndicators()
{
    if (pages != nullptr && mixerPanel != nullptr)
        pages->getPopupButton().setLoopState (mixerPanel->isSentenceLoopOn(), mixerPanel->isCourseLoopOn());
}

// Takes a time on the strip, not a position within the sentence. Length and number come from the
// model's current sentence, so highlight a new sentence before calling this.
void CourseController::showPlaybackTime (double seconds)
{
    // The cursor keeps this time (not only its pixel) when the strip zooms.
    if (strip != nullptr)
        strip->setCursorTime (seconds);

    setStatusField (CourseWindow::playPosition, CourseDates::formatTimeText (seconds));
    setStatusField (CourseWindow::sentenceLength, CourseDates::formatTimeText (model->getCurrentSentenceLength()));
    setStatusField (CourseWindow::sentenceNumber, String (model->getCurrentIndex() + 1));
}

//==============================================================================
void CourseController::setPlaybackSpeed (double speed)
{
    // The snapped value is the one stored, saved in the settings and shown.
    sequence.playbackSpeed = PlaybackSequence::snapSpeed (speed);

    if (systemData != nullptr)
        systemData->playbackSpeed = sequence.playbackSpeed;

    // Heard at once, also in the middle of a play.
    player->setSpeed (sequence.speedOfNextPlay());

    if (mixerPanel != nullptr)
        mixerPanel->showSpeed (sequence.playbackSpeed, sequence.speedClimbOn);

    showSpeed();
}

void CourseController::changePlaybackSpeed (double delta)
{
    setPlaybackSpeed (sequence.playbackSpeed + delta);
}

void CourseController::setSpeedClimb (bool on)
{
    sequence.speedClimbOn = on;

    if (systemData != nullptr)
        systemData->speedClimb = on;

    // Unlike setPlaybackSpeed, a running play keeps its speed; playSentence brings in the change
    // at the next play.
    if (! player->isPlaying())
        player->setSpeed (sequence.speedOfNextPlay());

    if (mixerPanel != nullptr)
        mixerPanel->showSpeed (sequence.playbackSpeed, sequence.speedClimbOn);
}

void CourseController::showSpeed()
{
    if (window != nullptr)
        window->showSpeed (sequence.playbackSpeed);
}
