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

void ColourSelectorWithPreset::childrenChanged()
{
    // The framework adds the swatches last, one child each, when it lays
    // them out: they let the clicks through to this component, which picks
    // the colour.
    swatches.clearQuick();
    const int count = getNumChildComponents();

    for (int i = jmax (0, count - getNumSwatches()); i < count; ++i)
    {
        auto* swatch = getChildComponent (i);

        if (dynamic_cast<Slider*> (swatch) != nullptr)
            continue;

        swatch->setInterceptsMouseClicks (false, false);
        swatches.add (swatch);
    }
}

int ColourSelectorWithPreset::getSwatchAt (Point<int> position) const
{
    for (int i = 0; i < swatches.size(); ++i)
        if (swatches.getUnchecked (i)->getBounds().contains (position))
            return i;

    return -1;
}

Rectangle<int> ColourSelectorWithPreset::getSwatchBounds (int index) const
{
    return isPositiveAndBelow (index, swatches.size()) ? swatches.getUnchecked (index)->getBounds() : Rectangle<int>();
}

void ColourSelectorWithPreset::mouseDown (const MouseEvent& e)
{
    const auto index = getSwatchAt (e.getPosition());

    if (index >= 0)
        setCurrentColour (getSwatchColour (index));
}
