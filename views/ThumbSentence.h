#pragma once

#include "views/SentenceComponent.h"
#include "views/ComponentEdgeDrager.h"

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

    std::unique_ptr<ComponentEdgeDrager> leftEdge;
    std::unique_ptr<ComponentEdgeDrager> rightEdge;
    int dragOrigin = 0;
    bool savedEffOtherWhenAdjust = true;
    bool edgeDragActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbSentence)
};
