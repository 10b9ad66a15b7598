#pragma once

#include "base/JuceHeader.h"

// The bar between two areas of the main window that the learner drags to
// share the room between them; painted whitesmoke.
class LayoutBarWithBorder : public StretchableLayoutResizerBar
{
public:
    LayoutBarWithBorder (StretchableLayoutManager* layout, int itemIndex, bool isVertical);
    ~LayoutBarWithBorder() override;

    void paint (Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutBarWithBorder)
};
