#include "views/TimeScaleComponent.h"
#include "base/InterfaceTypeface.h"
#include "views/StripGeometry.h"
#include "base/CommandIds.h"
#include "base/SystemData.h"
#include "base/ShortcutText.h"

using StripGeometry::nearest;
using StripGeometry::pixelsPerSecond;

TimeScaleComponent::TimeScaleComponent()
{
    setOpaque (true);
}

TimeScaleComponent::~TimeScaleComponent() = default;

void TimeScaleComponent::setStartSeconds (double seconds)
{
    if (startSeconds != seconds)
    {
        startSeconds = seconds;
        repaint();
    }
}

TimeScaleComponent::Scale TimeScaleComponent::computeScale (double zoom, double start)
{
    Scale s;

    // Powers of two of 1/256 s, so that major ticks stay 140 to 280 pixels
    // apart: 2 s from zoom 1 up to 2, 1 s from 2 up to 4, 4 s from 0.5 up to 1...
    int k = 0;

    while (k < 62 && zoom < 512.0 / std::ldexp (1.0, k))
        ++k;

    s.interval = std::ldexp (1.0, k) / 256.0;
    s.spacing = jmax (1, nearest (s.interval * pixelsPerSecond * zoom));
    s.minorSpacing = s.spacing / 10.0;
    s.firstSeconds = start;

    if (nearest (start * pixelsPerSecond * zoom) % s.spacing != 0)
    {
        s.firstSeconds = std::ceil (start / s.interval) * s.interval;
        s.firstX = nearest ((s.firstSeconds - start) * pixelsPerSecond * zoom);
    }

    return s;
}

String TimeScaleComponent::formatLabel (double seconds)
{
    const int64 ms = (int64) std::floor (seconds * 1000.0 + 0.5);

    return String (ms / 60000) + ":" + String ((ms / 1000) % 60).paddedLeft ('0', 2)
           + "." + String (ms % 1000).paddedLeft ('0', 3);
}

void TimeScaleComponent::paint (Graphics& g)
{
    const auto scale = computeScale (stripZoom, startSeconds);
    const int w = getWidth();
    const float h = (float) getHeight();
    const int f = scale.firstX;
    const double minor = scale.minorSpacing;
    const auto textColour = systemData != nullptr ? systemData->timeScaleTextColour : Colours::whitesmoke;

    g.fillAll (systemData != nullptr ? systemData->timeScaleBgColour : Colours::darkgrey);
    g.setColour (textColour);
    g.setFont (InterfaceTypeface::getFont (16.0f).boldened());

    auto tick = [&] (double x, float top) { g.fillRect (Rectangle<float> ((float) x - 0.5f, top, 1.0f, h - top)); };

    if (minor < f)
        for (int l = 1; f - (l - 1) * minor > 0; ++l)
            tick (f - l * minor, l % 5 == 0 ? 12.0f : 17.0f);

    const int clipRight = g.getClipBounds().getRight();

    for (int i = 0; i * scale.spacing < w; ++i)
    {
        const int x = f + i * scale.spacing;

        if (x + 5 < clipRight)
            g.drawSingleLineText (formatLabel (scale.firstSeconds + i * scale.interval), x + 5, 13);

        tick (x, 5.0f);

        for (int j = 1; j <= 9 && x + j * minor < x + scale.spacing - 0.1; ++j)
            tick (x + j * minor, j == 5 ? 12.0f : 17.0f);
    }

    g.setColour (textColour.withAlpha (0.35f));
    g.drawHorizontalLine (getHeight() - 1, 0.5f, (float) w - 1.0f);
}

void TimeScaleComponent::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    if (onZoom != nullptr)
        onZoom (wheel.deltaY > 0, getX() + e.x);
}

void TimeScaleComponent::mouseUp (const MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || commandManager == nullptr)
        return;

    PopupMenu menu;
    menu.addCommandItem (commandManager, CommandIds::zoomInStrip);
    menu.addCommandItem (commandManager, CommandIds::zoomOutStrip);
    ShortcutText::describeCommandKeys (menu);
    menu.showMenuAsync (PopupMenu::Options());
}
