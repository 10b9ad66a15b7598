/*
 * Replaces the look of the JUCE layout resizer bar with one plain fill; dragging stays with the
 * base class.
 */
#include "views/LayoutBarWithBorder.h"

LayoutBarWithBorder::LayoutBarWithBorder (StretchableLayoutManager* layout, int itemIndex, bool isVertical)
    : StretchableLayoutResizerBar (layout, itemIndex, isVertical)
{
}

LayoutBarWithBorder::~LayoutBarWithBorder() = default;

void LayoutBarWithBorder::paint (Graphics& g)
{
    g.fillAll (Colour (0xfff5f5f5));
}
