#include "views/ThumbsContainer.h"
#include "views/StripGeometry.h"
#include "base/SystemData.h"

using namespace StripGeometry;

ThumbsContainer::ThumbsContainer()
{
    timeScale = std::make_unique<TimeScaleComponent>();
    timeScale->onZoom = [this] (bool zoomIn, int stripX) { zoomStrip (zoomIn, stripX); };
    addAndMakeVisible (timeScale.get());

    playCursor.setAlwaysOnTop (true);
    playCursor.setInterceptsMouseClicks (false, false);
    updateCursorColour();
    addAndMakeVisible (playCursor);
    setCursorX (0);
}

ThumbsContainer::~ThumbsContainer() = default;

//==============================================================================
int ThumbsContainer::getVisibleWidth() const
{
    if (viewport != nullptr)
        return viewport->getMaximumVisibleWidth();

    return getParentComponent() != nullptr ? getParentWidth() : getWidth();
}

int ThumbsContainer::getVisibleHeight() const
{
    if (viewport != nullptr)
        return viewport->getMaximumVisibleHeight();

    return getParentComponent() != nullptr ? getParentHeight() : getHeight();
}

int ThumbsContainer::getViewX() const
{
    return viewport != nullptr ? viewport->getViewPositionX() : 0;
}

//==============================================================================
void ThumbsContainer::resized()
{
    const int visibleWidth = getVisibleWidth();
    const int visibleHeight = getVisibleHeight();
    int x = 0;
    int64 position = 0;
    blockStarts.clearQuick();

    if (sentences != nullptr)
    {
        // Each block from the pixel of its own start to that of the next
        // one: widths are not rounded one by one, so no error adds up.
        for (auto* s : *sentences)
        {
            blockStarts.add (position);
            position += jmax ((int64) 0, (int64) s->getEndSample() - (int64) s->getStartSample() + 1);
            const int right = samplesToX (position);
            s->setBounds (x, rulerHeight, right - x, visibleHeight - rulerHeight);
            x = right;
        }
    }

    // Changing the size calls this again, which then finds nothing to change.
    setSize (jmax (x, visibleWidth), visibleHeight);

    if (getWidth() > 0)
        fitZoom = visibleWidth / (getWidth() / stripZoom);

    placeCursor (secondsToPixels (cursorSeconds));
    updateTimeScale();
}

void ThumbsContainer::parentSizeChanged()
{
    const int stripWidth = getWidth();
    const int visibleWidth = getVisibleWidth();

    if (stripWidth < 2 || getNumSentences() == 0)
        stripZoom = 1.0;
    else if (visibleWidth >= stripWidth || stripZoom <= fitZoom)
        stripZoom *= (double) visibleWidth / stripWidth;

    // (The cursor keeps its time.)
    resized();
    timeScale->repaint();
}

void ThumbsContainer::sentenceInserted (int index)
{
    if (sentences != nullptr)
        if (auto* s = (*sentences)[index])
            addAndMakeVisible (s);

    resized();
    timeScale->repaint();
}

void ThumbsContainer::sentenceRemoved (int, int removedSamples)
{
    const int visibleWidth = getVisibleWidth();
    const int reducedWidth = getWidth() - samplesToPixels (removedSamples);

    // When the rest would no longer fill the view, zoom so that it does.
    if (reducedWidth <= visibleWidth && reducedWidth > 0)
        stripZoom *= (double) visibleWidth / reducedWidth;

    resized();
    timeScale->repaint();
}

//==============================================================================
void ThumbsContainer::zoomStrip (bool zoomIn, int anchorX)
{
    if (getNumSentences() == 0)
        return;

    const double oldZoom = stripZoom;
    const double newZoom = zoomIn ? oldZoom * 1.1 : oldZoom / 1.1;

    stripZoom = newZoom < fitZoom ? fitZoom : jmin (newZoom, maximumZoom);

    // The cursor keeps its time and the anchor its place on the screen.
    placeCursor (secondsToPixels (cursorSeconds));
    const int viewX = nearest (anchorX / pixelsPerSecond / oldZoom * pixelsPerSecond * stripZoom)
                      + getViewX() - anchorX;

    // Laid out first, so that the viewport can go where the anchor asks.
    resized();

    if (viewport != nullptr)
        viewport->setViewPosition (viewX, 0);

    updateTimeScale();
    timeScale->repaint();
}

void ThumbsContainer::setCursorX (int x)
{
    cursorSeconds = pixelsToSeconds (x);
    placeCursor (x);
}

void ThumbsContainer::setCursorTime (double seconds)
{
    cursorSeconds = seconds;
    placeCursor (secondsToPixels (seconds));
}

double ThumbsContainer::getBlockStartSeconds (int index) const
{
    return isPositiveAndBelow (index, blockStarts.size()) ? (double) blockStarts.getUnchecked (index) / courseSampleRate
                                                          : 0.0;
}

void ThumbsContainer::placeCursor (int x)
{
    cursorX = x;
    const float height = jmax (0.0f, (float) getHeight() - 22.0f);
    playCursor.setRectangle (Rectangle<float> ((float) x - 0.5f, 21.5f, 2.0f, height));
}

void ThumbsContainer::updateCursorColour()
{
    playCursor.setFill (systemData != nullptr ? systemData->cursorColour : Colours::white);
    playCursor.setStrokeThickness (0.0f);
}

void ThumbsContainer::updateTimeScale()
{
    const int viewX = getViewX();
    timeScale->setStartSeconds (pixelsToSeconds (viewX));
    timeScale->setBounds (viewX, 0, viewport != nullptr ? viewport->getWidth() : getWidth(), 20);
}

void ThumbsContainer::setMono (bool shouldBeMono)
{
    if (isMono != shouldBeMono)
    {
        isMono = shouldBeMono;
        repaint();
    }
}

//==============================================================================
void ThumbsContainer::paint (Graphics& g)
{
    const auto bg = systemData != nullptr ? systemData->areaBgColour : Colours::black;
    const float h = (float) getHeight();
    const Colour grey (0xff808080);

    ColourGradient gradient (bg, 0.0f, (float) rulerHeight, bg, 0.0f, h, false);

    if (isMono)
    {
        gradient.addColour (0.5, grey);
    }
    else
    {
        // A band behind each channel's waveform.
        const double b = jlimit (0.0, 0.5, 0.25 + 2.0 / jmax (1.0f, h));
        gradient.addColour (b, grey);
        gradient.addColour (0.5, bg);
        gradient.addColour (1.0 - b, grey);
    }

    g.setGradientFill (gradient);
    g.fillAll();
}

void ThumbsContainer::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    if (e.mods.withoutMouseButtons() == ModifierKeys (ModifierKeys::commandModifier))
    {
        if (wheel.deltaY != 0)
            zoomStrip (wheel.deltaY > 0, e.x);

        return;
    }

    // A sideways wheel (deltaX only) scrolls the same way.
    const float delta = wheel.deltaY != 0 ? wheel.deltaY : wheel.deltaX;

    if (viewport != nullptr && delta != 0)
        viewport->getHorizontalScrollBar().moveScrollbarInSteps (delta < 0 ? 2 : -2, sendNotificationSync);

    updateTimeScale();
}
