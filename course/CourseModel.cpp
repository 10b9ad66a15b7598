/*
 * Loads a course from XML into one ValueTree, keeps the sentence components in step with it and
 * writes it back after edits. Loading fills the tree before the model listens to it; from then on
 * an edit or undo step changes the tree first, and the valueTree callbacks carry it to both
 * component rows, the controller and the save timer. Tree children, strip blocks and cards share
 * one index, so an insertion or removal must reach both rows and highlightedIndex together.
 * clearCourse has to run before another course is filled in, as the same tree object is used
 * again.
 */
#include "course/CourseModel.h"
#include "course/TranscriptSentences.h"
#include "course/CourseModelSupport.h"
#include "course/AutoSplitParser.h"
#include "course/CourseAudioReader.h"
#include "audio/VxAudioFormats.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseValues.h"
#include "course/ReviewSchedule.h"
#include "base/PlainFile.h"
#include "base/SafeXml.h"
#include "course/WaveformFile.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "views/ThumbSentence.h"
#include "views/LearnSentence.h"
#include "views/ReviewSentence.h"
#include "views/ReviewAnswer.h"

#include <cmath>

using namespace CourseIds;
using namespace CourseModelSupport;

namespace
{
    void showLoadFailure (const String& text)
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Load course failed."), text);
    }
}

// formatManager is dereferenced here, so it must exist before the model is constructed. The rows
// get callbacks bound to this model instead of finished components, which ties their use to the
// model's lifetime.
CourseModel::CourseModel (Controller* ownerController)
    : courseTree (COURSE),
      controller (ownerController),
      thumbnailCache (3),
      thumbnail (1024, *formatManager, thumbnailCache)
{
    thumbSentences.maker = [this] (int index) { return makeThumb (index); };
    pageSentences.maker = [this] (int index) { return makeCard (index); };

    for (auto* row : { &thumbSentences, &pageSentences })
    {
        row->describer = [this] (int index) { return describeSentence (index); };
        row->setThumbnail (&thumbnail);
    }
}

CourseModel::~CourseModel()
{
    // The timer stops first so that no save can start during teardown, and the last save runs
    // while the tree is still whole. The rows are emptied before the thumbnail because their
    // components were built with a reference to it.
    stopTimer();
    saveCourse();
    courseTree.removeListener (this);
    thumbSentences.clear();
    pageSentences.clear();
    thumbnail.clear();
    closeAudio();
}

//==============================================================================
bool CourseModel::loadCourse (const File& xmlFile)
{
    // Parsing and the first checks touch nothing of the open course, so a refused XML leaves it as
    // it was. After clearCourse there is no way back: a missing audio or waveform file then leaves
    // no course open.
    auto parsed = SafeXml::parseFile (xmlFile, SafeXml::courseLimits());
    auto& xml = parsed.xml;

    if (parsed.problem == SafeXml::Problem::tooManyElements || parsed.problem == SafeXml::Problem::tooLarge)
    {
        showLoadFailure (SafeXml::tooManySentencesText());
        return false;
    }

    if (xml == nullptr || ! xml->hasTagName (COURSE.toString()) || ! xml->hasAttribute (AudioFile.toString()))
    {
        showLoadFailure (TRANS ("Invalid course text file!"));
        return false;
    }

    clearCourse();
    // A missing NowStatus reads as 0 and means learning; any other number means review. The mode
    // must be set before any card is made, since makeCard chooses the card class by it.
    learningMode = (xml->getIntAttribute (NowStatus.toString(), 0) == 0);

    // A course's working files lie together in the temp folder.
    const auto folder = xmlFile.getParentDirectory();
    const auto name = xmlFile.getFileNameWithoutExtension();
    audioFile = getCourseAudioFile (*xml, xmlFile);

    // A course may name any path as its audio: only a regular file is
    // opened (a FIFO would block every start, a device never ends).
    const auto audioStatus = PlainFile::check (audioFile);

    // createReaderFor returns null when no registered format can read the file, so audioReader
    // stays empty and the check below reports it together with a missing or irregular file.
    if (audioStatus == PlainFile::Status::ok)
        if (auto* fileReader = formatManager->createReaderFor (audioFile))
            audioReader = std::make_unique<CourseAudioReader> (fileReader);

    if (audioReader == nullptr)
    {
        showLoadFailure (audioStatus == PlainFile::Status::notPlain
                             ? PlainFile::describe (audioFile, audioStatus)
                             : audioFile.getFullPathName() + "\r\n\r\n"
                                   + TRANS ("This file is missing or doesn't contain any valid audio file info!"));
        return false;
    }

    // The waveform is found by the XML's own name: lesson.xml needs lesson.smg in the same folder,
    // whatever the audio file is called.
    const auto waveformFile = folder.getChildFile (name + ".smg");

    if (! waveformFile.existsAsFile())
    {
        showLoadFailure (waveformFile.getFullPathName() + "\r\n\r\n" + TRANS ("Can't find the audio thumbnail file!"));
        return false;
    }

    // A damaged waveform cache costs the drawing, not the course.
    WaveformFile::read (thumbnail, waveformFile);

    // Only SENTENCE children belong to the course (found in one walk: by
    // index, each step would walk the list again).
    Array<XmlElement*> strangers;

    // The unwanted children are only collected here, because deleting one during the walk would
    // pull the list out from under the iterator.
    for (auto* child : xml->getChildIterator())
        if (! child->hasTagName (SENTENCE.toString()))
            strangers.add (child);

    for (auto* child : strangers)
        xml->removeChildElement (child, true);

    // The copy happens before addListener, so loading triggers no callbacks: nothing is scheduled
    // for saving, counted as reviewed or made current sentence by sentence. No undo manager is
    // passed either, so a load cannot be undone.
    courseTree.copyPropertiesAndChildrenFrom (ValueTree::fromXml (*xml), nullptr);
    // The fallback keeps later divisions by the sample rate finite when the reader reports zero.
    courseSampleRate = audioReader->sampleRate > 0 ? audioReader->sampleRate : 44100.0;
    courseTree.addListener (this);
    courseFile = xmlFile;

    // The components are made when a view shows them.
    thumbSentences.reset (courseTree.getNumChildren());
    pageSentences.reset (courseTree.getNumChildren());

    // getSentenceState answers noSentence until courseFile is set and the rows have their size, so
    // this choice must come after both. When the due sentences are all answered already,
    // hasDueSentences is false and the course opens at its first sentence.
    if (! learningMode && hasDueSentences())
        selectFirstDueSentence();
    else
        highlightSentence (0, true);

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();

    return true;
}

// The reason is kept in lastSaveError as well as handed out, because timerCallback calls without
// an argument and shows it later. errorText is left untouched on success.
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

    // With the listener still attached, each child taken out below would count as an edit: it
    // would move the highlight, change the review statistics and schedule a save.
    courseTree.removeListener (this);

    for (int i = courseTree.getNumChildren(); --i >= 0;)
        courseTree.removeChild (i, nullptr);

    courseTree.removeAllProperties (nullptr);
    closeAudio();
    courseFile = File();
    audioFile = File();
    thumbSentences.clear();
    pageSentences.clear();
    thumbnail.clear();
    currentIndex = -1;
    highlightedIndex = -1;

    // Undo steps refer to sentences of the course just closed and would otherwise put them back
    // into the tree that the next course uses.
    if (undoManager != nullptr)
        undoManager->clearUndoHistory();
}

void CourseModel::closeAudio()
{
    if (audioReader == nullptr)
        return;

    // The listeners are told while the reader still works, so they can stop and drop their own
    // readers in order. The early return above means that they hear it once per open reader.
    audioListeners.call ([] (AudioListener& l) { l.courseAudioClosing(); });

    // Whatever reader over it is still around reads silence from now on.
    audioReader->close();
    audioReader.reset();
}

AudioFormatReader* CourseModel::getAudioReader() const noexcept
{
    return audioReader.get();
}

void CourseModel::createSentenceComponents (int index)
{
    // A highlight at or after the new place moves along with its sentence: with 4 highlighted,
    // inserting at 2 or at 4 makes it 5, while inserting at 5 leaves it. The value -1 for no
    // highlight is below any index and stays.
    if (highlightedIndex >= index)
        ++highlightedIndex;

    thumbSentences.insert (index);
    pageSentences.insert (index);
}

// The block takes all its state from the tree at the moment it is made, which is why changes that
// arrive earlier need no record of their own. An index without a sentence gives nullptr.
SentenceComponent* CourseModel::makeThumb (int index)
{
    const auto sentence = courseTree.getChild (index);

    if (! sentence.isValid())
        return nullptr;

    auto* thumb = new ThumbSentence (thumbnail, CourseValues::readPosition (sentence[StartSamples]),
                                     CourseValues::readPosition (sentence[EndSamples]));
    thumb->setNeedReview (sentence[NeedReview]);
    thumb->setSelected (index == highlightedIndex);
    thumb->setWordTiming (getSentenceWords (index), (bool) sentence[TranscriptSentences::TimingUncertain]);
    thumb->addListener (this);
    return thumb;
}

SentenceComponent* CourseModel::makeCard (int index)
{
    const auto sentence = courseTree.getChild (index);

    if (! sentence.isValid())
        return nullptr;

    const int start = CourseValues::readPosition (sentence[StartSamples]);
    const int end = CourseValues::readPosition (sentence[EndSamples]);
    PageSentence* card = nullptr;

    if (learningMode)
        card = new LearnSentence (thumbnail, start, end);
    else
        card = new ReviewSentence (thumbnail, start, end, isSentenceDue (index));

    card->setForeignText (sentence[EnglishText].toString(), false);
    card->setNativeText (sentence[ChineseText].toString(), false);
    card->setNeedReview (sentence[NeedReview]);
    card->setSelected (index == highlightedIndex);
    card->addListener (this);
    return card;
}

// Reads the tree alone, so describing a sentence doesn't make a component for it.
SentenceRow::Sentence CourseModel::describeSentence (int index) const
{
    const auto sentence = courseTree.getChild (index);
    return { CourseValues::readPosition (sentence[StartSamples]), CourseValues::readPosition (sentence[EndSamples]),
             (bool) sentence[NeedReview], index == highlightedIndex };
}

//==============================================================================
int CourseModel::indexOfSentence (const SentenceComponent* s) const
{
    const int index = thumbSentences.indexOf (s);
    return index >= 0 ? index : pageSentences.indexOf (s);
}

// An index outside either row is ignored and leaves both the highlight and the current sentence as
// they were.
void CourseModel::highlightSentence (int index, bool makeCurrent)
{
    if (! isPositiveAndBelow (index, thumbSentences.size()) || ! isPositiveAndBelow (index, pageSentences.size()))
        return;

    // Only the components made so far know a highlight; the others are
    // made with it.
    const int previous = highlightedIndex;
    // The new index is stored before the rows are asked for their components, because makeThumb
    // and makeCard compare with it to decide whether a new component starts selected.
    highlightedIndex = index;

    for (auto* row : { &thumbSentences, &pageSentences })
    {
        // The old one is deselected before the new one is selected, so highlighting the same index
        // again still ends with it selected.
        if (auto* s = row->getIfMade (previous))
            s->setSelected (false);

        row->getUnchecked (index)->setSelected (true);

        if (previous != index)
            row->sentenceChanged (previous);

        row->sentenceChanged (index);
    }

    // Highlighting the current sentence again doesn't move the displayed time. Callers that
    // changed the position of that same sentence therefore call showPlaybackTime themselves.
    if (makeCurrent && currentIndex != index)
    {
        currentIndex = index;

        // Whoever moves the current sentence (the learner, playback, a
        // review answer, a refused archive), the status bar and the strip's
        // cursor follow here.
        if (controller != nullptr)
            controller->showPlaybackTime (getSentenceStart (index) / courseSampleRate);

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
    // The index has to be current first, as both controller calls below act on the current
    // sentence and take no index.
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

    // Both end samples belong to the sentence, hence the 1: from 0 to 44099 at 44100 Hz is exactly
    // one second. The sum is done in double so that extreme stored positions can't overflow an
    // int, and a reversed pair gives 0.
    const auto length = (double) getSentenceEnd (currentIndex) - (double) getSentenceStart (currentIndex) + 1.0;
    return jmax (0.0, length) / courseSampleRate;
}

Range<int64> CourseModel::getAudioRange (int64 start, int64 end, int64 audioLength)
{
    // Positions come from a file: keep the range inside the audio and never
    // let it run backwards.
    audioLength = jmax ((int64) 0, audioLength);
    // The inclusive end becomes the exclusive end of a Range. With 1000 samples, 900 to 1500 gives
    // 900 up to 1000, which is 100 samples. A start of 1200 is pulled to 1000 and gives an empty
    // range, as does a reversed pair such as 500 to 300.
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

    // getChildFile returns an absolute path unchanged, so AudioFile may be relative to the course
    // folder or a full path. In review the attribute is ignored: lesson.xml plays lesson.ogg.
    if (course.getIntAttribute (NowStatus.toString(), 0) == 0)
        return folder.getChildFile (course.getStringAttribute (AudioFile.toString()));

    return folder.getChildFile (xmlFile.getFileNameWithoutExtension() + ".ogg");
}

std::unique_ptr<AudioSubsectionReader> CourseModel::createSentenceReader (int index) const
{
    if (audioReader == nullptr || ! isPositiveAndBelow (index, getNumSentences()))
        return {};

    const auto range = getSentenceAudioRange (index);
    // The subsection reader owns and deletes the reader it is given, which is why it gets a share
    // of its own and not audioReader itself.
    return std::make_unique<AudioSubsectionReader> (audioReader->share().release(), range.getStart(), range.getLength(),
                                                    true);
}

var CourseModel::getSentenceProperty (int index, const Identifier& name) const
{
    if (index == -1)
        return courseTree[name];

    // A missing sentence gives an invalid tree, and reading a property from that yields a void var
    // instead of failing.
    return courseTree.getChild (index)[name];
}

ValueTree CourseModel::setSentenceProperty (int index, const Identifier& name, const var& value, bool undoable)
{
    auto tree = (index == -1) ? courseTree : courseTree.getChild (index);

    // An equal value is skipped, so it causes no undo entry, callback or save. The comparison is
    // loose: values loaded from XML are strings, and "5" counts as equal to 5. hasProperty is
    // asked first because an absent property reads as void and could otherwise match a void value
    // that should be stored.
    if (tree.isValid() && ! (tree.hasProperty (name) && tree[name] == value))
        tree.setProperty (name, value, undoable ? undoManager : nullptr);

    return tree;
}

int CourseModel::getSentenceLengthSamples (int index) const
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return 0;

    // This is the plain difference without the extra sample that getCurrentSentenceLength adds:
    // 100 to 399 gives 299 here, but 300 samples there. It is taken in 64 bits because two stored
    // ints can lie further apart than an int can hold.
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

    // The order of the tests matters: a sentence without NeedReview is familiar in both modes, and
    // while learning every other one is unfamiliar, whatever its review date.
    if (! (bool) courseTree.getChild (index)[NeedReview])
        return familiar;

    if (learningMode)
        return unfamiliar;

    // A card not made yet has no answer typed into it.
    auto* card = dynamic_cast<ReviewSentence*> (pageSentences.getIfMade (index));

    if (card == nullptr)
    {
        if (! isSentenceDue (index))
            return unfamiliar;

        // With no card there is no typed answer, so an empty one is compared. A due sentence whose
        // text an empty answer already matches counts as answered and doesn't hold up the review.
        return ReviewAnswer::matches (courseTree.getChild (index)[EnglishText].toString(), {}) ? dueAnswered
                                                                                              : dueUnanswered;
    }

    if (! card->isDueForReview() || ! card->isNeedReview())
        return unfamiliar;

    return card->answerMatches() ? dueAnswered : dueUnanswered;
}

bool CourseModel::isSentenceDue (int index) const
{
    const auto sentence = courseTree.getChild (index);

    // A sentence is due from the very moment of its stored date on, and stays due until the date
    // or the flag changes.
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

        // The first due sentence decides the result and ends the search. With the states familiar,
        // dueAnswered, dueUnanswered, only a current index of 1 gives true.
        if (state == dueUnanswered || state == dueAnswered)
            return i == currentIndex;
    }

    return false;
}

//==============================================================================
std::unique_ptr<AudioFormatReader> CourseModel::createIndependentSentenceReader (int index) const
{
    if (formatManager != nullptr && ! audioFile.isDirectory())
    {
        const auto range = getSentenceAudioRange (index);

        // The range comes from the shared reader's length, while the samples come from a separate
        // reader on the same file, so reading on another thread doesn't move the shared one. The
        // subsection reader takes ownership of it.
        if (auto* reader = createOnePassReader (*formatManager, audioFile, range.getLength()))
        {
            return std::make_unique<AudioSubsectionReader> (reader, range.getStart(), range.getLength(), true);
        }
    }

    return createSentenceReader (index);
}

void CourseModel::syncSentenceComponents (int index)
{
    if (! isPositiveAndBelow (index, getNumSentences()))
        return;

    // Only components that exist are corrected; the others will read the tree when they are made.
    for (auto* s : { thumbSentences.getIfMade (index), pageSentences.getIfMade (index) })
    {
        if (s != nullptr)
        {
            s->setStartSample (getSentenceStart (index));
            s->setEndSample (getSentenceEnd (index));
        }
    }
}

int CourseModel::getSentenceInt (int index, const Identifier& name) const
{
    return CourseValues::readPosition (getSentenceProperty (index, name));
}

void CourseModel::addToSentenceInt (int index, const Identifier& name, int delta)
{
    // The addition is done in double, since two ints near the limit would overflow before
    // toPosition could bring the sum back to a position.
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

    // Counts the flags themselves and doesn't rely on the stored TotalNeedReview.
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
    // A property of the course itself refreshes its own display and is saved, but doesn't touch
    // the highlight, the current sentence or the player.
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

    // The rows can be shorter than the tree while a change is under way, so the index is checked
    // against both before a component is looked up.
    const int index = courseTree.indexOf (tree);

    if (! isPositiveAndBelow (index, thumbSentences.size()) || ! isPositiveAndBelow (index, pageSentences.size()))
        return;

    // Components not made yet take the tree's values when they are.
    auto* thumb = thumbSentences.getIfMade (index);
    auto* card = pageSentences.getIfMade (index);

    if (property == StartSamples || property == EndSamples)
    {
        const int position = CourseValues::readPosition (tree[property]);

        for (auto* s : { thumb, card })
            if (s != nullptr)
                (property == StartSamples) ? s->setStartSample (position) : s->setEndSample (position);
    }
    else if (property == TranscriptSentences::WordTimes || property == TranscriptSentences::TimingUncertain)
    {
        showWordTiming (index);
    }
    else if (property == EnglishText || property == ChineseText)
    {
        // The row hands out the general component type, and the text setters belong to page cards.
        // The cast also lets a card not made yet pass as null.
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

        for (auto* row : { &thumbSentences, &pageSentences })
        {
            if (auto* s = row->getIfMade (index))
                s->setNeedReview (unfamiliar);

            row->sentenceChanged (index);
        }

        // Undo arrives here with the opposite flag, so the statistics are taken back without any
        // code of their own.
        if (systemData != nullptr)
        {
            if (unfamiliar)
                systemData->countReviewedSentence();
            else
                systemData->uncountReviewedSentence();
        }

        // Leaving here also keeps the current sentence and the loaded audio, so marking some other
        // sentence doesn't pull the learner away.
        return;
    }

    // Any other property change makes its sentence current, so undo and redo lead to the place
    // they altered. This includes properties without a branch above.
    highlightSentence (index, true);

    if (controller != nullptr)
    {
        controller->loadCurrentSentence();
        controller->layoutSentences();
        // The block's x position is turned into seconds: 140 at zoom 1 gives 2.0, and at zoom 2
        // gives 1.0. The call is needed even when the index stays the same, because
        // highlightSentence then shows no time.
        controller->showPlaybackTime (getThumbX (index) / 70.0 / stripZoom);
    }

    scheduleSave();
}

void CourseModel::valueTreeChildAdded (ValueTree& parent, ValueTree& child)
{
    if (parent != courseTree)
        return;

    const int index = courseTree.indexOf (child);
    // Both rows need their new place first, since highlightSentence refuses an index beyond their
    // size.
    createSentenceComponents (index);
    highlightSentence (index, true);

    if (controller != nullptr)
    {
        // If the new sentence takes the current index, highlightSentence sees no change of number,
        // although it now means another sentence. The player is therefore reloaded in every case.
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

void CourseModel::valueTreeChildRemoved (ValueTree& parent, ValueTree& child, int index)
{
    // The tree tells which child went; the components are in tree order.
    if (parent != courseTree || ! isPositiveAndBelow (index, thumbSentences.size()))
        return;

    // (A block being dragged holds the newest bounds.)
    SentenceRow::Sentence removed { CourseValues::readPosition (child[StartSamples]),
                                    CourseValues::readPosition (child[EndSamples]), (bool) child[NeedReview] };

    // The bounds must be read before the rows drop the sentence below, as its component is gone
    // afterwards.
    if (thumbSentences.isMade (index))
        removed = thumbSentences.describe (index);

    const int removedSamples = removed.endSample - removed.startSample;
    const bool wasUnfamiliar = removed.needReview;

    thumbSentences.remove (index);
    pageSentences.remove (index);

    // Later sentences move down by one: with 5 highlighted, removing 3 makes it 4. If the
    // highlighted one itself goes, -1 keeps highlightSentence from deselecting the neighbour that
    // took its number.
    if (highlightedIndex == index)
        highlightedIndex = -1;
    else if (highlightedIndex > index)
        --highlightedIndex;

    if (wasUnfamiliar && systemData != nullptr)
        systemData->uncountReviewedSentence();

    // When the last of five sentences goes while current, index 4 no longer exists. Resetting to
    // -1 lets the next call see a change and make 3 current.
    if (currentIndex >= thumbSentences.size())
        currentIndex = -1;

    // The sentence that moved into the gap becomes current, or the new last one. With no sentence
    // left the index is -1, the call does nothing, and the status bar below shows number 0.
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
    // Starting a running timer begins its interval again, so a burst of changes ends in one save.
    startTimer (100);
}

void CourseModel::timerCallback()
{
    // Not while a mouse button is held (an edge is being dragged): the timer
    // keeps ticking and saves once the button is up.
    if (ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    // The timer repeats until stopped, so without this the course would be written again at every
    // tick.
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
        // Each tick that gets this far ends the running stretch of study time under the current
        // mode and begins a new one, whether or not the save succeeded.
        systemData->stopStudyTiming (learningMode);
        systemData->startStudyTiming();
    }
}
