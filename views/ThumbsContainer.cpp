#include "views/ThumbsContainer.h"
#include "views/StripGeometry.h"
#include "base/SystemData.h"

#include <algorithm>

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
    const int numBlocks = getNumSentences();
    int x = 0;
    int64 position = 0;
    blockStarts.clearQuick();
    blockStarts.ensureStorageAllocated (numBlocks);
    blockX.clear();
    blockX.reserve ((size_t) numBlocks + 1);

    // Each block from the pixel of its own start to that of the next one:
    // widths are not rounded one by one, so no error adds up. (A block being
    // dragged holds its newest bounds; the others come from the document.)
    for (int i = 0; i < numBlocks; ++i)
    {
        const auto sentence = sentences->describe (i);
        blockStarts.add (position);
        blockX.push_back (x);
        position += jmax ((int64) 0, (int64) sentence.endSample - (int64) sentence.startSample + 1);
        x = samplesToX (position);
    }

    blockX.push_back (x);

    if (sentences != nullptr)
        sentences->forEachMade ([this] (int index, SentenceComponent* s) { placeBlock (index, *s); });

    tiles.clear();

    // Changing the size calls this again, which then finds nothing to change.
    setSize (jmax (x, visibleWidth), visibleHeight);

    if (getWidth() > 0)
        fitZoom = visibleWidth / (getWidth() / stripZoom);

    placeCursor (secondsToPixels (cursorSeconds));
    updateTimeScale();
    updateShownBlocks();
}

void ThumbsContainer::moved()
{
    updateShownBlocks();
}

int ThumbsContainer::getBlockX (int index) const noexcept
{
    return isPositiveAndBelow (index, (int) blockX.size()) ? blockX[(size_t) index] : 0;
}

int ThumbsContainer::getBlockAt (int x) const noexcept
{
    if (blockX.size() < 2 || x < 0 || x >= blockX.back())
        return -1;

    // The last block starting at or before x (blocks of no width start
    // where the next one does).
    const auto after = std::upper_bound (blockX.begin(), blockX.end() - 1, x);
    return (int) (after - blockX.begin()) - 1;
}

void ThumbsContainer::placeBlock (int index, SentenceComponent& s)
{
    if (isPositiveAndBelow (index, (int) blockX.size() - 1))
        s.setBounds (blockX[(size_t) index], rulerHeight, blockX[(size_t) index + 1] - blockX[(size_t) index],
                     getVisibleHeight() - rulerHeight);
}

void ThumbsContainer::sentenceMade (int index, SentenceComponent* s)
{
    placeBlock (index, *s);
    updateShownBlocks();
}

void ThumbsContainer::sentenceChanged (int index)
{
    // Its look is in the tile that holds it.
    if (isPositiveAndBelow (index, (int) blockX.size() - 1))
    {
        forgetTiles (blockX[(size_t) index], blockX[(size_t) index + 1]);
        repaint (blockX[(size_t) index], 0, jmax (1, blockX[(size_t) index + 1] - blockX[(size_t) index]), getHeight());
    }

    updateShownBlocks();
}

void ThumbsContainer::updateShownBlocks()
{
    if (sentences == nullptr || updatingShown || blockX.size() != (size_t) sentences->size() + 1)
        return;

    const ScopedValueSetter<bool> updating (updatingShown, true);

    // Half a view on either side is ready before it scrolls in.
    const int viewX = viewport != nullptr ? -getX() : 0;
    const int viewWidth = getVisibleWidth();
    const int from = jmax (0, viewX - viewWidth / 2);
    const int to = jmin (getBlocksWidth(), viewX + viewWidth + viewWidth / 2);
    const int first = from < to ? getBlockAt (from) : 0;
    const int last = from < to ? getBlockAt (to - 1) : -1;

    std::vector<SentenceComponent*> wanted;

    for (int i = first; i <= last && i < sentences->size(); ++i)
    {
        const int width = blockX[(size_t) i + 1] - blockX[(size_t) i];

        if (width >= narrowWidth || (width > 0 && sentences->describe (i).selected))
            wanted.push_back ((*sentences)[i]);
    }

    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* s = dynamic_cast<SentenceComponent*> (getChildComponent (i));

        // (Not while it is pressed or dragged, nor the highlighted one.)
        if (s != nullptr && std::find (wanted.begin(), wanted.end(), s) == wanted.end() && s != pressed.getComponent()
            && ! s->isMouseButtonDown (true) && ! s->isSelected())
            removeChildComponent (i);
    }

    for (auto* s : wanted)
        if (s != nullptr && s->getParentComponent() != this)
            addAndMakeVisible (s);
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

void ThumbsContainer::sentenceInserted (int)
{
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

    // The narrow blocks, from the tiles.
    const auto key = getTileKey();

    if (key != tileKey)
    {
        tiles.clear();
        tileKey = key;
    }

    const auto clip = g.getClipBounds().getIntersection ({ 0, 0, getBlocksWidth(), getHeight() });

    if (clip.isEmpty())
        return;

    for (int tile = clip.getX() / tileWidth; tile <= (clip.getRight() - 1) / tileWidth; ++tile)
    {
        auto found = tiles.find (tile);

        if (found == tiles.end())
        {
            // A few views' worth of tiles: those farthest from this one go.
            while (tiles.size() >= 12)
            {
                auto farthest = tiles.begin();

                for (auto t = tiles.begin(); t != tiles.end(); ++t)
                    if (std::abs (t->first - tile) > std::abs (farthest->first - tile))
                        farthest = t;

                tiles.erase (farthest);
            }

            found = tiles.emplace (tile, drawTile (tile)).first;
        }

        if (found->second.isValid())
            g.drawImageAt (found->second, tile * tileWidth, 0);
    }
}

int64 ThumbsContainer::getTileKey() const
{
    // What the tiles' pixels depend on besides the layout.
    int64 key = (int64) getHeight() * 1000003 + (isMono ? 1 : 0);
    auto mix = [&key] (int64 v) { key = key * 31 + v; };
    mix ((int64) std::llround (stripZoom * 1.0e9));
    mix ((int64) std::llround (waveformGain * 1.0e6));

    if (systemData != nullptr)
        for (auto c : { systemData->areaThumbColour, systemData->areaReviewThumbColour, systemData->dotLineColour })
            mix ((int64) c.getARGB());

    return key;
}

void ThumbsContainer::forgetTiles (int fromX, int toX)
{
    for (int tile = fromX / tileWidth; tile <= jmax (fromX, toX - 1) / tileWidth; ++tile)
        tiles.erase (tile);
}

Image ThumbsContainer::drawTile (int tile)
{
    const int left = tile * tileWidth;
    const int right = jmin (left + tileWidth, getBlocksWidth());
    auto* thumbnail = sentences != nullptr ? sentences->getThumbnail() : nullptr;

    if (thumbnail == nullptr || right <= left || courseSampleRate <= 0 || getHeight() <= rulerHeight)
        return {};

    const int first = getBlockAt (left);
    const int last = getBlockAt (right - 1);
    Image image;
    std::unique_ptr<Graphics> g;
    RectangleList<float> dashes;
    const float blockHeight = (float) (getHeight() - rulerHeight);
    const float bottom = blockHeight - 1.0f;

    for (int i = jmax (0, first); i <= last; ++i)
    {
        const int x = blockX[(size_t) i];
        const int w = blockX[(size_t) i + 1] - x;

        if (w <= 0 || w >= narrowWidth)
            continue;

        if (g == nullptr)
        {
            image = Image (Image::ARGB, tileWidth, getHeight(), true);
            g = std::make_unique<Graphics> (image);
            g->setOrigin (-left, 0);
        }

        // As the block's component draws itself: its waveform 2 pixels in
        // from the top and bottom, and its dashed boundary line on the right.
        const auto sentence = sentences->describe (i);

        if (systemData != nullptr)
            g->setColour (sentence.needReview ? systemData->areaReviewThumbColour : systemData->areaThumbColour);

        thumbnail->drawChannels (*g, { x, rulerHeight + 2, w, getHeight() - rulerHeight - 4 },
                                 sentence.startSample / courseSampleRate, sentence.endSample / courseSampleRate,
                                 waveformGain);

        const Rectangle<float> block ((float) x, (float) rulerHeight, (float) w, blockHeight);

        for (float y = 0.5f; y < bottom; y += 8.0f)
            dashes.addWithoutMerging (Rectangle<float> ((float) (x + w) - 2.5f, (float) rulerHeight + y, 2.0f,
                                                        jmin (4.0f, bottom - y))
                                          .getIntersection (block));
    }

    if (g != nullptr)
    {
        g->setColour (systemData != nullptr ? systemData->dotLineColour : Colours::white);
        g->fillRectList (dashes);
    }

    return image;
}

//==============================================================================
SentenceComponent* ThumbsContainer::blockForMouse (const MouseEvent& e)
{
    if (sentences == nullptr || e.y < rulerHeight)
        return nullptr;

    auto* s = (*sentences)[getBlockAt (e.x)];

    if (s != nullptr && s->getParentComponent() != this)
        addAndMakeVisible (s);

    return s;
}

// A press between the shown blocks is on a narrow block the strip draws
// itself: its component takes it, and what follows of the gesture.
void ThumbsContainer::mouseDown (const MouseEvent& e)
{
    pressed = blockForMouse (e);

    if (auto* s = pressed.getComponent())
        s->mouseDown (e.getEventRelativeTo (s));
}

void ThumbsContainer::mouseDrag (const MouseEvent& e)
{
    if (auto* s = pressed.getComponent())
        s->mouseDrag (e.getEventRelativeTo (s));
}

void ThumbsContainer::mouseUp (const MouseEvent& e)
{
    Component::SafePointer<SentenceComponent> s (pressed);
    pressed = nullptr;

    if (s != nullptr)
        s->mouseUp (e.getEventRelativeTo (s));
    else
        SentencesContainer::mouseUp (e);
}

void ThumbsContainer::mouseDoubleClick (const MouseEvent& e)
{
    if (auto* s = blockForMouse (e))
        s->mouseDoubleClick (e.getEventRelativeTo (s));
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
