#pragma once

#include "base/JuceHeader.h"
#include "views/SentenceRow.h"
#include "views/SentenceWords.h"

class CourseAudioReader;

// The open course: the COURSE tree with one SENTENCE child per sentence, the
// course audio reader, the waveform thumbnail and the two rows of sentence
// components (a ThumbSentence in the strip and a page card per sentence, in
// sentence order, each made when first asked for). The model is the only writer of the tree while a course
// is open; it follows every change of the tree (also undo and redo) in the
// components, the status bar and the player, and saves the course XML 100 ms
// after the last change.
class CourseModel : public ValueTree::Listener,
                    public SentenceComponent::Listener,
                    private Timer
{
public:
    // What the model asks of the course controller that owns it: playback,
    // the status bar, the window title and the two sentence views.
    class Controller
    {
    public:
        virtual ~Controller() = default;

        // With reload, the player takes a new reader of the current sentence;
        // then, when seconds >= 0, it moves to that offset in the sentence.
        virtual void cueCurrentSentence (bool reload, const double& seconds) = 0;
        // The player loads the current sentence (a new createSentenceReader).
        virtual void loadCurrentSentence() = 0;
        // Stops the sentence player when it is playing.
        virtual void stopPlayback() = 0;
        // Moves the strip's cursor and updates the status bar's time fields.
        virtual void showPlaybackTime (double seconds) = 0;
        virtual void scrollToCurrentSentence (bool strip, bool pages) = 0;

        // Status bar field 0 unfamiliar count, 1 sentence count, 2 number of
        // the current sentence, 5 total course length.
        virtual void setStatusField (int field, const String& text) = 0;

        // The strip and the pages: a sentence was added at index / removed
        // from index with its length in samples; lay them out again.
        virtual void sentenceInserted (int index) = 0;
        virtual void sentenceRemoved (int index, int removedSamples) = 0;
        virtual void layoutSentences() = 0;

        virtual void updateWindowTitle (bool showCourse) = 0;
        virtual void updateNoteIndicator() = 0;

        // Review: one of today's due sentences was answered (the count of
        // due sentences drops by one).
        virtual void dueSentenceAnswered() {}
        // Review: the learner chose to go on to the next due course (credit,
        // save, pack and close this one, open the next). The controller does
        // it after the current callback has returned, as it deletes the
        // course's components.
        virtual void reviewNextDueCourse() {}
        // Review: the learner chose interpret training on the current sentence.
        virtual void interpretCurrentSentence() {}
        // Plays the current sentence from fromSeconds into it; with
        // toSeconds >= 0 only up to there (one word), and then it stops.
        virtual void playCurrentSentencePart (double fromSeconds, double toSeconds) { ignoreUnused (fromSeconds, toSeconds); }
    };

    // Sentence states of getSentenceState.
    // Whoever plays or reads the course audio outside the sentence player
    // (the replay of a sentence): told before the course's audio reader goes
    // (the course closes or another one loads), it stops and lets go of every
    // reader it made over it.
    class AudioListener
    {
    public:
        virtual ~AudioListener() = default;
        virtual void courseAudioClosing() = 0;
    };

    void addAudioListener (AudioListener* l)    { audioListeners.add (l); }
    void removeAudioListener (AudioListener* l) { audioListeners.remove (l); }

    // Sentence states of getSentenceState.
    enum SentenceState
    {
        noSentence = 0,
        familiar = 1,
        unfamiliar = 2,
        dueUnanswered = 3,
        dueAnswered = 4
    };

    explicit CourseModel (Controller* controller);
    ~CourseModel() override;

    //==============================================================================
    // Loads a course XML with its audio and waveform; reports a failure in a
    // box ("Load course failed.") and returns false.
    bool loadCourse (const File& xmlFile);
    // Writes the tree to the course XML if that file exists (errorText gets
    // the reason of a failed write; the file then keeps its old contents).
    bool saveCourse (String* errorText = nullptr);
    // Closes the course: no tree, no reader, no components, no undo history.
    void clearCourse();

    //==============================================================================
    bool isCourseOpen() const noexcept { return courseFile != File(); }
    const File& getCourseFile() const noexcept { return courseFile; }
    // The tree, for reading; changes go through the model's operations.
    const ValueTree& getCourseTree() const noexcept { return courseTree; }
    bool isLearningMode() const noexcept { return learningMode; }
    int getNumSentences() const noexcept { return courseTree.getNumChildren(); }
    int getCurrentIndex() const noexcept { return currentIndex; }
    AudioFormatReader* getAudioReader() const noexcept;
    AudioThumbnail& getThumbnail() noexcept { return thumbnail; }
    SentenceRow& getThumbSentences() noexcept { return thumbSentences; }
    SentenceRow& getPageSentences() noexcept { return pageSentences; }
    // Index of a strip block, or failing that of a page card; -1 if neither.
    int indexOfSentence (const SentenceComponent*) const;
    // A save is waiting for its timer.
    bool isSavePending() const noexcept { return isTimerRunning(); }

    //==============================================================================
    // Un-highlights every sentence and highlights the one at index (both its
    // strip block and card); with makeCurrent it becomes the current one.
    void highlightSentence (int index, bool makeCurrent);
    // Makes the first due sentence (answered or not) current, cues it and
    // scrolls both views to it; false when there is none.
    bool selectFirstDueSentence();

    // Length of the current sentence in seconds; 0 when there is none.
    double getCurrentSentenceLength() const;
    // A reader of one sentence of the course audio (sharing the course's
    // reader: once the course closes, it reads silence), or nullptr for an
    // index outside the sentences. Its range is kept inside the audio
    // whatever the stored positions say.
    std::unique_ptr<AudioSubsectionReader> createSentenceReader (int index) const;
    // The samples of the course audio that sentence index reads: its stored
    // range kept inside the audio (empty outside the sentences).
    Range<int64> getSentenceAudioRange (int index) const;
    // Samples start..end (inclusive) kept inside an audio of audioLength
    // samples, never running backwards.
    static Range<int64> getAudioRange (int64 start, int64 end, int64 audioLength);
    // The audio a course XML plays: its AudioFile while it is learned, its
    // name + ".ogg" beside it once it is reviewed.
    static File getCourseAudioFile (const XmlElement& course, const File& xmlFile);

    // Property of sentence index, or of the course for -1.
    var getSentenceProperty (int index, const Identifier& name) const;
    // Sets it only when it differs, through the undo manager if undoable;
    // returns the addressed tree (invalid for a missing sentence).
    ValueTree setSentenceProperty (int index, const Identifier& name, const var& value, bool undoable);

    // EndSamples - StartSamples (never negative); 0 outside the sentences.
    int getSentenceLengthSamples (int index) const;
    int getSentenceStart (int index) const;
    int getSentenceEnd (int index) const;
    // CourseLength in seconds.
    double getCourseLengthSeconds() const;

    int getSentenceState (int index) const;
    // Unfamiliar and its review date has come.
    bool isSentenceDue (int index) const;
    bool hasDueSentences() const;
    bool isCurrentFirstDue() const;

    //==============================================================================
    // Editing. Each operation is one named undo step of the undo manager; a
    // refusal is reported in a box and changes nothing. Sample positions are
    // those of the course audio; no operation lets a sentence's start pass
    // its end.

    // Cuts the current sentence at its pauses ("Auto split sentence"), after
    // the analysis has run behind a progress window; refuses with "Sorry,
    // can't split this sentence" when it finds fewer than two cuts.
    void autoSplitCurrentSentence();
    // Cuts sentence index after each of the cut points (ascending absolute
    // positions inside it) as one step "Auto split sentence"; the first
    // piece stays current. False (and nothing changes) for no points or
    // points outside the sentence.
    bool splitSentenceAtCutPoints (int index, const Array<int>& cutPoints);

    // Splits sentence index after `offset` samples from its start ("Split
    // sentence"); each piece must be longer than 0.3 s. The second piece
    // becomes current and is cued.
    void splitSentence (int index, int offset);
    // Joins sentence index with the next one ("Merge sentences"), unless a
    // second or more lies between them.
    void mergeWithNext (int index);
    // Removes sentence index ("Remove sentence"): not the only one, not an
    // unfamiliar one. Its stretch stays a gap.
    void removeSentence (int index);
    // Moves the start / end of sentence index ("Adjust the sentence's start"
    // / "... ending"). With EffOtherWhenAdjust the touching edge of the
    // neighbour moves along, and the neighbour keeps at least
    // minimumSentenceSamples(); without it the edge stops at the audio's
    // bounds and CourseLength follows the change.
    void setSentenceStart (int index, int newStart);
    void setSentenceEnd (int index, int newEnd);
    // The step commands: the current sentence's edge by delta samples.
    void moveCurrentStart (int delta);
    void moveCurrentEnd (int delta);

    // 0.3 s + 1 sample at the course sample rate: the least a neighbour
    // keeps when edges move together (also the least an edge drag leaves).
    static int minimumSentenceSamples();

    //==============================================================================
    // Review scheduling. The bookkeeping is not undoable; marking and
    // unmarking a sentence is.

    // The next review interval in days after an answer, by the settings.
    int nextIntervalDays (int currentDays, bool correct) const;
    // Sets the next interval and review date of an unfamiliar sentence after
    // an answer (graduates it at MaxIntervalDays); wrongTries: the wrong
    // tries before a right answer (a Hard review with FSRS).
    void rescheduleSentence (int index, bool correct, int wrongTries = 0);
    // The current sentence: marks it unfamiliar ("Set sentence need review"),
    // or shows its review information with the choice "Stop review"
    // ("Sentence stop review").
    void toggleNeedReview();
    void toggleNeedReview (int index);
    // Moves on to the next due card, or ends the day's review of the course
    // with its prompts.
    void continueReview();
    // True when every unfamiliar sentence has its foreign text; otherwise
    // makes the first one without it current, cues it and shows it.
    bool checkUnfamiliarTexts();
    // True (and marks the course finished) when every unfamiliar sentence
    // has graduated.
    bool checkCourseFinished();
    // The end of a day's review: credits due sentences when reviews are not
    // dictated, then sets the course's next review date and its count.
    void updateCourseSchedule();
    // At archiving, after the course audio was rendered: lays the sentences
    // end to end at the render sample rate, starts the schedule and saves.
    // On a failed write it reports it, puts the course back as it was and
    // returns false. Given reviewXml, the prepared course is written there
    // instead (staged for the package) and the open course stays as it was.
    bool prepareForReview (const File& reviewXml = {});
    // Stops playback and opens the current card's dictation when it is due
    // and not yet answered.
    bool focusCurrentDictation();

    //==============================================================================
    // SentenceComponent::Listener
    void sentenceToFrontRequested (SentenceComponent*) override;
    void sentenceStartChanged (SentenceComponent* thumb) override;
    void sentenceEndChanged (SentenceComponent* thumb) override;
    void sentenceSplitRequested (SentenceComponent* thumb, int x) override;
    void sentenceMouseDown (SentenceComponent*) override;
    void sentenceDragged (SentenceComponent* thumb, int x) override;
    void sentenceClicked (SentenceComponent*, int x) override;
    void foreignTextEdited (SentenceComponent* card, const String& text) override;
    void nativeTextEdited (SentenceComponent* card, const String& text) override;
    void stopPlaybackRequested (SentenceComponent* card) override;
    void sentenceReviewed (SentenceComponent* card, bool counted) override;
    void sentenceReviewFailed (SentenceComponent* card) override;
    void sentenceJoinReviewRequested (SentenceComponent* card) override;
    void sentenceWordPlayRequested (SentenceComponent* card, int word, bool alone) override;

    // The word times of sentence index (empty without them).
    SentenceWords getSentenceWords (int index) const;

    //==============================================================================
    // ValueTree::Listener: every change of the tree, also by undo and redo.
    void valueTreePropertyChanged (ValueTree& tree, const Identifier& property) override;
    void valueTreeChildAdded (ValueTree& parent, ValueTree& child) override;
    void valueTreeChildRemoved (ValueTree& parent, ValueTree& child, int index) override;

private:
    void timerCallback() override;

    // (Re)starts the 100 ms save timer.
    void scheduleSave();
    // Places for a new sentence's components in both rows.
    void createSentenceComponents (int index);
    // The components of sentence index, made when a row first asks for them.
    SentenceComponent* makeThumb (int index);
    SentenceComponent* makeCard (int index);
    SentenceRow::Sentence describeSentence (int index) const;
    void editSentenceText (SentenceComponent* card, const Identifier& property, const String& transactionName,
                           const String& text);
    int getThumbX (int index) const;
    void setStatusField (int field, const String& text);
    bool loadThumbnail (const File& waveformFile);

    // A reader of sentence index over a reader of its own on the course
    // audio, read once from the sentence's start to its end on another
    // thread (the split); the shared one if that fails.
    std::unique_ptr<AudioFormatReader> createIndependentSentenceReader (int index) const;
    // Makes a sentence current, cues it from its start and scrolls both
    // views to it.
    void makeCurrentAndShow (int index);
    // The strip block of sentence index shows its word times and whether
    // they are uncertain.
    void showWordTiming (int index);
    // Brings both components of a sentence back to the tree's positions
    // (after an edge move that the limits held back).
    void syncSentenceComponents (int index);
    // An integer property of a sentence (or of the course for -1), 0 when
    // absent; adding to it is review bookkeeping, not undoable.
    int getSentenceInt (int index, const Identifier& name) const;
    void addToSentenceInt (int index, const Identifier& name, int delta);
    // CourseLength + delta, undoable.
    void addToCourseLength (int64 delta);
    int countUnfamiliarSentences() const;
    int getCardIndex (SentenceComponent* card) const;
    // EffOtherWhenAdjust, TransWhenReview (on without settings).
    bool isEffectingOther() const;
    bool isReviewDictated() const;

    //==============================================================================
    File courseFile;
    File audioFile;
    ValueTree courseTree;
    Controller* controller = nullptr;
    // (Mutable: a component made on demand doesn't change the course.)
    mutable SentenceRow thumbSentences;
    mutable SentenceRow pageSentences;
    // Closes the course audio for every reader made over it, after telling
    // the audio listeners.
    void closeAudio();

    std::unique_ptr<CourseAudioReader> audioReader;
    ListenerList<AudioListener> audioListeners;
    AudioThumbnailCache thumbnailCache;
    AudioThumbnail thumbnail;
    int currentIndex = -1;
    // The highlighted sentence (the current one, or one pressed on).
    int highlightedIndex = -1;
    bool learningMode = true;
    bool saveFailureShown = false;
    String lastSaveError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CourseModel)
};
