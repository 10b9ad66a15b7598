#pragma once

#include "base/JuceHeader.h"

class ColourSelectorWithPreset;

// A swatch of a colour setting. A click opens a colour selector with
// presets in a call-out box pointing at it; every change there is copied
// into the swatch at once and sent on as a change message.
class ColourBlockComponent : public Component,
                             public ChangeBroadcaster,
                             public ChangeListener
{
public:
    ColourBlockComponent();
    ~ColourBlockComponent() override;

    // Set by the owner when it loads a setting (then it repaints).
    Colour colour;

    // The selector the block opened, while its call-out box is open.
    ColourSelectorWithPreset* getSelector() const noexcept;

    void paint (Graphics&) override;
    void mouseUp (const MouseEvent&) override;
    void changeListenerCallback (ChangeBroadcaster*) override;

private:
    Component::SafePointer<ColourSelectorWithPreset> selector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourBlockComponent)
};
