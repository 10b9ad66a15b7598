#include "prefs/LinearbarSliderWithoutMouseWheel.h"

LinearbarSliderWithoutMouseWheel::LinearbarSliderWithoutMouseWheel()
    : Slider (Slider::LinearBar, Slider::TextBoxLeft)
{
    setSize (150, 25);
}

void LinearbarSliderWithoutMouseWheel::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    // (Component's own handling passes the wheel on to the parent.)
    Component::mouseWheelMove (e, wheel);
}
