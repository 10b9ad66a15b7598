#pragma once

#include "views/SentencesContainer.h"
#include "views/TimeScaleComponent.h"

// The waveform strip: the course's strip blocks laid end to end in sentence
// order below a time ruler, with the play cursor on top. It sits in a
// horizontally scrolling viewport and zooms between fitZoom (the blocks fill
// the view) and 511.99 (the process-wide stripZoom).
class ThumbsContainer : public SentencesContainer
{
public:
    ThumbsContainer();
    ~ThumbsContainer() override;

    // The viewport showing the strip (not owned).
    void setViewport (Viewport* viewportToUse) noexcept { viewport = viewportToUse; }
    Viewport* getViewport() const noexcept { return viewport; }

    void sentenceInserted (int index) override;
    void sentenceRemoved (int index, int removedSamples) override;

    // Zooms by a factor of 1.1 so that the strip pixel anchorX keeps its
    // place on the screen; nothing happens without blocks.
    void zoomStrip (bool zoomIn, int anchorX);
    double getFitZoom() const noexcept { return fitZoom; }

    // Places the play cursor at strip pixel x.
    void setCursorX (int x);
    // Places the play cursor at a time of the strip; zooming keeps that
    // time exactly rather than the pixel it was shown at.
    void setCursorTime (double seconds);
    int getCursorX() const noexcept { return cursorX; }
    double getCursorTime() const noexcept { return cursorSeconds; }

    // Where block `index` starts on the strip, in seconds: the summed
    // lengths of the sentences before it (as of the last layout).
    double getBlockStartSeconds (int index) const;
    DrawableRectangle& getPlayCursor() noexcept { return playCursor; }
    // Refills the cursor with the "CursorColour" setting.
    void updateCursorColour();

    // Moves the ruler to the visible part of the strip.
    void updateTimeScale();
    TimeScaleComponent& getTimeScale() noexcept { return *timeScale; }

    void setMono (bool shouldBeMono);
    bool isMonoAudio() const noexcept { return isMono; }

    void paint (Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;

    static constexpr int rulerHeight = 21;

private:
    int getVisibleWidth() const;
    int getVisibleHeight() const;
    int getViewX() const;
    void placeCursor (int x);

    double fitZoom = 0.001;
    Viewport* viewport = nullptr;
    std::unique_ptr<TimeScaleComponent> timeScale;
    DrawableRectangle playCursor;
    int cursorX = 0;
    double cursorSeconds = 0.0;
    // The strip position of each block in samples: the blocks lie end to
    // end, each as long as its sentence (a removed stretch leaves no gap).
    Array<int64> blockStarts;
    bool isMono = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbsContainer)
};
