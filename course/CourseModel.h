#pragma once

#include "app/JuceHeader.h"
#include "views/SentenceComponent.h"

// The open course: the COURSE tree with one SENTENCE child per sentence, the
// course audio reader, the waveform thumbnail and the two rows of sentence
// components (a ThumbSentence in the strip and a page card per sentence, in
// sentence order). The model is the only writer of the tree while a course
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
    };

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
    // Writes the tree to the course XML if that file exists.
    bool saveCourse();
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
    AudioFormatReader* getAudioReader() const noexcept { return audioReader.get(); }
    AudioThumbnail& getThumbnail() noexcept { return thumbnail; }
    OwnedArray<SentenceComponent>& getThumbSentences() noexcept { return thumbSentences; }
    OwnedArray<SentenceComponent>& getPageSentences() noexcept { return pageSentences; }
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
    // A reader of one sentence of the course audio (not owning the course
    // reader), or nullptr for an index outside the sentences. Its range is
    // kept inside the audio whatever the stored positions say.
    std::unique_ptr<AudioSubsectionReader> createSentenceReader (int index) const;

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

    //==============================================================================
    // ValueTree::Listener: every change of the tree, also by undo and redo.
    void valueTreePropertyChanged (ValueTree& tree, const Identifier& property) override;
    void valueTreeChildAdded (ValueTree& parent, ValueTree& child) override;
    void valueTreeChildRemoved (ValueTree& parent, ValueTree& child, int index) override;

private:
    void timerCallback() override;

    // (Re)starts the 100 ms save timer.
    void scheduleSave();
    void createSentenceComponents (int index);
    void editSentenceText (SentenceComponent* card, const Identifier& property, const String& transactionName,
                           const String& text);
    int getThumbX (int index) const;
    void setStatusField (int field, const String& text);
    bool loadThumbnail (const File& waveformFile);

    //==============================================================================
    File courseFile;
    ValueTree courseTree;
    Controller* controller = nullptr;
    OwnedArray<SentenceComponent> thumbSentences;
    OwnedArray<SentenceComponent> pageSentences;
    std::unique_ptr<AudioFormatReader> audioReader;
    AudioThumbnailCache thumbnailCache;
    AudioThumbnail thumbnail;
    int currentIndex = -1;
    bool learningMode = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CourseModel)
};
