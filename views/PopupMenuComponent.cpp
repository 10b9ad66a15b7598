#include "views/PopupMenuComponent.h"
#include "views/SentenceMenu.h"

PopupMenuComponent::PopupMenuComponent()
{
    setSize (size, size);
    setRepaintsOnMouseActivity (true);
}

PopupMenuComponent::~PopupMenuComponent() = default;

void PopupMenuComponent::setLoopState (bool sentenceLoopOn, bool courseLoopOn)
{
    sentenceLoop = sentenceLoopOn;
    courseLoop = courseLoopOn;
    repaint();
}

void PopupMenuComponent::paint (Graphics& g)
{
    // Drawn on a 64 x 64 grid and scaled to the current size.
    const float k = (float) getWidth() / (float) size;
    const auto disc = Rectangle<float> (6.0f, 6.0f, 52.0f, 52.0f) * k;

    g.setColour (Colours::black.withAlpha (0.35f));
    g.fillEllipse (disc.translated (1.5f * k, 2.0f * k));

    g.setGradientFill (ColourGradient (Colour (0xff5a6470), disc.getCentreX(), disc.getY(),
                                       Colour (0xff22272e), disc.getCentreX(), disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setColour (Colours::white.withAlpha (isMouseOver() ? 0.9f : 0.6f));
    g.drawEllipse (disc.reduced (1.0f * k), 2.0f * k);

    // Three menu lines.
    g.setColour (Colours::whitesmoke);

    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle (Rectangle<float> (22.0f, 23.0f + i * 7.0f, 20.0f, 3.5f) * k, 1.5f * k);

    // A dot for each loop that is on: left the sentence loop, right the course loop.
    const Colour on (0xffffa500);
    const Colour off = Colours::white.withAlpha (0.25f);
    g.setColour (sentenceLoop ? on : off);
    g.fillEllipse (Rectangle<float> (24.0f, 46.0f, 6.0f, 6.0f) * k);
    g.setColour (courseLoop ? on : off);
    g.fillEllipse (Rectangle<float> (34.0f, 46.0f, 6.0f, 6.0f) * k);
}

void PopupMenuComponent::mouseDown (const MouseEvent& e)
{
    dragged = false;
    dragger.startDraggingComponent (this, e);
}

void PopupMenuComponent::mouseDrag (const MouseEvent& e)
{
    dragged = true;
    setMouseCursor (MouseCursor::DraggingHandCursor);
    dragger.dragComponent (this, e, nullptr);
}

void PopupMenuComponent::mouseUp (const MouseEvent& e)
{
    // Only a click on the disc itself, not on its transparent corners.
    if (! dragged && e.x > 11 && e.x < 52 && e.y > 1 && e.y < 62)
        SentenceMenu::show (SentenceMenu::background);

    setMouseCursor (MouseCursor::NormalCursor);
    dragged = false;
}

void PopupMenuComponent::mouseEnter (const MouseEvent&)
{
    if (missionText != nullptr)
        setTooltip (missionText());

    setBounds (getX() - 3, getY() - 3, size + 6, size + 6);
}

void PopupMenuComponent::mouseExit (const MouseEvent&)
{
    setBounds (getX() + 3, getY() + 3, size, size);
}
