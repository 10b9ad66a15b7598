#pragma once

#include "base/JuceHeader.h"

// A value shown as text inside a bar. The mouse wheel over it scrolls the
// list it sits in instead of changing the value.
class LinearbarSliderWithoutMouseWheel : public Slider
{
public:
    LinearbarSliderWithoutMouseWheel();

    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearbarSliderWithoutMouseWheel)
};
