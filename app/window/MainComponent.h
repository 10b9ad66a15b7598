#pragma once

#include "base/JuceHeader.h"
#include "workflow/CourseWindow.h"

class CourseController;
class CommandCenter;
class StatusBar;
class FunctionZone;
class ThumbsContainer;
class PagesContainer;
class LayoutBarWithBorder;

// The main area of the window: the waveform strip above the pages of
// sentence cards (with a bar between them to share the height), the status
// bar and the function zone at the bottom. It owns the course controller and
// the command center, and opens audio files dropped on it.
class MainComponent : public Component,
                      public FileDragAndDropTarget,
                      public DragAndDropTarget,
                      private CourseWindow
{
public:
    // The scrolling view of the pages; keeps the floating menu button at its
    // top right corner. Keys are not its own: the arrow and page keys are the
    // course's commands wherever the learner clicked, so they pass on to the
    // window's key mappings instead of scrolling the view.
    class SentencesViewport : public Viewport
    {
    public:
        SentencesViewport();
        void visibleAreaChanged (const Rectangle<int>& newVisibleArea) override;
        bool keyPressed (const KeyPress&) override { return false; }
    };

    // The scrolling view of the waveform strip (only a horizontal scroll
    // bar); keeps the ruler over the visible part.
    class ThumbsViewport : public SentencesViewport
    {
    public:
        ThumbsViewport();
        void visibleAreaChanged (const Rectangle<int>& newVisibleArea) override;
    };

    MainComponent();
    ~MainComponent() override;

    // Opens a recording (or courseware, or a CD track) as a new course.
    // Refused with a box while a course is open, while the temp folder holds
    // anything, or when the file is not audio; a folder is ignored. True
    // when a course was opened.
    bool loadFile (const File& file);

    CourseController& getController() const noexcept { return *controller; }
    CommandCenter& getCommandCenter() const noexcept { return *commandCenter; }
    StatusBar& getStatusBar() const noexcept { return *statusBar; }
    FunctionZone& getFunctionZone() const noexcept { return *functionZone; }
    ThumbsContainer& getStripContainer() const noexcept { return *strip; }
    PagesContainer& getPagesContainer() const noexcept { return *pages; }
    ThumbsViewport& getThumbsViewport() const noexcept { return *thumbsViewport; }
    SentencesViewport& getSentencesViewport() const noexcept { return *sentencesViewport; }

    void paint (Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const StringArray& files) override;
    void filesDropped (const StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override;

private:
    void showStatusField (int field, const String& text) override;
    void clearStatusFields() override;
    void showStatusNote (const String& note) override;
    void clearStatusNote() override;
    void showSpeed (double speed) override;
    void showPlaying (bool playing) override;
    void showNotesPresent (bool present) override;
    void showWindowTitle (const String& title) override;
    void preferencesApplied (bool newLanguage) override;

    StretchableLayoutManager layout;
    std::unique_ptr<ThumbsViewport> thumbsViewport;
    std::unique_ptr<SentencesViewport> sentencesViewport;
    std::unique_ptr<CourseController> controller;
    std::unique_ptr<CommandCenter> commandCenter;
    std::unique_ptr<StatusBar> statusBar;
    std::unique_ptr<FunctionZone> functionZone;
    std::unique_ptr<LayoutBarWithBorder> layoutBar;
    ThumbsContainer* strip = nullptr;  // owned by its viewport
    PagesContainer* pages = nullptr;   // owned by its viewport

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
