#pragma once

#include "views/SentenceComponent.h"
#include "views/ComponentEdgeDrager.h"
#include "views/SentenceWords.h"

// A sentence as a block of the waveform strip. A click picks it or seeks in
// it, a drag shows the position under the mouse, a double-click splits it;
// while it is highlighted, handles on its two edges move its start and end.
class ThumbSentence : public SentenceComponent,
                      public ComponentEdgeDrager::Listener
{
public:
    ThumbSentence (AudioThumbnail& thumbnail, int startSample, int endSample);
    ~ThumbSentence() override;

    // Also shows or hides the edge handles.
    void setSelected (bool shouldBeSelected) override;
    void setNeedReview (bool shouldNeedReview) override;

    // The sentence's word times (ticks where words start, once the strip is
    // zoomed in far enough to tell them apart) and whether its times are
    // uncertain (a band along the block's top).
    void setWordTiming (const SentenceWords& words, bool timingUncertain);
    const SentenceWords& getWords() const noexcept { return words; }
    bool isTimingUncertain() const noexcept { return uncertain; }

    // The least distance in pixels between two word ticks that are drawn.
    static constexpr int minimumTickSpacing = 6;

    ComponentEdgeDrager& getLeftEdge() const noexcept { return *leftEdge; }
    ComponentEdgeDrager& getRightEdge() const noexcept { return *rightEdge; }

    void paint (Graphics&) override;
    void resized() override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseDoubleClick (const MouseEvent&) override;

    void edgeDragStarted (ComponentEdgeDrager*, const ModifierKeys&) override;
    void edgeDragged (ComponentEdgeDrager*, int distanceX) override;
    void edgeDragEnded (ComponentEdgeDrager*, int distanceX) override;

    static constexpr int handleWidth = 10;

private:
    void endEdgeDrag();
    void paintWordTiming (Graphics&, int w, int h);

    std::unique_ptr<ComponentEdgeDrager> leftEdge;
    std::unique_ptr<ComponentEdgeDrager> rightEdge;
    int dragOrigin = 0;
    bool savedEffOtherWhenAdjust = true;
    bool edgeDragActive = false;
    SentenceWords words;
    bool uncertain = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbSentence)
};
