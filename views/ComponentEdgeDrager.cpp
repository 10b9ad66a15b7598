/*
 * Adds a visible grip and listener calls to the JUCE edge resizer. Each mouse method first lets
 * the base class do its work and then tells the listeners, the last added first, so during a drag
 * they find the component already resized. The listeners are plain pointers that are not owned, so
 * each must be removed before it is destroyed.
 */
#include "views/ComponentEdgeDrager.h"

// No constrainer is passed, so the drag is not held to a smallest or largest width here.
ComponentEdgeDrager::ComponentEdgeDrager (Component* componentToResize, Edge edge)
    : ResizableEdgeComponent (componentToResize, nullptr, edge),
      left (edge == leftEdge)
{
    setMouseCursor (MouseCursor::LeftRightResizeCursor);
    setRepaintsOnMouseActivity (true);
}

ComponentEdgeDrager::~ComponentEdgeDrager() = default;

void ComponentEdgeDrager::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

void ComponentEdgeDrager::removeListener (Listener* l)
{
    listeners.removeAllInstancesOf (l);
}

void ComponentEdgeDrager::paint (Graphics& g)
{
    // A grip: a light band along the edge, stronger under the mouse.
    const auto area = getLocalBounds().toFloat();
    const float alpha = isMouseButtonDown() ? 0.55f : (isMouseOver() ? 0.4f : 0.22f);

    g.setColour (Colours::white.withAlpha (alpha));
    g.fillRect (area);

    // The two lines are twice as strong as the band: 0.22 gives 0.44, while 0.55 would give 1.1
    // and is limited to 1.
    g.setColour (Colours::white.withAlpha (jmin (1.0f, alpha * 2.0f)));
    const float cx = area.getCentreX();
    const float cy = area.getCentreY();

    for (float dx : { -2.0f, 1.0f })
        g.fillRect (Rectangle<float> (cx + dx, cy - 7.0f, 1.0f, 14.0f));
}

void ComponentEdgeDrager::mouseDown (const MouseEvent& e)
{
    ResizableEdgeComponent::mouseDown (e);
    callListeners ([&] (Listener& l) { l.edgeDragStarted (this, e.mods); });
}

void ComponentEdgeDrager::mouseDrag (const MouseEvent& e)
{
    ResizableEdgeComponent::mouseDrag (e);
    const int distance = e.getDistanceFromDragStartX();
    callListeners ([&] (Listener& l) { l.edgeDragged (this, distance); });
}

void ComponentEdgeDrager::mouseUp (const MouseEvent& e)
{
    ResizableEdgeComponent::mouseUp (e);
    const int distance = e.getDistanceFromDragStartX();
    callListeners ([&] (Listener& l) { l.edgeDragEnded (this, distance); });
}
