#pragma once

#include "base/JuceHeader.h"

// JUCE's colour selector (alpha slider, preview, sliders and colour space)
// with a row of 24 fixed preset swatches that cannot be overwritten. A click
// on a swatch picks its colour (the framework's swatches open a menu instead).
class ColourSelectorWithPreset : public ColourSelector
{
public:
    ColourSelectorWithPreset() = default;
    // A change not yet reported is reported before the selector goes, so
    // closing its box keeps the last colour.
    ~ColourSelectorWithPreset() override { dispatchPendingMessages(); }

    int getNumSwatches() const override;
    // Transparent black for an index outside the presets.
    Colour getSwatchColour (int index) const override;
    void setSwatchColour (int, const Colour&) override {}

    static const Array<Colour>& getPresets();

    void childrenChanged() override;
    void mouseDown (const MouseEvent&) override;
    // The swatch under a point of this component (-1 for none), and where a
    // swatch is.
    int getSwatchAt (Point<int>) const;
    Rectangle<int> getSwatchBounds (int index) const;

private:
    Array<Component*> swatches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSelectorWithPreset)
};
