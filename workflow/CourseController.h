#pragma once

#include "course/CourseModel.h"
#include "audio/AudioSentencesPlayer.h"
#include "audio/LoopController.h"

class MixerAndLoopPanel;
class ThumbsContainer;
class PagesContainer;
class StatusBar;
class FunctionZone;

// Drives the life of the open course: opens it into the views (strip,
// pages, status bar, window title) with its sentence player and mixer
// window, opens the next due course, closes it, and imports a new recording
// to open it. The course model it owns reports every change back through
// CourseModel::Controller; the mixer window sets the loop values through
// LoopController.
//
// The playback sequencing (repetitions, the next sentence, the play
// cursor's timer), archiving, reviewing and the other tool windows of a
// course join this class later; the places for them are marked below.
class CourseController : public CourseModel::Controller,
                         public AudioSentencesPlayer::Listener,
                         public LoopController
{
public:
    CourseController();
    ~CourseController() override;

    CourseModel& getModel() noexcept { return *model; }
    AudioSentencesPlayer& getPlayer() noexcept { return *player; }
    // The mixer and loop window of the open course (null without a course).
    MixerAndLoopPanel* getMixerPanel() const noexcept { return mixerPanel.get(); }

    // "Play/Stop": stops the player, or plays on from where it is.
    void togglePlayback();

    // Tells the controller of a view it drives; recognises the strip
    // container, the pages container, the status bar and the function zone.
    void attachComponent (Component* component);
    void setViewports (Viewport* thumbsViewport, Viewport* sentencesViewport);

    ThumbsContainer* getStripContainer() const noexcept { return strip; }
    PagesContainer* getPagesContainer() const noexcept { return pages; }
    StatusBar* getStatusBar() const noexcept { return statusBar; }
    FunctionZone* getFunctionZone() const noexcept { return functionZone; }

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
    // A courseware package (".vxc"): not read yet, so false.
    bool loadCourseware (const File& packageFile);

    const Array<File>& getDueCourses() const noexcept { return dueCourses; }
    int getDueSentenceCount() const noexcept { return dueSentenceCount; }

    // "vX - " name " (" creation date ")" and the mode, or "vX": the date
    // comes from the waveform file's name (2026-1214-1358-12 is 2026-12-14).
    static String makeWindowTitle (const String& courseName, const File& waveformFile, bool learning);

    //==============================================================================
    // The learning and review cycle (the command center calls these).
    bool chooseAndOpenFile();
    void archiveCourse();
    void finishReview();
    void giveUpCourse();
    bool renderCourseAudio();
    bool generateMobileFile();
    void generateCourseware();
    void toggleNoteBook();
    void togglePreferences();

    // Navigation through the course (the "Play" and "View" commands).
    void goToStartOfCurrentSentence();
    void goToFirstSentence();
    void goToLastSentence();
    void goToPreviousSentence();
    void goToNextSentence();
    void pageUp();
    void pageDown();

    // Dictation mode while a card text is being typed: hooks of the
    // playback sequencing.
    void dictateOn();
    void dictateOff();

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

    //==============================================================================
    // AudioSentencesPlayer::Listener
    void playbackFinished (AudioSentencesPlayer*) override;
    void playbackStarted (AudioSentencesPlayer*) override;
    void playbackStopped (AudioSentencesPlayer*) override;

    //==============================================================================
    // LoopController
    int getSentenceLoopTimes() const override { return sentenceLoopTimes; }
    double getIntervalFactor() const override { return intervalFactor; }
    void setSentenceLoop (bool on, int times, double factor) override;
    void setCourseLoop (bool on) override { courseLoopOn = on; }
    void setCourseLoopTimes (int times) override { courseLoopTimes = times; }
    void updateLoopIndicators() override;
    void waveformGainChanged() override;

private:
    void showCourseFields();
    // Extraction of a CD track into a WAV file (with the CD drive support).
    bool extractCdTrack (const File& cdaFile, const File& wavFile);

    std::unique_ptr<CourseModel> model;
    std::unique_ptr<AudioSentencesPlayer> player;
    std::unique_ptr<MixerAndLoopPanel> mixerPanel;
    ThumbsContainer* strip = nullptr;
    PagesContainer* pages = nullptr;
    StatusBar* statusBar = nullptr;
    FunctionZone* functionZone = nullptr;
    Viewport* thumbsViewport = nullptr;
    Viewport* sentencesViewport = nullptr;

    Array<File> dueCourses;
    int dueSentenceCount = 0;

    // The loop values (they outlive the mixer window).
    bool sentenceLoopOn = false;
    int sentenceLoopTimes = 3;
    double intervalFactor = 0.9;
    bool courseLoopOn = false;
    int courseLoopTimes = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CourseController)
};
