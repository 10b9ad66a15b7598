#pragma once

#include "base/JuceHeader.h"

// The floating round button over the pages area: it shows the loop state,
// can be dragged aside, opens the sentence menu when clicked, and tells
// today's mission in its tooltip.
class PopupMenuComponent : public Component,
                           public SettableTooltipClient
{
public:
    PopupMenuComponent();
    ~PopupMenuComponent() override;

    // Today's mission for the tooltip, asked afresh whenever the mouse
    // comes over the button (the counts change as the day's review goes on).
    std::function<String()> missionText;

    // The picture for the two loop toggles of the mixer window.
    void setLoopState (bool sentenceLoopOn, bool courseLoopOn);
    bool isSentenceLoopShown() const noexcept { return sentenceLoop; }
    bool isCourseLoopShown() const noexcept { return courseLoop; }

    void paint (Graphics&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseEnter (const MouseEvent&) override;
    void mouseExit (const MouseEvent&) override;

    static constexpr int size = 64;

private:
    ComponentDragger dragger;
    bool dragged = false;
    bool sentenceLoop = false;
    bool courseLoop = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMenuComponent)
};
