#pragma once

#include "base/JuceHeader.h"

// The time ruler above the waveform strip. It covers the visible part of
// the strip; startSeconds is the course time at its left edge.
class TimeScaleComponent : public Component
{
public:
    TimeScaleComponent();
    ~TimeScaleComponent() override;

    void setStartSeconds (double seconds);
    double getStartSeconds() const noexcept { return startSeconds; }

    // Where the labelled (major) ticks fall for a zoom and a start time.
    struct Scale
    {
        double interval = 0;     // seconds between major ticks
        int spacing = 0;         // pixels between major ticks
        double minorSpacing = 0; // pixels between minor ticks
        double firstSeconds = 0; // time of the first major tick
        int firstX = 0;          // its x
    };

    static Scale computeScale (double zoom, double startSeconds);

    // A ruler label: minutes, ":", two-digit seconds, ".", milliseconds
    // (1:05.250 for 65.25 s).
    static String formatLabel (double seconds);

    // Called by the mouse wheel over the ruler: zoom in (true) or out,
    // keeping the strip's x position `stripX` in place.
    std::function<void (bool zoomIn, int stripX)> onZoom;

    void paint (Graphics&) override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;
    void mouseUp (const MouseEvent&) override;

private:
    double startSeconds = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeScaleComponent)
};
