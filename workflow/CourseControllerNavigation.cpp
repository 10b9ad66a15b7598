/*
 * Moves the current sentence, one at a time, by pages or to either end, and tells where a sentence
 * lies on the strip. The moves end in goToSentence, which loads the player, highlights the
 * sentence and updates the time shown. Single steps first pass through stepMoves, which either
 * moves at once or gathers the steps until a later round on the message thread. Jumps to the ends
 * and page moves clear the gathered steps first.
 */
#include "workflow/CourseController.h"
#include "audio/AudioSentencesPlayer.h"
#include "course/CourseModel.h"
#include "views/StripGeometry.h"
#include "views/ThumbsContainer.h"

// Moving between sentences: the strip's geometry, the next and previous
// sentence, pages and the start of the current sentence.
//==============================================================================
int CourseController::getThumbX (int index) const
{
    // From the strip's layout: the block may not have a component.
    if (strip != nullptr && isPositiveAndBelow (index, model->getNumSentences()))
        return strip->getBlockX (index);

    if (auto* thumb = model->getThumbSentences()[index])
        return thumb->getX();

    return 0;
}

double CourseController::getThumbSeconds (int index) const
{
    // Where the sentence starts on the strip, exactly (its block lies at
    // the nearest pixel to it).
    if (strip != nullptr)
        return strip->getBlockStartSeconds (index);

    return StripGeometry::pixelsToSeconds (getThumbX (index));
}

//==============================================================================
void CourseController::goToSentence (int target)
{
    sequence.restartSentence();
    // Read before loading, which can change it. A pause between repetitions counts as active, so
    // the new sentence plays then too.
    const bool wasActive = isPlaybackActive();

    loadSentenceIntoPlayer (target);

    if (wasActive)
        playSentence (0.0);

    // Comes before showPlaybackTime, which reads the current index for the length and number it
    // shows.
    model->highlightSentence (target, true);
    showPlaybackTime (target == 0 ? 0.0 : getThumbSeconds (target));

    // During a play positionTimerCallback does the scrolling.
    if (! player->isPlaying())
        scrollToCurrentSentence (true, true);

    commandStatusChanged();
}

void CourseController::stepSentence (int step)
{
    if (! model->isCourseOpen())
        return;

    const auto decision = stepMoves.add (step, model->getCurrentIndex(), model->getNumSentences());

    if (decision.moveNow)
        goToSentence (decision.target);

    scheduleStepRoundEnd();
}

void CourseController::settleSteps()
{
    const int target = stepMoves.takeGathered();

    if (isPositiveAndBelow (target, model->getNumSentences()))
        goToSentence (target);
}

// At most one round waits at a time, however many steps arrive; the flag keeps it so.
void CourseController::scheduleStepRoundEnd()
{
    if (stepRoundScheduled)
        return;

    stepRoundScheduled = true;
    // The call runs after this method has returned, so the weak reference covers a controller
    // deleted meanwhile.
    MessageManager::callAsync ([weak = WeakReference<CourseController> (this)]
    {
        if (weak != nullptr)
            weak->endStepRound();
    });
}

void CourseController::endStepRound()
{
    // Cleared first, or the scheduling at the end would return without doing anything.
    stepRoundScheduled = false;
    const int target = stepMoves.endOfRound();

    if (target < 0)
        return;

    // The sentences may have changed since the step was gathered: target 7 in a course of 5 is
    // dropped with the rest.
    if (! isPositiveAndBelow (target, model->getNumSentences()))
    {
        stepMoves.clear();
        return;
    }

    goToSentence (target);
    // Steps made during the move wait for another round; the chain ends when endOfRound gives a
    // negative target.
    scheduleStepRoundEnd();
}

void CourseController::goToFirstSentence()
{
    stepMoves.clear();

    if (model->isCourseOpen())
        goToSentence (0);
}

void CourseController::goToLastSentence()
{
    stepMoves.clear();

    // An open course without sentences gives 0, not -1.
    if (model->isCourseOpen())
        goToSentence (jmax (0, model->getNumSentences() - 1));
}

void CourseController::goToNextSentence()
{
    const int index = model->getCurrentIndex();

    // Wraps round: with 5 sentences, index 4 leads to 0.
    if (index >= model->getNumSentences() - 1)
        goToFirstSentence();
    else
        goToSentence (index + 1);
}

void CourseController::goToPreviousSentence()
{
    const int index = model->getCurrentIndex();

    if (index <= 0)
        goToLastSentence();
    else
        goToSentence (index - 1);
}

void CourseController::pageDown()
{
    stepMoves.clear();

    // Four sentences on, held to the last: from 8 of 10, jmin (12, 9) gives 9.
    if (model->isCourseOpen())
        goToSentence (jmax (0, jmin (model->getCurrentIndex() + 4, model->getNumSentences() - 1)));
}

void CourseController::pageUp()
{
    stepMoves.clear();

    if (model->isCourseOpen())
        goToSentence (jmax (model->getCurrentIndex() - 4, 0));
}

void CourseController::goToStartOfCurrentSentence()
{
    if (! player->hasSentence())
        return;

    // The transport counts from the start of the sentence, the time shown from the start of the
    // strip. A running play goes on from here.
    player->getTransport().setPosition (0.0);
    showPlaybackTime (getThumbSeconds (model->getCurrentIndex()));
}
