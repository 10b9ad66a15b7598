#pragma once

#include "views/SentencesContainer.h"
#include "views/TimeScaleComponent.h"

#include <map>
#include <vector>

// The waveform strip: the course's strip blocks laid end to end in sentence
// order below a time ruler, with the play cursor on top. It sits in a
// horizontally scrolling viewport and zooms between fitZoom (the blocks fill
// the view) and 511.99 (the process-wide stripZoom).
//
// Only the blocks in or near the view are components on the strip; blocks
// narrower than narrowWidth (a zoomed-out view of a long course shows
// thousands) are drawn by the strip itself into images of tileWidth columns,
// kept while the zoom and the layout stay, and a press on one goes to its
// component, made and shown for it.
class ThumbsContainer : public SentencesContainer
{
public:
    ThumbsContainer();
    ~ThumbsContainer() override;

    // The viewport showing the strip (not owned).
    void setViewport (Viewport* viewportToUse) noexcept { viewport = viewportToUse; }
    Viewport* getViewport() const noexcept { return viewport; }

    void sentenceInserted (int index) override;
    // Where block `index` lies on the strip: its left pixel, and the right
    // end of the last block.
    int getBlockX (int index) const noexcept;
    int getBlocksWidth() const noexcept { return blockX.empty() ? 0 : blockX.back(); }
    // The block under strip pixel x, or -1.
    int getBlockAt (int x) const noexcept;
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
    void moved() override;
    void parentSizeChanged() override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseDoubleClick (const MouseEvent&) override;

    static constexpr int rulerHeight = 21;
    static constexpr int narrowWidth = 6;
    static constexpr int tileWidth = 512;

protected:
    void sentenceMade (int index, SentenceComponent*) override;
    void sentenceChanged (int index) override;

private:
    int getVisibleWidth() const;
    int getVisibleHeight() const;
    int getViewX() const;
    void placeCursor (int x);
    void placeBlock (int index, SentenceComponent&);
    // Makes and shows the components of the blocks in or near the view (and
    // of the highlighted one there), and takes the others off the strip.
    void updateShownBlocks();
    // The block under a press, made and shown, to pass the press on to.
    SentenceComponent* blockForMouse (const MouseEvent&);

    // The narrow blocks of one tile of columns, drawn as their components
    // would draw them (a null image when there are none).
    Image drawTile (int tile);
    void forgetTiles (int fromX, int toX);
    int64 getTileKey() const;

    double fitZoom = 0.001;
    Viewport* viewport = nullptr;
    std::unique_ptr<TimeScaleComponent> timeScale;
    DrawableRectangle playCursor;
    int cursorX = 0;
    double cursorSeconds = 0.0;
    // The strip position of each block in samples: the blocks lie end to
    // end, each as long as its sentence (a removed stretch leaves no gap).
    Array<int64> blockStarts;
    // The left pixel of each block, and the strip's right end last.
    std::vector<int> blockX;
    bool isMono = true;
    bool updatingShown = false;
    std::map<int, Image> tiles;
    int64 tileKey = 0;
    Component::SafePointer<SentenceComponent> pressed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbsContainer)
};
