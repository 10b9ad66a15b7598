#pragma once

#include "base/JuceHeader.h"
#include "audio/AudioDataPlayer.h"

#include "course/CourseModel.h"

class AudioRecorder;
class RecordingThumbnail;

// The interpret panel of a review: the current sentence's text and waveform,
// a recording of the learner's own rendering of it, and playback that
// alternates take and sentence (take, sentence, take, ...) until stopped.
// "n", "p" and "f" step to the next, previous and first due sentence; "r"
// starts and stops a take; space plays and stops.
class InterpretComponent : public Component,
                           public AudioDataPlayer::Listener,
                           public Button::Listener,
                           private CourseModel::AudioListener
{
public:
    // The controller (may be null) cues and shows the sentences the panel
    // steps to.
    InterpretComponent (CourseModel& model, int index, CourseModel::Controller* controller);
    ~InterpretComponent() override;

    // Play is enabled when asked for and a take is ready to be played; First
    // and Previous unless the current sentence is the first due one; Next
    // unless it is the last due one.
    void updateButtons (bool playEnabled);
    void showSentenceText (int index);
    void showSentenceRange (int index);

    void paint (Graphics& g) override;
    void resized() override;
    bool keyPressed (const KeyPress& key) override;

    void playbackFinished (AudioDataPlayer* player) override;
    void playbackStarted (AudioDataPlayer*) override {}
    void playbackStopped (AudioDataPlayer*) override {}

    void buttonClicked (Button* button) override;

    // For the tests and the dialog.
    TextButton& getRecordButton() noexcept { return *recordButton; }
    TextButton& getPlayButton() noexcept { return *playButton; }
    TextButton& getNextButton() noexcept { return *nextButton; }
    TextButton& getPreviousButton() noexcept { return *previousButton; }
    TextButton& getFirstButton() noexcept { return *firstButton; }
    Label& getTextLabel() noexcept { return *textLabel; }
    Label& getPanelLabel() noexcept { return *panelLabel; }
    RecordingThumbnail& getRecordingThumbnail() noexcept { return *recordingThumbnail; }
    AudioRecorder& getRecorder() noexcept { return *recorder; }
    AudioDataPlayer& getPlayer() noexcept { return *player; }
    bool isRecordingLoaded() const noexcept { return recordingLoaded; }
    bool hasTake() const noexcept { return takeReady; }
    Range<double> getShownRange() const noexcept { return { startSeconds, endSeconds }; }

    static constexpr int panelWidth = 620, panelHeight = 200;
    static const Colour idleColour, recordingColour;

private:
    void toggleRecording();
    void togglePlayback();
    void showNeighbour (int step);
    void showFirst();
    void resetPlayerAndRecorder();
    // The player lets go of the sentence before the course audio goes.
    void courseAudioClosing() override;
    void showNewSentence();
    Rectangle<int> getSentenceArea() const;

    double startSeconds = 0.0, endSeconds = 0.0;
    CourseModel* model;
    CourseModel::Controller* controller;
    AudioThumbnail* courseThumbnail;
    std::unique_ptr<RecordingThumbnail> recordingThumbnail;
    std::unique_ptr<AudioDataPlayer> player;
    std::unique_ptr<AudioRecorder> recorder;
    bool recordingLoaded = true;
    // A take of this sentence is loaded and may be played.
    bool takeReady = false;

    std::unique_ptr<Label> textLabel;
    std::unique_ptr<TextButton> recordButton, playButton, nextButton, previousButton, firstButton;
    std::unique_ptr<Label> panelLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InterpretComponent)
};
