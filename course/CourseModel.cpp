#include "course/CourseModel.h"
#include "course/AutoSplitParser.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseValues.h"
#include "course/ReviewSchedule.h"
#include "course/SafeXml.h"
#include "course/WaveformFile.h"
#include "app/Dialogs.h"
#include "app/Globals.h"
#include "app/SystemData.h"
#include "views/ThumbSentence.h"
#include "views/LearnSentence.h"
#include "views/ReviewSentence.h"

#include <cmath>

using namespace CourseIds;

namespace
{
    void showLoadFailure (const String& text)
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Load course failed."), text);
    }

    // One named undo step: everything done through the undo manager while
    // it lives.
    struct ScopedTransaction
    {
        explicit ScopedTransaction (const String& name)
        {
            if (undoManager != nullptr)
                undoManager->beginNewTransaction (name);
        }

        ~ScopedTransaction()
        {
            if (undoManager != nullptr)
                undoManager->beginNewTransaction();
        }
    };

    // Changes made while it lives are not followed by the views and the
    // player (review bookkeeping).
    struct ScopedTreeListenerDetach
    {
        ScopedTreeListenerDetach (ValueTree& t, ValueTree::Listener* l) : tree (t), listener (l)
        {
            tree.removeListener (listener);
        }

        ~ScopedTreeListenerDetach() { tree.addListener (listener); }

        ValueTree& tree;
        ValueTree::Listener* listener;
    };

    // A sample position or count as an int: truncated toward zero and kept
    // inside the int range.
    int toPosition (double value)
    {
        if (std::isnan (value))
            return 0;

        return (int) jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                             value);
    }

    ReviewSchedule::Settings reviewSettings()
    {
        return ReviewSchedule::Settings::fromSystemData (systemData);
    }

    // Makes target's properties exactly those of source, without undo.
    void restoreProperties (ValueTree target, const ValueTree& source)
    {
        for (int i = target.getNumProperties(); --i >= 0;)
            if (! source.hasProperty (target.getPropertyName (i)))
                target.removeProperty (target.getPropertyName (i), nullptr);

        for (int i = 0; i < source.getNumProperties(); ++i)
            target.setProperty (source.getPropertyName (i), source[source.getPropertyName (i)], nullptr);
    }
}

CourseModel::CourseModel (Controller* ownerController)
    : courseTree (COURSE),
      controller (ownerController),
      thumbnailCache (3),
      thumbnail (1024, *formatManager, thumbnailCache)
{
}

CourseModel::~CourseModel()
{
    stopTimer();
    saveCourse();
    courseTree.removeListener (this);
    thumbSentences.clear();
    pageSentences.clear();
    thumbnail.clear();
    audioReader.reset();
}

//==============================================================================
bool CourseModel::loadCourse (const File& xmlFile)
{
    auto parsed = SafeXml::parseFile (xmlFile, SafeXml::courseLimits());
    auto& xml = parsed.xml;

    if (parsed.problem == SafeXml::Problem::tooManyElements || parsed.problem == SafeXml::Problem::tooLarge)
    {
        showLoadFailure (TRANS ("This course is too large to open.") + "\r\n"
                         + TRANS ("A course can have at most 5000 sentences."));
        return false;
    }

    if (xml == nullptr || ! xml->hasTagName (COURSE.toString()) || ! xml->hasAttribute (AudioFile.toString()))
    {
        showLoadFailure (TRANS ("Invalid course text file!"));
        return false;
    }

    clearCourse();
    learningMode = (xml->getIntAttribute (NowStatus.toString(), 0) == 0);

    // A course's working files lie together in the temp folder.
    const auto folder = xmlFile.getParentDirectory();
    const auto name = xmlFile.getFileNameWithoutExtension();
    audioFile = getCourseAudioFile (*xml, xmlFile);

    if (! audioFile.isDirectory())
        audioReader.reset (formatManager->createReaderFor (audioFile));

    if (audioReader == nullptr)
    {
        showLoadFailure (audioFile.getFullPathName() + "\r\n\r\n"
                         + TRANS ("This file is missing or doesn't contain any valid audio file info!"));
        return false;
    }

    const auto waveformFile = folder.getChildFile (name + ".smg");

    if (! waveformFile.existsAsFile())
    {
        showLoadFailure (waveformFile.getFullPathName() + "\r\n\r\n" + TRANS ("Can't find the audio thumbnail file!"));
        return false;
    }

    // A damaged waveform cache costs the drawing, not the course.
    WaveformFile::read (thumbnail, waveformFile);

    // Only SENTENCE children belong to the course.
    for (int i = xml->getNumChildElements(); --i >= 0;)
        if (! xml->getChildElement (i)->hasTagName (SENTENCE.toString()))
            xml->removeChildElement (xml->getChildElement (i), true);

    courseTree.copyPropertiesAndChildrenFrom (ValueTree::fromXml (*xml), nullptr);
    courseSampleRate = audioReader->sampleRate > 0 ? audioReader->sampleRate : 44100.0;
    courseTree.addListener (this);
    courseFile = xmlFile;

    for (int i = 0; i < courseTree.getNumChildren(); ++i)
        createSentenceComponents (i);

    if (! learningMode && hasDueSentences())
        selectFirstDueSentence();
    else
        highlightSentence (0, true);

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();

    return true;
}

bool CourseModel::saveCourse (String* errorText)
{
    lastSaveError.clear();

    if (! courseFile.existsAsFile())
        lastSaveError = "the course file is missing";
    else if (auto xml = courseTree.createXml())
        if (CourseFiles::writeCourseXml (*xml, courseFile, &lastSaveError))
            return true;

    if (errorText != nullptr)
        *errorText = lastSaveError;

    return false;
}

void CourseModel::clearCourse()
{
    // A change still waiting for its save is written before it goes.
    if (isTimerRunning())
    {
        stopTimer();
        saveCourse();
    }

    courseTree.removeListener (this);

    for (int i = courseTree.getNumChildren(); --i >= 0;)
        courseTree.removeChild (i, nullptr);

    courseTree.removeAllProperties (nullptr);
    audioReader.reset();
    courseFile = File();
    audioFile = File();
    thumbSentences.clear();
    pageSentences.clear();
    thumbnail.clear();
    currentIndex = -1;

    if (undoManager != nullptr)
        undoManager->clearUndoHistory();
}

void CourseModel::createSentenceComponents (int index)
{
    const auto sentence = courseTree.getChild (index);
    const int start = CourseValues::readPosition (sentence[StartSamples]);
    const int end = CourseValues::readPosition (sentence[EndSamples]);
    const bool unfamiliar = sentence[NeedReview];

    auto* thumb = new ThumbSentence (thumbnail, start, end);
    thumb->setNeedReview (unfamiliar);
    thumb->addListener (this);
    thumbSentences.insert (index, thumb);

    PageSentence* card = nullptr;

    if (learningMode)
        card = new LearnSentence (thumbnail, start, end);
    else
        card = new ReviewSentence (thumbnail, start, end, isSentenceDue (index));

    card->setForeignText (sentence[EnglishText].toString(), false);
    card->setNativeText (sentence[ChineseText].toString(), false);
    card->setNeedReview (unfamiliar);
    card->addListener (this);
    pageSentences.insert (index, card);
}

//==============================================================================
int CourseModel::indexOfSentence (const SentenceComponent* s) const
{
    const int index = thumbSentences.indexOf (s);
    return index >= 0 ? index : pageSentences.indexOf (s);
}

void CourseModel::highlightSentence (int index, bool makeCurrent)
{
    if (! isPositiveAndBelow (index, thumbSentences.size()) || ! isPositiveAndBelow (index, pageSentences.size()))
        return;

    for (auto* s : thumbSentences)
        s->setSelected (false);

    for (auto* s : pageSentences)
        s->setSelected (false);

    thumbSentences.getUnchecked (index)->setSelected (true);
    pageSentences.getUnchecked (index)->setSelected (true);

    if (makeCurrent && currentIndex != index)
    {
        currentIndex = index;

        if (commandManager != nullptr)
            commandManager->commandStatusChanged();
    }
}

bool CourseModel::selectFirstDueSentence()
{
    for (int i = 0; i < pageSentences.size(); ++i)
    {
        const int state = getSentenceState (i);

        if (state == dueUnanswered || state == dueAnswered)
        {
            makeCurrentAndShow (i);
            return true;
        }
    }

    return false;
}

void CourseModel::makeCurrentAndShow (int index)
{
    highlightSentence (index, true);

    if (controller != nullptr)
    {
        controller->cueCurrentSentence (true, 0.0);
        controller->scrollToCurrentSentence (true, true);
    }
}

//==============================================================================
int CourseModel::getSentenceStart (int index) const
{
    return CourseValues::readPosition (courseTree.getChild (index)[StartSamples]);
}

int CourseModel::getSentenceEnd (int index) const
{
    return CourseValues::readPosition (courseTree.getChild (index)[EndSamples]);
}

double CourseModel::getCurrentSentenceLength() const
{
    if (! isPositiveAndBelow (currentIndex, getNumSentences()))
        return 0.0;

    const auto length = (double) getSentenceEnd (currentIndex) - (double) getSentenceStart (currentIndex) + 1.0;
    return jmax (0.0, length) / courseSampleRate;
}

Range<int64> CourseModel::getAudioRange (int64 start, int64 end, int64 audioLength)
{
    // Positions come from a file: keep the range inside the audio and never
    // let it run backwards.
    audioLength = jmax ((int64) 0, audioLength);
    start = jlimit ((int64) 0, audioLength, start);
    end = jmin (end, audioLength - 1);

    return { start, jmax (start, end + 1) };
}

Range<int64> CourseModel::getSentenceAudioRange (int index) const
{
    if (audioReader == nullptr || ! isPositiveAndBelow (index, getNumSentences()))
        return {};

    return getAudioRange (getSentenceStart (index), getSentenceEnd (index), audioReader->lengthInSamples);
}

File CourseModel::getCourseAudioFile (const XmlElement& course, const File& xmlFile)
{
    const auto folder = xmlFile.getParentDirectory();

    if (course.getIntAttribute (NowStatus.toString(), 0) == 0)
        return folder.getChildFile (course.getStringAttribute (AudioFile.toString()));

    return folder.getChildFile (xmlFile.getFileNameWithoutExtension() + ".ogg");
}

std::unique_ptr<AudioSubsectionReader> CourseModel::createSentenceReader (int index) const
{
    if (audioReader == nullptr || ! isPositiveAndBelow (index, getNumSentences()))
        return {};

    const auto range = getSentenceAudioRange (index);
    return std::make_unique<AudioSubsectionReader> (audioReader.get(), range.getStart(), range.getLength(), false);
}

var CourseModel::getSentenceProperty (int index, const Identifier& name) const
{
    if (index == -1)
        return courseTree[name];

    return courseTree.getChild (index)[name];
}

ValueTree CourseModel::setSentenceProperty (int index, const Identifier& name, const var& value, bool undoable)
{
    auto tree = (index == -1) ? courseTree : courseTree.getChild (index);

    if (tree.isValid() && ! (tree.hasProperty (name) && tree[name] == value))
        tree.setProperty (name, value, undoable ? undoManager : nullptr);

    return tree;
}

int CourseModel::getSentenceLengthSamples (int index) const
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return 0;

    return (int) jlimit ((int64) 0, (int64) std::numeric_limits<int>::max(),
                         (int64) getSentenceEnd (index) - (int64) getSentenceStart (index));
}

double CourseModel::getCourseLengthSeconds() const
{
    return (double) (int64) courseTree[CourseLength] / courseSampleRate;
}

//==============================================================================
int CourseModel::getSentenceState (int index) const
{
    if (index < 0 || pageSentences.isEmpty() || ! isCourseOpen() || index >= pageSentences.size()
        || index >= getNumSentences())
        return noSentence;

    if (! (bool) courseTree.getChild (index)[NeedReview])
        return familiar;

    if (learningMode)
        return unfamiliar;

    auto* card = dynamic_cast<ReviewSentence*> (pageSentences.getUnchecked (index));

    if (card == nullptr || ! card->isDueForReview() || ! card->isNeedReview())
        return unfamiliar;

    return card->answerMatches() ? dueAnswered : dueUnanswered;
}

bool CourseModel::isSentenceDue (int index) const
{
    const auto sentence = courseTree.getChild (index);

    return (bool) sentence[NeedReview]
           && Time::getCurrentTime() >= CourseDates::parseDate (sentence[NextReviewDate].toString());
}

bool CourseModel::hasDueSentences() const
{
    if (learningMode || ! isCourseOpen())
        return false;

    for (int i = 0; i < pageSentences.size(); ++i)
        if (getSentenceState (i) == dueUnanswered)
            return true;

    return false;
}

bool CourseModel::isCurrentFirstDue() const
{
    for (int i = 0; i < pageSentences.size(); ++i)
    {
        const int state = getSentenceState (i);

        if (state == dueUnanswered || state == dueAnswered)
            return i == currentIndex;
    }

    return false;
}

//==============================================================================
int CourseModel::getThumbX (int index) const
{
    if (auto* thumb = thumbSentences[index])
        return thumb->getX();

    return 0;
}

void CourseModel::setStatusField (int field, const String& text)
{
    if (controller != nullptr)
        controller->setStatusField (field, text);
}

void CourseModel::sentenceToFrontRequested (SentenceComponent* s)
{
    s->toFront (true);
}

void CourseModel::sentenceMouseDown (SentenceComponent* s)
{
    const int index = indexOfSentence (s);

    if (index != currentIndex)
        highlightSentence (index, false);
}

void CourseModel::sentenceDragged (SentenceComponent* s, int x)
{
    const int index = thumbSentences.indexOf (s);

    if (index < 0)
        return;

    if (! s->isSelected())
        highlightSentence (index, false);

    const double t = jmin ((x + getThumbX (index)) / 70.0 / stripZoom, getSentenceEnd (index) / courseSampleRate);

    if (controller != nullptr)
        controller->showPlaybackTime (t);
}

void CourseModel::sentenceClicked (SentenceComponent* s, int x)
{
    const int index = indexOfSentence (s);

    if (index < 0)
        return;

    const bool isThumb = thumbSentences.contains (s);
    int p = getThumbX (index);

    if (index == currentIndex)
    {
        // A negative x (from a page card) seeks nothing.
        if (controller != nullptr)
            controller->cueCurrentSentence (false, x / 70.0 / stripZoom);

        if (x > 0)
            p += x;
    }
    else
    {
        highlightSentence (index, true);

        if (controller != nullptr)
            controller->cueCurrentSentence (true, 0.0);
    }

    if (controller != nullptr)
    {
        controller->scrollToCurrentSentence (! isThumb, isThumb);

        const double t = jmin (getSentenceEnd (index) / courseSampleRate, p / 70.0 / stripZoom);
        controller->showPlaybackTime (t < 0.0 ? 0.0 : t);
    }
}

void CourseModel::editSentenceText (SentenceComponent* card, const Identifier& property,
                                    const String& transactionName, const String& text)
{
    const int index = pageSentences.indexOf (card);

    if (index < 0)
        return;

    ScopedTransaction transaction (transactionName);
    setSentenceProperty (index, property, text, true);
}

void CourseModel::foreignTextEdited (SentenceComponent* card, const String& text)
{
    editSentenceText (card, EnglishText, TRANS ("Input / edit foreign text"), text);
}

void CourseModel::nativeTextEdited (SentenceComponent* card, const String& text)
{
    editSentenceText (card, ChineseText, TRANS ("Input / edit native text"), text);
}

void CourseModel::stopPlaybackRequested (SentenceComponent*)
{
    if (controller != nullptr)
        controller->stopPlayback();
}

//==============================================================================
// The strip's gestures are edits of the sentence under them; the answers of
// review cards are the review bookkeeping.
void CourseModel::sentenceStartChanged (SentenceComponent* thumb)
{
    const int index = thumbSentences.indexOf (thumb);

    if (index >= 0)
        setSentenceStart (index, thumb->getStartSample());
}

void CourseModel::sentenceEndChanged (SentenceComponent* thumb)
{
    const int index = thumbSentences.indexOf (thumb);

    if (index >= 0)
        setSentenceEnd (index, thumb->getEndSample());
}

void CourseModel::sentenceSplitRequested (SentenceComponent* thumb, int x)
{
    const int index = thumbSentences.indexOf (thumb);

    if (index >= 0)
        splitSentence (index, toPosition (x * courseSampleRate / 70.0 / stripZoom));
}

void CourseModel::sentenceReviewed (SentenceComponent* card, bool counted)
{
    const int index = getCardIndex (card);

    if (index < 0)
        return;

    if (counted)
    {
        addToSentenceInt (index, TotalReviews, 1);
        addToSentenceInt (index, CorrectTimes, 1);
        rescheduleSentence (index, true);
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
int CourseModel::minimumSentenceSamples()
{
    return 1 + toPosition (0.3 * courseSampleRate);
}

void CourseModel::autoSplitCurrentSentence()
{
    if (controller != nullptr)
        controller->stopPlayback();

    const int index = currentIndex;

    if (! isPositiveAndBelow (index, getNumSentences()))
        return;

    const auto range = getSentenceAudioRange (index);
    AutoSplitParser parser (createIndependentSentenceReader (index).release(), toPosition (range.getStart()));

    if (! parser.runThread())
        return;

    const auto& cutPoints = parser.getCutPoints();

    if (cutPoints.size() < 2 || ! splitSentenceAtCutPoints (index, cutPoints))
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Sorry, can't split this sentence"),
                              TRANS ("Maybe not appropriate settings about auto-split in preferences,") + "\r\n"
                                  + TRANS ("or the waveform is too incomprehensible to analysis,") + "\r\n"
                                  + TRANS ("or this sentence is not necessary to split."));
}

bool CourseModel::splitSentenceAtCutPoints (int index, const Array<int>& cutPoints)
{
    if (! isPositiveAndBelow (index, getNumSentences()) || cutPoints.isEmpty())
        return false;

    const int start = getSentenceStart (index);
    const int end = getSentenceEnd (index);

    // Every piece keeps at least one sample.
    for (int k = 0; k < cutPoints.size(); ++k)
        if (cutPoints[k] < (k == 0 ? start : cutPoints[k - 1] + 1) || cutPoints[k] >= end)
            return false;

    const int n = cutPoints.size();
    ScopedTransaction transaction (TRANS ("Auto split sentence"));

    for (int k = 0; k < n; ++k)
    {
        ValueTree piece (SENTENCE);
        piece.setProperty (StartSamples, cutPoints[k] + 1, nullptr);
        piece.setProperty (EndSamples, k + 1 < n ? cutPoints[k + 1] : end, nullptr);
        courseTree.addChild (piece, index + 1 + k, undoManager);
    }

    // Last, so that the first piece ends up current.
    setSentenceProperty (index, EndSamples, cutPoints.getFirst(), true);
    setSentenceProperty (-1, TotalSentences, getNumSentences(), true);
    return true;
}

void CourseModel::splitSentence (int index, int offset)
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return;

    const int64 start = getSentenceStart (index);
    const int64 end = getSentenceEnd (index);

    if (offset / courseSampleRate <= 0.3 || (double) (end - start - offset) / courseSampleRate <= 0.3)
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("It's too short to split it."),
                              TRANS ("A sentence must be more than 0.3s!"));
        return;
    }

    {
        ScopedTransaction transaction (TRANS ("Split sentence"));
        ValueTree piece (SENTENCE);
        piece.setProperty (StartSamples, (int) (start + offset + 1), nullptr);
        piece.setProperty (EndSamples, (int) end, nullptr);
        courseTree.addChild (piece, index + 1, undoManager);
        setSentenceProperty (index, EndSamples, (int) (start + offset), true);
        setSentenceProperty (-1, TotalSentences, getNumSentences(), true);
    }

    // The second piece goes on playing.
    highlightSentence (index + 1, true);

    if (controller != nullptr)
    {
        controller->showPlaybackTime (getThumbX (index + 1) / 70.0 / stripZoom);
        controller->cueCurrentSentence (true, 0.0);
    }
}

void CourseModel::mergeWithNext (int index)
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return;

    const int next = index + 1;

    if (next >= getNumSentences())
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Unable to merge sentences."),
                              TRANS ("There isn't a sentence after this one."));
        return;
    }

    if ((double) ((int64) getSentenceStart (next) - getSentenceEnd (index)) / courseSampleRate >= 1.0)
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Unable to merge sentences."),
                              TRANS ("There is a section more than 1s was cut between them."));
        return;
    }

    const auto first = courseTree.getChild (index);
    const auto second = courseTree.getChild (next);

    // One space between the two foreign texts, none when either is empty.
    const auto firstText = first[EnglishText].toString().trim();
    const auto secondText = second[EnglishText].toString();
    const auto foreign = firstText.isEmpty() || secondText.isEmpty() ? firstText + secondText
                                                                     : firstText + " " + secondText;
    const auto native = first[ChineseText].toString() + second[ChineseText].toString();
    const bool firstUnfamiliar = first[NeedReview];
    const bool secondUnfamiliar = second[NeedReview];
    const int end = getSentenceEnd (next);

    // The smaller interval and counts of the two.
    const Identifier reviewData[] = { NextIntervalDays, TotalReviews, CorrectTimes };
    int minima[3];

    for (int k = 0; k < 3; ++k)
        minima[k] = jmin (getSentenceInt (index, reviewData[k]), getSentenceInt (next, reviewData[k]));

    ScopedTransaction transaction (TRANS ("Merge sentences"));
    courseTree.removeChild (next, undoManager);
    setSentenceProperty (index, EndSamples, end, true);
    setSentenceProperty (index, EnglishText, foreign, true);
    setSentenceProperty (index, ChineseText, native, true);

    if (secondUnfamiliar && ! firstUnfamiliar)
        setSentenceProperty (index, NeedReview, true, true);

    for (int k = 0; k < 3; ++k)
        if (getSentenceInt (index, reviewData[k]) != minima[k])
            setSentenceProperty (index, reviewData[k], minima[k], true);

    setSentenceProperty (-1, TotalSentences, getNumSentences(), true);

    if (firstUnfamiliar && secondUnfamiliar)
        setSentenceProperty (-1, TotalNeedReview, countUnfamiliarSentences(), true);
}

void CourseModel::removeSentence (int index)
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return;

    if (getNumSentences() == 1)
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Can't remove the only one!"),
                              TRANS ("If you want to clean up this course,") + "\r\n"
                                  + TRANS ("please see 'Give up current course' in system menu."));
        return;
    }

    if ((bool) courseTree.getChild (index)[NeedReview])
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Can't remove unfamiliar sentence!"),
                              TRANS ("If you really want to remove this unfamiliar sentence,") + "\r\n"
                                  + TRANS ("please abolish its unfamiliar status first (exit review).") + "\r\n\r\n"
                                  + TRANS ("Double click this sentence on page or press 'Ctrl + J'."));
        return;
    }

    const int64 length = jmax ((int64) 0, (int64) getSentenceEnd (index) - getSentenceStart (index) + 1);

    ScopedTransaction transaction (TRANS ("Remove sentence"));
    courseTree.removeChild (index, undoManager);
    setSentenceProperty (-1, TotalSentences, getNumSentences(), true);
    addToCourseLength (-length);
}

void CourseModel::setSentenceStart (int index, int newStart)
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return;

    const int oldStart = getSentenceStart (index);
    const int end = getSentenceEnd (index);
    // Never past the sentence's own end.
    const int64 target = jmin (newStart, end);

    {
        ScopedTransaction transaction (TRANS ("Adjust the sentence's start"));

        if (isEffectingOther() && index > 0)
        {
            // The previous sentence's end moves along; it keeps at least the
            // minimum length, and this start stays one sample after that.
            const int previous = index - 1;
            const int64 least = (int64) getSentenceStart (previous) + minimumSentenceSamples();
            const int64 previousEnd = jmax (least, (int64) getSentenceEnd (previous) + target - oldStart);
            const int64 start = jmax (target, least + 1);

            // No room between the previous start and this end: nothing moves.
            if (start <= end)
            {
                setSentenceProperty (previous, EndSamples, toPosition ((double) previousEnd), true);
                setSentenceProperty (index, StartSamples, (int) start, true);
            }
        }
        else
        {
            const int start = (int) jmax ((int64) 0, target);

            if (start <= end)
            {
                setSentenceProperty (index, StartSamples, start, true);
                addToCourseLength ((int64) oldStart - getSentenceStart (index));
            }
        }
    }

    syncSentenceComponents (index - 1);
    syncSentenceComponents (index);
}

void CourseModel::setSentenceEnd (int index, int newEnd)
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return;

    const int oldEnd = getSentenceEnd (index);
    const int start = getSentenceStart (index);
    // Never before the sentence's own start.
    const int64 target = jmax (newEnd, start);

    {
        ScopedTransaction transaction (TRANS ("Adjust the sentence's ending"));

        if (isEffectingOther() && index + 1 < getNumSentences())
        {
            // The next sentence's start moves along; the next keeps at least
            // the minimum length.
            const int next = index + 1;
            const int64 limit = (int64) getSentenceEnd (next) - minimumSentenceSamples();
            const int64 nextStart = jmin ((int64) getSentenceStart (next) + target - oldEnd, limit + 1);
            const int64 end = jmin (target, limit);

            if (end >= start)
            {
                setSentenceProperty (next, StartSamples, toPosition ((double) nextStart), true);
                setSentenceProperty (index, EndSamples, (int) end, true);
            }
        }
        else
        {
            const int64 audioLength = audioReader != nullptr ? audioReader->lengthInSamples
                                                             : (int64) std::numeric_limits<int>::max();
            const int64 end = jmin (target, audioLength);

            if (end >= start)
            {
                setSentenceProperty (index, EndSamples, (int) end, true);
                addToCourseLength ((int64) getSentenceEnd (index) - oldEnd);
            }
        }
    }

    syncSentenceComponents (index);
    syncSentenceComponents (index + 1);
}

void CourseModel::moveCurrentStart (int delta)
{
    if (isPositiveAndBelow (currentIndex, getNumSentences()))
        setSentenceStart (currentIndex, toPosition ((double) getSentenceStart (currentIndex) + delta));
}

void CourseModel::moveCurrentEnd (int delta)
{
    if (isPositiveAndBelow (currentIndex, getNumSentences()))
        setSentenceEnd (currentIndex, toPosition ((double) getSentenceEnd (currentIndex) + delta));
}

//==============================================================================
int CourseModel::nextIntervalDays (int currentDays, bool correct) const
{
    return ReviewSchedule::getNextIntervalDays (currentDays, correct, reviewSettings());
}

void CourseModel::rescheduleSentence (int index, bool correct)
{
    if (! isPositiveAndBelow (index, getNumSentences()) || ! (bool) courseTree.getChild (index)[NeedReview])
        return;

    const auto answer = ReviewSchedule::answer (getSentenceInt (index, NextIntervalDays),
                                                courseTree.getChild (index)[NextReviewDate].toString(), correct,
                                                Time::getCurrentTime(), reviewSettings());
    {
        const ScopedTreeListenerDetach detach (courseTree, this);
        setSentenceProperty (index, NextIntervalDays, answer.intervalDays, false);
        setSentenceProperty (index, NextReviewDate, answer.reviewDate, false);
    }

    scheduleSave();
}

void CourseModel::toggleNeedReview()
{
    const int index = currentIndex;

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

    if (! Dialogs::askOkCancel (MessageBoxIconType::QuestionIcon, TRANS ("Confirm"),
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
    int64 previousEnd = -1;

    for (int i = 0; i < getNumSentences(); ++i)
    {
        const auto length = jmax ((int64) 0, (int64) getSentenceEnd (i) - getSentenceStart (i));
        const auto start = previousEnd + 1;
        const auto end = start + (int64) std::nearbyint ((double) length * ratio);

        setSentenceProperty (i, StartSamples, toPosition ((double) start), false);
        setSentenceProperty (i, EndSamples, toPosition ((double) end), false);
        previousEnd = end;

        if ((bool) courseTree.getChild (i)[NeedReview])
        {
            if (getSentenceInt (i, NextIntervalDays) < 1)
                setSentenceProperty (i, NextIntervalDays, firstInterval, false);

            if (courseTree.getChild (i)[NextReviewDate].toString().isEmpty())
                setSentenceProperty (i, NextReviewDate, firstDate, false);
        }
    }

    const int64 courseLength = jmax ((int64) 0, previousEnd);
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

//==============================================================================
std::unique_ptr<AudioFormatReader> CourseModel::createIndependentSentenceReader (int index) const
{
    if (formatManager != nullptr && ! audioFile.isDirectory())
    {
        if (auto* reader = formatManager->createReaderFor (audioFile))
        {
            const auto range = getSentenceAudioRange (index);
            return std::make_unique<AudioSubsectionReader> (reader, range.getStart(), range.getLength(), true);
        }
    }

    return createSentenceReader (index);
}

void CourseModel::syncSentenceComponents (int index)
{
    auto* thumb = thumbSentences[index];
    auto* card = pageSentences[index];

    if (thumb == nullptr || card == nullptr || ! isPositiveAndBelow (index, getNumSentences()))
        return;

    for (auto* s : { thumb, card })
    {
        s->setStartSample (getSentenceStart (index));
        s->setEndSample (getSentenceEnd (index));
    }
}

int CourseModel::getSentenceInt (int index, const Identifier& name) const
{
    return CourseValues::readPosition (getSentenceProperty (index, name));
}

void CourseModel::addToSentenceInt (int index, const Identifier& name, int delta)
{
    setSentenceProperty (index, name, toPosition ((double) getSentenceInt (index, name) + delta), false);
}

void CourseModel::addToCourseLength (int64 delta)
{
    if (delta != 0)
        setSentenceProperty (-1, CourseLength, CourseValues::readInteger (courseTree[CourseLength]) + delta, true);
}

int CourseModel::countUnfamiliarSentences() const
{
    int count = 0;

    for (const auto& sentence : courseTree)
        if ((bool) sentence[NeedReview])
            ++count;

    return count;
}

int CourseModel::getCardIndex (SentenceComponent* card) const
{
    return pageSentences.indexOf (card);
}

bool CourseModel::isEffectingOther() const
{
    return systemData == nullptr || systemData->effOtherWhenAdjust;
}

bool CourseModel::isReviewDictated() const
{
    return systemData == nullptr || systemData->transWhenReview;
}

//==============================================================================
void CourseModel::valueTreePropertyChanged (ValueTree& tree, const Identifier& property)
{
    if (tree == courseTree)
    {
        if (property == TotalNeedReview)
            setStatusField (0, courseTree[TotalNeedReview].toString());
        else if (property == CourseLength)
            setStatusField (5, CourseDates::formatTimeText (getCourseLengthSeconds()));
        else if (property == CourseName && controller != nullptr)
            controller->updateWindowTitle (true);
        else if (property == Notes && controller != nullptr)
            controller->updateNoteIndicator();

        scheduleSave();
        return;
    }

    if (tree.getParent() != courseTree)
        return;

    const int index = courseTree.indexOf (tree);
    auto* thumb = thumbSentences[index];
    auto* card = pageSentences[index];

    if (thumb == nullptr || card == nullptr)
        return;

    if (property == StartSamples)
    {
        thumb->setStartSample (CourseValues::readPosition (tree[StartSamples]));
        card->setStartSample (CourseValues::readPosition (tree[StartSamples]));
    }
    else if (property == EndSamples)
    {
        thumb->setEndSample (CourseValues::readPosition (tree[EndSamples]));
        card->setEndSample (CourseValues::readPosition (tree[EndSamples]));
    }
    else if (property == EnglishText || property == ChineseText)
    {
        if (auto* page = dynamic_cast<PageSentence*> (card))
        {
            if (property == EnglishText)
                page->setForeignText (tree[EnglishText].toString(), false);
            else
                page->setNativeText (tree[ChineseText].toString(), false);
        }
    }
    else if (property == NeedReview)
    {
        // The flag alone is not saved: the TotalNeedReview change that goes
        // with it in the same step is.
        const bool unfamiliar = tree[NeedReview];
        thumb->setNeedReview (unfamiliar);
        card->setNeedReview (unfamiliar);

        if (systemData != nullptr)
        {
            if (unfamiliar)
                systemData->countReviewedSentence();
            else
                systemData->uncountReviewedSentence();
        }

        return;
    }

    highlightSentence (index, true);

    if (controller != nullptr)
    {
        controller->loadCurrentSentence();
        controller->layoutSentences();
        controller->showPlaybackTime (getThumbX (index) / 70.0 / stripZoom);
    }

    scheduleSave();
}

void CourseModel::valueTreeChildAdded (ValueTree& parent, ValueTree& child)
{
    if (parent != courseTree)
        return;

    const int index = courseTree.indexOf (child);
    createSentenceComponents (index);
    highlightSentence (index, true);

    if (controller != nullptr)
    {
        controller->loadCurrentSentence();
        controller->sentenceInserted (index);
    }

    setStatusField (1, String (getNumSentences()));
    setStatusField (2, String (currentIndex + 1));

    if (controller != nullptr)
        controller->showPlaybackTime (getThumbX (index) / 70.0 / stripZoom);

    if ((bool) child[NeedReview] && systemData != nullptr)
        systemData->countReviewedSentence();

    scheduleSave();
}

void CourseModel::valueTreeChildRemoved (ValueTree& parent, ValueTree&, int index)
{
    // The tree tells which child went; the components are in tree order.
    if (parent != courseTree || ! isPositiveAndBelow (index, thumbSentences.size()))
        return;

    auto* thumb = thumbSentences.getUnchecked (index);
    const int removedSamples = thumb->getEndSample() - thumb->getStartSample();
    const bool wasUnfamiliar = thumb->isNeedReview();

    thumbSentences.remove (index);
    pageSentences.remove (index);

    if (wasUnfamiliar && systemData != nullptr)
        systemData->uncountReviewedSentence();

    if (currentIndex >= thumbSentences.size())
        currentIndex = -1;

    highlightSentence (jmin (index, thumbSentences.size() - 1), true);

    if (controller != nullptr)
    {
        controller->loadCurrentSentence();
        controller->sentenceRemoved (index, removedSamples);
    }

    setStatusField (1, String (getNumSentences()));
    setStatusField (0, courseTree[TotalNeedReview].toString());
    setStatusField (2, String (currentIndex + 1));

    if (controller != nullptr)
        controller->showPlaybackTime (getThumbX (currentIndex) / 70.0 / stripZoom);

    scheduleSave();
}

//==============================================================================
void CourseModel::scheduleSave()
{
    startTimer (100);
}

void CourseModel::timerCallback()
{
    // Not while a mouse button is held (an edge is being dragged): the timer
    // keeps ticking and saves once the button is up.
    if (ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    stopTimer();

    // A failed save keeps the file as it was; the learner is told once,
    // and the next change tries again.
    if (saveCourse() || ! courseFile.existsAsFile())
    {
        saveFailureShown = false;
    }
    else if (! saveFailureShown)
    {
        saveFailureShown = true;
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Message"),
                              TRANS ("The course file could not be written.") + "\r\n\r\n" + lastSaveError
                                  + "\r\n\r\n" + TRANS ("The file keeps its last saved state; your changes are saved with the next edit once there is room."));
    }

    if (systemData != nullptr)
    {
        systemData->stopStudyTiming (learningMode);
        systemData->startStudyTiming();
    }
}
