#include "prefs/ColourBlockComponent.h"
#include "prefs/ColourSelectorWithPreset.h"
#include "base/Dialogs.h"

ColourBlockComponent::ColourBlockComponent()
{
    setSize (150, 25);
}

ColourBlockComponent::~ColourBlockComponent()
{
    // The call-out box may outlive the block: its selector must not call
    // back into a block that is gone.
    if (selector != nullptr)
        selector->removeChangeListener (this);
}

ColourSelectorWithPreset* ColourBlockComponent::getSelector() const noexcept
{
    return selector.getComponent();
}

void ColourBlockComponent::paint (Graphics& g)
{
    g.fillAll (colour);
    g.setColour (Colour (0xff555555));
    g.drawRect (getLocalBounds(), 1);
}

void ColourBlockComponent::mouseUp (const MouseEvent&)
{
    auto content = std::make_unique<ColourSelectorWithPreset>();
    content->setColour (ColourSelector::backgroundColourId, Colour (0xffededed));
    content->setSize (450, 480);
    content->setCurrentColour (colour, dontSendNotification);
    content->addChangeListener (this);
    selector = content.get();

    Dialogs::showCallOut (std::move (content), getScreenBounds(), nullptr);
}

void ColourBlockComponent::changeListenerCallback (ChangeBroadcaster* source)
{
    if (source != selector.getComponent() || selector == nullptr)
        return;

    colour = selector->getCurrentColour();
    repaint();
    sendChangeMessage();
}
