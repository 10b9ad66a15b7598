#pragma once

#include "course/CourseModel.h"
#include "course/TranscriptText.h"
#include "audio/AudioSentencesPlayer.h"
#include "audio/LoopController.h"
#include "tools/NoteEditor.h"
#include "workflow/CourseWindow.h"
#include "workflow/PlaybackSequence.h"
#include "workflow/SentenceMoveGatherer.h"

class MixerAndLoopPanel;
class SystemSetupModule;
class ThumbsContainer;
class PagesContainer;

// Drives the life of the open course: opens it into the views (strip,
// pages, status bar, window title) with its sentence player and mixer
// window, archives a learned course into the library, reviews the due
// courses one after another, gives a course up and closes it. The course
// model it owns reports every change back through CourseModel::Controller;
// the mixer window sets the loop values through LoopController.
//
// It also sequences the playback: at the end of a sentence it repeats it
// after a pause (sentence loop), goes on to the next one, or starts the
// course again (course loop); two 33 ms timers move the play cursor
// (positionTimer) and measure the pause between repetitions (intervalTimer).
class CourseController : public CourseModel::Controller,
                         public AudioSentencesPlayer::Listener,
                         public LoopController,
                         public NoteEditor::Controller,
                         private ChangeListener,
                         private MultiTimer
{
public:
    CourseController();
    ~CourseController() override;

    CourseModel& getModel() noexcept override { return *model; }
    AudioSentencesPlayer& getPlayer() noexcept { return *player; }
    // The mixer and loop window of the open course (null without a course).
    MixerAndLoopPanel* getMixerPanel() const noexcept { return mixerPanel.get(); }
    // The note book of the open course (null until it is first opened).
    NoteEditor* getNoteEditor() const noexcept { return noteEditor.get(); }
    // The preferences window (null until it is first opened; it outlives
    // courses).
    SystemSetupModule* getPreferences() const noexcept { return preferences.get(); }

    // "Play/Stop": stops the player (also during a pause between
    // repetitions), or plays on from where it is.
    void togglePlayback();
    // Playing, or pausing between two plays of a sentence.
    bool isPlaybackActive() const override;

    // Tells the controller of a view it drives; recognises the strip
    // container and the pages container.
    void attachComponent (Component* component);
    void setViewports (Viewport* thumbsViewport, Viewport* sentencesViewport);

    ThumbsContainer* getStripContainer() const noexcept { return strip; }
    PagesContainer* getPagesContainer() const noexcept { return pages; }
    // The window around the course (not owned; nullptr without one).
    void setWindow (CourseWindow* window);
    CourseWindow* getWindow() const noexcept { return window; }

    //==============================================================================
    // Loads a course XML and sets up its views; false when the model could
    // not load it (it has told the learner why).
    bool openCourse (const File& xmlFile);
    // Unpacks and opens the first due library course; false when none is
    // due or it could not be opened.
    bool openNextDueCourse();
    // Closes the open course without packing it and deletes the temp folder.
    void closeCourse();

    // Imports a recording into the temp folder and opens it. On failure the
    // temp folder is left as it was before and a warning box with the given
    // title and text is shown.
    bool importAndOpen (const File& audioFile, const String& failureTitle, const String& failureText);
    // Extracts a CD track into the temp folder and opens it; a track that is
    // not on a CD drive is refused with a box.
    bool openCdTrack (const File& cdaFile);
    // Opens a courseware package (".vxc") as a new course in learning
    // status; refused while the temp folder holds files. A package that
    // can't be loaded is reported and leaves nothing in the temp folder.
    bool loadCourseware (const File& packageFile);

    const Array<File>& getDueCourses() const noexcept { return dueCourses; }
    int getDueSentenceCount() const noexcept { return dueSentenceCount; }

    // The status bar's notes after an archive ("where the course went and
    // when it comes back") and after a day's review of a course: the date
    // texts are the course's NextReviewDate; a course whose review is over
    // (NowStatus -1, or no date before 3013) says so instead of a date.
    static String makeArchiveNote (int unfamiliarSentences, const String& firstReviewDate);
    static String makeReviewNote (const String& nextReviewDate, int nowStatus);

    // "vX - " name " (" creation date ")" and the mode, or "vX": the date
    // comes from the waveform file's name (2026-1214-1358-12 is 2026-12-14).
    static String makeWindowTitle (const String& courseName, const File& waveformFile, bool learning);

    //==============================================================================
    // The learning and review cycle (the command center calls these).
    bool chooseAndOpenFile();
    // "Paste transcript": asks for the text of the recording, aligns the
    // recording to it behind a progress window and puts its sentences in
    // place of the course's (asking first when they hold the learner's
    // texts or marks). False when nothing changed.
    bool pasteTranscript();
    // Replaces the open course's sentences with the transcript's, aligned
    // to its recording behind a progress window; false when nothing changed.
    bool replaceSentencesWithTranscript (const std::vector<TranscriptText::Sentence>& transcript);
    // The open dialog's "with transcript…": a recording, then its transcript
    // file; imports and opens them.
    bool chooseAndOpenWithTranscript();
    // Tells the learner (status bar and a box) which sentences an alignment
    // found uncertain (indices from 0; nothing for none).
    void tellUncertainSentences (const std::vector<int>& indices);
    // Lights the word of the current sentence spoken at `seconds` into it
    // on its card (negative: none); a card whose text has another count of
    // words than its word times lights nothing. The play cursor's timer
    // calls it while a sentence plays.
    void lightSpokenWord (double seconds);
    // The word of the current sentence lit on its card (-1: none).
    int getLitWord() const noexcept { return litWord; }
    void archiveCourse();
    void finishReview();
    void giveUpCourse();
    // Renders the course audio and its waveform into `folder` (the archive's
    // staging folder), named after the course.
    bool renderCourseAudio (const File& folder);
    // Renders every sentence once, end to end, at the player's volume with
    // the render settings into `file`; true when it was written. With a
    // waveform file, the waveform of the rendered samples is written there
    // as they are made.
    bool renderEverySentence (const File& file, const File& waveformFile = {});
    bool generateMobileFile();
    // Asks where to save, renders every sentence once and writes the
    // courseware package (audio, waveform, the course without review
    // history); failures are reported and keep an older package.
    void generateCourseware();
    // "Take notes and retell": shows the note book, or closes it (with the
    // save question when its texts changed) when it is showing.
    void toggleNoteBook();
    // "Preferences": shows the preferences window, or closes it (with the
    // save question when settings changed) when it is showing.
    void togglePreferences();
    // Before the program quits: the preferences and the note book close as
    // their close buttons do, asking whether to save edits.
    void closeToolWindows();
    // The views, texts and window title follow changed settings.
    void applyChangedPreferences();

    // Navigation through the course (the "Play" and "View" commands).
    void goToStartOfCurrentSentence();
    void goToFirstSentence();
    void goToLastSentence();
    void goToPreviousSentence() override;
    void goToNextSentence() override;
    // The next (1) and previous (-1) sentence commands, from the keyboard:
    // moves that come faster than the window can follow are gathered into
    // one (see SentenceMoveGatherer).
    void stepSentence (int step);
    // Any other command first moves to where gathered steps lead, so that
    // it acts on the sentence the keys went to.
    void settleSteps();
    void pageUp();
    void pageDown();

    // While a card's text is typed the sentence repeats up to 100 times,
    // each play followed by a pause of DictateInterval times its length;
    // "Dictate off" brings back the loop values from before.
    void dictateOn();
    void dictateOff();

    // The listening speed ("PlaybackSpeed", 0.5 - 1.5 in steps of 0.05; the
    // pitch is kept) and the slow-to-normal loop ("SpeedClimb"): with the
    // learner's sentence loop of N plays, play k is at
    // s + (1 - s)(k - 1)/(N - 1). The pauses between repetitions last the
    // interval factor times the played duration (length / speed).
    void changePlaybackSpeed (double delta); // the slower and faster commands
    // The speed that play `play` (1 = the first) of the current sentence gets.
    double getSpeedOfPlay (int play) const { return sequence.speedOfPlay (play); }

    //==============================================================================
    // The playback state (for the commands, the mixer and tests).
    bool isSentenceLoopOn() const noexcept { return sequence.sentenceLoopOn; }
    bool isCourseLoopOn() const noexcept { return sequence.courseLoopOn; }
    int getCourseLoopTimes() const noexcept { return sequence.courseLoopTimes; }
    int getPlayCount() const noexcept { return sequence.getPlayCount(); }
    bool isPausing() const { return isTimerRunning (intervalTimer); }
    // The last pause between repetitions as the controller timed it: how long
    // it was meant to last (the sentence's length times the interval factor)
    // and how long it had lasted when the controller ended it, in ms.
    double getLastPauseTargetMs() const noexcept { return lastPauseTargetMs; }
    uint32 getLastPauseMs() const noexcept { return lastPauseMs; }
    bool isPositionTimerRunning() const { return isTimerRunning (positionTimer); }

    enum TimerIds
    {
        positionTimer = 0,
        intervalTimer = 1
    };

    static constexpr int timerPeriodMs = 33;

    //==============================================================================
    // CourseModel::Controller
    void cueCurrentSentence (bool reload, const double& seconds) override;
    void loadCurrentSentence() override;
    void stopPlayback() override;
    void showPlaybackTime (double seconds) override;
    void scrollToCurrentSentence (bool strip, bool pages) override;
    void setStatusField (int field, const String& text) override;
    void sentenceInserted (int index) override;
    void sentenceRemoved (int index, int removedSamples) override;
    void layoutSentences() override;
    void updateWindowTitle (bool showCourse) override;
    void updateNoteIndicator() override;
    void dueSentenceAnswered() override;
    void reviewNextDueCourse() override;
    void interpretCurrentSentence() override;
    void playCurrentSentencePart (double fromSeconds, double toSeconds) override;

    //==============================================================================
    // AudioSentencesPlayer::Listener
    void playbackFinished (AudioSentencesPlayer*) override;
    void playbackStarted (AudioSentencesPlayer*) override;
    void playbackStopped (AudioSentencesPlayer*) override;

    //==============================================================================
    // LoopController
    int getSentenceLoopTimes() const override { return sequence.sentenceLoopTimes; }
    double getIntervalFactor() const override { return sequence.intervalFactor; }
    void setSentenceLoop (bool on, int times, double factor) override;
    void setCourseLoop (bool on) override { sequence.courseLoopOn = on; }
    void setCourseLoopTimes (int times) override { sequence.courseLoopTimes = times; }
    double getPlaybackSpeed() const override { return sequence.playbackSpeed; }
    void setPlaybackSpeed (double speed) override;
    bool isSpeedClimbOn() const override { return sequence.speedClimbOn; }
    void setSpeedClimb (bool on) override;
    void updateLoopIndicators() override;
    void waveformGainChanged() override;

private:
    void changeListenerCallback (ChangeBroadcaster*) override;
    void timerCallback (int timerID) override;
    void positionTimerCallback();
    void intervalTimerCallback();

    // The six navigation operations: go to sentence `target`, playing it
    // from its start when the player was playing or pausing.
    void goToSentence (int target);
    // The message loop came round after a step: a move to where the
    // gathered steps lead.
    void endStepRound();
    void scheduleStepRoundEnd();
    // The player takes sentence `index` (nothing for an index outside).
    void loadSentenceIntoPlayer (int index);
    // Plays the current sentence from `seconds` (negative: where it stands)
    // at the speed of its next play.
    void playSentence (double seconds);
    void showSpeed();
    int getThumbX (int index) const;
    double getThumbSeconds (int index) const;
    // Stops the player when it plays or pauses between repetitions.
    void stopSequencing();
    void commandStatusChanged();

    // Deletes a retell recording that holds no more than 4 bytes.
    static void deleteEmptyRetell();
    // Closes the note book when it is showing, asking about changed texts.
    void closeNoteBook();

    void showCourseFields();
    // Extraction of a CD track into a WAV file (with the CD drive support).
    bool extractCdTrack (const File& cdaFile, const File& wavFile);

    std::unique_ptr<CourseModel> model;
    std::unique_ptr<AudioSentencesPlayer> player;
    std::unique_ptr<MixerAndLoopPanel> mixerPanel;
    std::unique_ptr<NoteEditor> noteEditor;
    std::unique_ptr<SystemSetupModule> preferences;
    // The interface language the views were last given.
    int appliedLanguage = 0;
    ThumbsContainer* strip = nullptr;
    PagesContainer* pages = nullptr;
    CourseWindow* window = nullptr;
    Viewport* thumbsViewport = nullptr;
    Viewport* sentencesViewport = nullptr;

    Array<File> dueCourses;
    int dueSentenceCount = 0;

    // The playback sequencing (the loop values outlive the mixer window);
    // the timing of the pause between repetitions and the speed of the
    // play before it.
    PlaybackSequence sequence;
    uint32 intervalStartMs = 0;
    uint32 lastPauseMs = 0;
    double lastPauseTargetMs = 0.0;
    double pauseSpeed = 1.0;

    SentenceMoveGatherer stepMoves;
    bool stepRoundScheduled = false;
    // Where a part of the sentence (a word played alone) stops; negative
    // while the sentence plays to its end.
    double partEndSeconds = -1.0;
    int litWord = -1, litSentence = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CourseController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CourseController)
};
