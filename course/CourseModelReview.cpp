#include "course/CourseModel.h"
#include "course/TranscriptSentences.h"
#include "course/CourseModelSupport.h"
#include "course/AutoSplitParser.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseValues.h"
#include "course/ReviewSchedule.h"
#include "course/ReviewHistory.h"
#include "base/SafeXml.h"
#include "course/WaveformFile.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "views/ThumbSentence.h"
#include "views/LearnSentence.h"
#include "views/ReviewSentence.h"

#include <cmath>

using namespace CourseIds;
using namespace CourseModelSupport;

//==============================================================================
void CourseModel::sentenceReviewed (SentenceComponent* card, bool counted)
{
    const int index = getCardIndex (card);

    if (index < 0)
        return;

    if (counted)
    {
        const auto* review = dynamic_cast<ReviewSentence*> (card);
        addToSentenceInt (index, TotalReviews, 1);
        addToSentenceInt (index, CorrectTimes, 1);
        rescheduleSentence (index, true, review != nullptr ? review->getWrongTries() : 0);
    }

    if (isReviewDictated() && controller != nullptr)
        controller->dueSentenceAnswered();

    continueReview();

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}

void CourseModel::sentenceReviewFailed (SentenceComponent* card)
{
    const int index = getCardIndex (card);

    if (index < 0)
        return;

    // A net count: a failed dictation takes one correct answer back.
    const bool dictated = isReviewDictated();
    addToSentenceInt (index, TotalReviews, 1);
    addToSentenceInt (index, CorrectTimes, dictated ? -1 : 1);
    rescheduleSentence (index, ! dictated);
}

//==============================================================================
int CourseModel::nextIntervalDays (int currentDays, bool correct) const
{
    return ReviewSchedule::getNextIntervalDays (currentDays, correct, reviewSettings());
}

void CourseModel::rescheduleSentence (int index, bool correct, int wrongTries)
{
    if (! isPositiveAndBelow (index, getNumSentences()) || ! (bool) courseTree.getChild (index)[NeedReview])
        return;

    const auto now = Time::getCurrentTime();
    {
        const ScopedTreeListenerDetach detach (courseTree, this);
        ReviewSchedule::reviewSentence (courseTree.getChild (index), correct, wrongTries, now, reviewSettings());
    }

    // For the progress pictures only: a history that can't be written costs
    // the course nothing.
    ReviewHistory (ReviewHistory::getLibraryFile())
        .add ({ ReviewHistory::dayOf (now), (int) ReviewSchedule::gradeOf (correct, wrongTries),
                getSentenceInt (index, NextIntervalDays), courseTree[CourseName].toString() });

    scheduleSave();
}

void CourseModel::toggleNeedReview()
{
    toggleNeedReview (currentIndex);
}

void CourseModel::sentenceJoinReviewRequested (SentenceComponent* card)
{
    // The card's own sentence, whichever is current meanwhile.
    const int index = getCardIndex (card);

    if (index >= 0 && ! (bool) courseTree.getChild (index)[NeedReview])
        toggleNeedReview (index);
}

void CourseModel::toggleNeedReview (int index)
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return;

    const auto sentence = courseTree.getChild (index);

    if (! (bool) sentence[NeedReview])
    {
        // A sentence that was unfamiliar before keeps its schedule.
        const int firstInterval = ReviewSchedule::getFirstIntervalDays (reviewSettings());

        ScopedTransaction transaction (TRANS ("Set sentence need review"));
        setSentenceProperty (index, NeedReview, true, true);

        if (getSentenceInt (index, NextIntervalDays) == 0)
            setSentenceProperty (index, NextIntervalDays, firstInterval, true);

        if (sentence[NextReviewDate].toString().isEmpty())
            setSentenceProperty (index, NextReviewDate,
                                 ReviewSchedule::getDateAfterDays (Time::getCurrentTime(), firstInterval), true);

        setSentenceProperty (-1, TotalNeedReview, countUnfamiliarSentences(), true);
        return;
    }

    const int reviews = getSentenceInt (index, TotalReviews);
    const double rate = reviews != 0 ? getSentenceInt (index, CorrectTimes) * 100.0 / reviews : 0.0;
    const auto text = TRANS ("Length: ") + String (getSentenceLengthSamples (index) / courseSampleRate, 2) + "s\r\n"
                      + TRANS ("Next review date: ")
                      + CourseDates::formatDisplayDate (sentence[NextReviewDate].toString()) + "\r\n"
                      + TRANS ("Review times: ") + String (reviews) + "\r\n"
                      + TRANS ("Correct rate: ") + String (rate, 1) + "%";

    if (Dialogs::askOkCancel (MessageBoxIconType::InfoIcon, TRANS ("Sentence info"), text, TRANS ("OK"),
                              TRANS ("Stop review")))
        return;

    if (! Dialogs::askToDestroy (MessageBoxIconType::QuestionIcon, TRANS ("Confirm"),
                                 TRANS ("Are you sure you won't review this sentence agian?")))
        return;

    // The review data stays, should the sentence become unfamiliar again.
    ScopedTransaction transaction (TRANS ("Sentence stop review"));
    setSentenceProperty (index, NeedReview, false, true);
    setSentenceProperty (-1, TotalNeedReview, countUnfamiliarSentences(), true);
}

void CourseModel::continueReview()
{
    if (! isReviewDictated() || ! isCourseOpen() || learningMode)
        return;

    for (int i = 0; i < pageSentences.size(); ++i)
    {
        if (getSentenceState (i) == dueUnanswered)
        {
            if (auto* card = dynamic_cast<ReviewSentence*> (pageSentences.getUnchecked (i)))
                card->beginAnswer();

            makeCurrentAndShow (i);
            return;
        }
    }

    if (! checkUnfamiliarTexts())
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"),
                              TRANS ("All unfamiliar sentences must have their text.") + "\r\n\r\n"
                                  + TRANS ("Please complete all necessary texts first."));
        return;
    }

    if (checkCourseFinished())
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Congratulations!"),
                              TRANS ("This course has been full-reviewed completly.") + "\r\n\r\n"
                                  + TRANS ("It can be removed in 'Course Manager' dialog."));

    const int choice = Dialogs::askYesNoCancel (MessageBoxIconType::QuestionIcon, TRANS ("Congratulations!"),
                                                TRANS ("This course review completed today. ") + "\r\n\r\n"
                                                    + TRANS ("What do you want to do next?"),
                                                TRANS ("Review next due course"), TRANS ("Interpreter training"));

    if (choice == 1 && controller != nullptr)
    {
        controller->reviewNextDueCourse();
    }
    else if (choice == 2)
    {
        selectFirstDueSentence();

        if (controller != nullptr)
            controller->interpretCurrentSentence();
    }
}

bool CourseModel::checkUnfamiliarTexts()
{
    for (int i = 0; i < getNumSentences(); ++i)
    {
        const auto sentence = courseTree.getChild (i);

        if ((bool) sentence[NeedReview] && sentence[EnglishText].toString().isEmpty())
        {
            makeCurrentAndShow (i);
            return false;
        }
    }

    return true;
}

bool CourseModel::checkCourseFinished()
{
    for (int i = 0; i < getNumSentences(); ++i)
        if ((bool) courseTree.getChild (i)[NeedReview]
            && getSentenceInt (i, NextIntervalDays) != ReviewSchedule::graduatedDays)
            return false;

    {
        const ScopedTreeListenerDetach detach (courseTree, this);
        setSentenceProperty (-1, NowStatus, -1, false);
        setSentenceProperty (-1, NextReviewDate, ReviewSchedule::getFinishedDate(), false);
    }

    scheduleSave();
    return true;
}

void CourseModel::updateCourseSchedule()
{
    // Reviews that are not dictated count as correct at the end of the day.
    if (! isReviewDictated())
    {
        for (int i = getNumSentences(); --i >= 0;)
        {
            if (isSentenceDue (i))
            {
                addToSentenceInt (i, TotalReviews, 1);
                addToSentenceInt (i, CorrectTimes, 1);
                rescheduleSentence (i, true);

                if (controller != nullptr)
                    controller->dueSentenceAnswered();
            }
        }
    }

    auto earliest = CourseDates::parseDate (ReviewSchedule::getGraduatedDate());

    for (int i = 0; i < getNumSentences(); ++i)
        if ((bool) courseTree.getChild (i)[NeedReview])
            earliest = jmin (earliest, CourseDates::parseDate (courseTree.getChild (i)[NextReviewDate].toString()));

    // A finished course keeps the date that marks it finished.
    const auto courseDate = getSentenceInt (-1, NowStatus) == -1 ? ReviewSchedule::getFinishedDate()
                                                                 : CourseDates::formatDate (earliest);
    int dueThen = 0;

    for (int i = getNumSentences(); --i >= 0;)
        if (courseTree.getChild (i)[NextReviewDate].toString() == courseDate)
            ++dueThen;

    {
        const ScopedTreeListenerDetach detach (courseTree, this);
        setSentenceProperty (-1, NextReviewDate, courseDate, false);
        setSentenceProperty (-1, NextNeedReview, dueThen, false);
    }

    scheduleSave();
}

bool CourseModel::prepareForReview (const File& reviewXml)
{
    const auto before = courseTree.createCopy();
    courseTree.removeListener (this);

    const double renderRate = systemData != nullptr && systemData->audioRenderSampleRate > 0.0
                                  ? systemData->audioRenderSampleRate
                                  : 44100.0;
    const double ratio = renderRate / courseSampleRate;
    const auto now = Time::getCurrentTime();
    const int firstInterval = ReviewSchedule::getFirstIntervalDays (reviewSettings());
    const auto firstDate = ReviewSchedule::getDateAfterDays (now, firstInterval);

    // The rendered audio holds the sentences end to end, at its own rate.
    std::vector<int64> lengths;

    for (int i = 0; i < getNumSentences(); ++i)
        lengths.push_back ((int64) getSentenceEnd (i) - getSentenceStart (i));

    const auto spans = CourseValues::layEndToEnd (lengths, ratio);

    for (int i = 0; i < getNumSentences(); ++i)
    {
        setSentenceProperty (i, StartSamples, toPosition ((double) spans[(size_t) i].start), false);
        setSentenceProperty (i, EndSamples, toPosition ((double) spans[(size_t) i].end), false);

        // The words keep their places in the sentence at the render rate.
        if (const auto words = courseTree.getChild (i)[TranscriptSentences::WordTimes].toString(); ratio != 1.0 && words.isNotEmpty())
            setSentenceProperty (i, TranscriptSentences::WordTimes,
                                 TranscriptSentences::scaleWordTimes (words, ratio, spans[(size_t) i].end - spans[(size_t) i].start + 1),
                                 false);

        if ((bool) courseTree.getChild (i)[NeedReview])
        {
            if (getSentenceInt (i, NextIntervalDays) < 1)
                setSentenceProperty (i, NextIntervalDays, firstInterval, false);

            if (courseTree.getChild (i)[NextReviewDate].toString().isEmpty())
                setSentenceProperty (i, NextReviewDate, firstDate, false);
        }
    }

    const int64 courseLength = spans.empty() ? 0 : jmax ((int64) 0, spans.back().end);
    setSentenceProperty (-1, NextNeedReview, getSentenceInt (-1, TotalNeedReview), false);
    setSentenceProperty (-1, NextReviewDate, firstDate, false);
    setSentenceProperty (-1, NowStatus, 1, false);
    setSentenceProperty (-1, CourseLength, courseLength, false);
    setSentenceProperty (-1, CourseSeconds, (double) courseLength / renderRate, false);

    auto restore = [&]
    {
        restoreProperties (courseTree, before);

        for (int i = 0; i < getNumSentences(); ++i)
            restoreProperties (courseTree.getChild (i), before.getChild (i));

        courseTree.addListener (this);
    };

    bool written = false;

    if (reviewXml == File())
    {
        written = saveCourse();
    }
    else if (auto xml = courseTree.createXml())
    {
        written = CourseFiles::writeCourseXml (*xml, reviewXml, &lastSaveError);
    }

    if (written)
    {
        // Staged for the package: the open course itself stays a learning one.
        if (reviewXml != File())
            restore();
        else
            courseTree.addListener (this);

        return true;
    }

    Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"),
                          TRANS ("Unknown error: the course xml file write failed!") + "\r\n\r\n" + lastSaveError);

    // The course stays as it was, to be learned on and archived again.
    restore();
    return false;
}

bool CourseModel::focusCurrentDictation()
{
    if (controller != nullptr)
        controller->stopPlayback();

    if (getSentenceState (currentIndex) != dueUnanswered)
        return false;

    auto* card = dynamic_cast<ReviewSentence*> (pageSentences[currentIndex]);
    return card != nullptr && card->beginAnswer();
}
