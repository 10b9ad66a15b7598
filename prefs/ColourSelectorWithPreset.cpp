#include "prefs/ColourSelectorWithPreset.h"

const Array<Colour>& ColourSelectorWithPreset::getPresets()
{
    static const Array<Colour> presets {
        Colour (0xff000000), Colour (0xffffffff), Colour (0xffff0000), Colour (0xff00ff00),
        Colour (0xff0000ff), Colour (0xffffff00), Colour (0xffff00ff), Colour (0xff00ffff),
        Colour (0xffdeb887), Colour (0xff00ffff), Colour (0xff008b8b), Colour (0xff006400),
        Colour (0xff555555), Colour (0xffff8c00), Colour (0xffff00ff), Colour (0xffffd700),
        Colour (0xff808080), Colour (0xff20b2aa), Colour (0xffb0c4de), Colour (0xff0000cd),
        Colour (0xff3cb371), Colour (0xff808000), Colour (0xff800080), Colour (0xff708090)
    };
    return presets;
}

int ColourSelectorWithPreset::getNumSwatches() const
{
    return getPresets().size();
}

Colour ColourSelectorWithPreset::getSwatchColour (int index) const
{
    return isPositiveAndBelow (index, getPresets().size()) ? getPresets().getUnchecked (index) : Colour();
}
