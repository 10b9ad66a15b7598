#pragma once

#include "base/JuceHeader.h"
#include "views/ListenerCalls.h"

// A handle on the left or right edge of a strip block that resizes the block
// as it is dragged and tells its listeners about the drag.
class ComponentEdgeDrager : public ResizableEdgeComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void edgeDragStarted (ComponentEdgeDrager*, const ModifierKeys&) = 0;
        // distanceX: the horizontal mouse distance from the press, in pixels.
        virtual void edgeDragged (ComponentEdgeDrager*, int distanceX) = 0;
        virtual void edgeDragEnded (ComponentEdgeDrager*, int distanceX) = 0;
    };

    ComponentEdgeDrager (Component* componentToResize, Edge edge);
    ~ComponentEdgeDrager() override;

    // Adding a listener that is already there does nothing.
    void addListener (Listener*);
    void removeListener (Listener*);

    bool isLeftEdge() const noexcept { return left; }

    void paint (Graphics&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;

private:
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        callListenersBackwards (listeners, std::forward<Callback> (callback));
    }

    Array<Listener*> listeners;
    const bool left;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentEdgeDrager)
};
