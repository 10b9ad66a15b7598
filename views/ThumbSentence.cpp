#include "views/ThumbSentence.h"
#include "views/StripGeometry.h"
#include "views/ThumbsContainer.h"
#include "views/SentenceMenu.h"
#include "base/SystemData.h"

using namespace StripGeometry;

ThumbSentence::ThumbSentence (AudioThumbnail& thumbnailToUse, int start, int end)
    : SentenceComponent (thumbnailToUse, start, end),
      dragOrigin (start)
{
    leftEdge = std::make_unique<ComponentEdgeDrager> (this, ResizableEdgeComponent::leftEdge);
    rightEdge = std::make_unique<ComponentEdgeDrager> (this, ResizableEdgeComponent::rightEdge);

    for (auto* edge : { leftEdge.get(), rightEdge.get() })
    {
        edge->addListener (this);
        addChildComponent (edge);
    }
}

ThumbSentence::~ThumbSentence()
{
    // A drag cut short still gives the setting back.
    endEdgeDrag();
}

void ThumbSentence::setSelected (bool shouldBeSelected)
{
    leftEdge->setVisible (shouldBeSelected);
    rightEdge->setVisible (shouldBeSelected);
    SentenceComponent::setSelected (shouldBeSelected);
}

void ThumbSentence::setNeedReview (bool shouldNeedReview)
{
    needReview = shouldNeedReview;
    repaint();
}

//==============================================================================
void ThumbSentence::paint (Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    if (selected && systemData != nullptr)
    {
        g.setGradientFill (ColourGradient (systemData->areaHighlightColour, (float) w * 0.5f, (float) h * 0.5f,
                                           Colour (0xff555555), 0.0f, 0.0f, true));
        g.fillAll();
    }

    if (systemData != nullptr)
        g.setColour (needReview ? systemData->areaReviewThumbColour : systemData->areaThumbColour);

    // Only the columns being painted: a block can be millions of pixels wide
    // when zoomed in on a long sentence.
    const auto area = getLocalBounds().withTrimmedTop (2).withTrimmedBottom (2);
    const auto clip = g.getClipBounds().getIntersection (area);

    if (! clip.isEmpty() && courseSampleRate > 0)
    {
        const double startTime = startSample / courseSampleRate;
        const double secondsPerPixel = ((double) endSample - startSample) / courseSampleRate / w;
        const auto columns = area.withX (clip.getX()).withWidth (clip.getWidth());

        thumbnail.drawChannels (g, columns, startTime + columns.getX() * secondsPerPixel,
                                startTime + columns.getRight() * secondsPerPixel, waveformGain);
    }

    if (systemData != nullptr)
        g.setColour (systemData->dotLineColour);

    // The boundary to the next sentence: a line 2 pixels thick at w - 1.5,
    // dashes of 4 pixels and gaps of 4 from the top (rectangles are much
    // quicker than a stroked path, and a whole course may show 1,000).
    const float x = (float) w - 2.5f;
    const float bottom = (float) h - 1.0f;

    for (float y = 0.5f; y < bottom; y += 8.0f)
        g.fillRect (Rectangle<float> (x, y, 2.0f, jmin (4.0f, bottom - y)));

    paintWordTiming (g, w, h);
}

void ThumbSentence::setWordTiming (const SentenceWords& newWords, bool timingUncertain)
{
    words = newWords;
    uncertain = timingUncertain;
    repaint();
}

void ThumbSentence::paintWordTiming (Graphics& g, int w, int h)
{
    if (uncertain)
    {
        // An orange band with a question mark: the text and the recording
        // may not match here.
        g.setColour (Colour (0xffe8901c));
        g.fillRect (0, 0, w, 5);
        g.fillRect (0, h - 3, w, 3);

        if (w >= 16)
        {
            g.setFont (Font (14.0f, Font::bold));
            g.drawText ("?", 3, 5, 12, 16, Justification::centred, false);
        }
    }

    const double length = (double) endSample - startSample;

    if (words.isEmpty() || length <= 0.0)
        return;

    const auto clip = g.getClipBounds();
    Colour tick = systemData != nullptr ? systemData->dotLineColour : Colours::white;
    g.setColour (tick.withAlpha (0.75f));
    int lastX = -minimumTickSpacing;

    // A tick at the top and the bottom where each word starts; ticks closer
    // than minimumTickSpacing to the last one drawn are left out, so at low
    // zoom there are none at all inside a sentence.
    for (int i = 0; i < words.size(); ++i)
    {
        const int x = (int) std::floor ((double) words.getWord (i).getStart() / length * w);

        if (x - lastX < minimumTickSpacing || x <= 1 || x >= w - 3)
            continue;

        lastX = x;

        if (x < clip.getX() - 1 || x > clip.getRight() + 1)
            continue;

        g.fillRect (x, uncertain ? 5 : 0, 1, 6);
        g.fillRect (x, h - 6 - (uncertain ? 3 : 0), 1, 6);
    }
}

void ThumbSentence::resized()
{
    leftEdge->setBounds (0, 0, handleWidth, getHeight());
    rightEdge->setBounds (getWidth() - handleWidth - 1, 0, handleWidth, getHeight());
}

//==============================================================================
void ThumbSentence::mouseDown (const MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceMouseDown (this); });
}

void ThumbSentence::mouseDrag (const MouseEvent& e)
{
    const int x = jlimit (0, getWidth(), e.x);
    callListeners ([this, x] (SentenceComponent::Listener& l) { l.sentenceDragged (this, x); });
}

void ThumbSentence::mouseUp (const MouseEvent& e)
{
    const int x = jlimit (0, getWidth(), e.x);
    callListeners ([this, x] (SentenceComponent::Listener& l) { l.sentenceClicked (this, x); });

    if (e.mods.isPopupMenu())
        SentenceMenu::show (SentenceMenu::stripSentence);
}

void ThumbSentence::mouseDoubleClick (const MouseEvent& e)
{
    const int x = e.x;
    callListeners ([this, x] (SentenceComponent::Listener& l) { l.sentenceSplitRequested (this, x); });
}

//==============================================================================
void ThumbSentence::edgeDragStarted (ComponentEdgeDrager* edge, const ModifierKeys& mods)
{
    if (systemData != nullptr)
    {
        // Ctrl inverts, for this drag only, whether the neighbour follows.
        savedEffOtherWhenAdjust = systemData->effOtherWhenAdjust;
        edgeDragActive = true;

        if (mods.isCommandDown())
            systemData->effOtherWhenAdjust = ! savedEffOtherWhenAdjust;
    }

    dragOrigin = edge == leftEdge.get() ? startSample : endSample;

    toFront (true);
    callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceToFrontRequested (this); });
}

void ThumbSentence::edgeDragged (ComponentEdgeDrager* edge, int distanceX)
{
    const int m = minimumSentenceSamples();
    const int64 wanted = (int64) dragOrigin + pixelsToSamples (distanceX);
    int p = (int) jlimit ((int64) std::numeric_limits<int>::min(), (int64) std::numeric_limits<int>::max(), wanted);

    if (edge == leftEdge.get())
    {
        bool relayout = false;

        if (p <= 0)
        {
            p = 0;
            setSize (samplesToPixels (endSample), getHeight());
            relayout = true;
        }
        else if (p >= endSample - m || getWidth() <= 30)
        {
            p = endSample - m;
            setSize (samplesToPixels (m), getHeight());
            relayout = true;
        }

        if (p != startSample)
        {
            startSample = p;
            repaint();
        }

        if (relayout)
            if (auto* strip = findParentComponentOfClass<ThumbsContainer>())
                strip->resized();
    }
    else
    {
        // The audio's length in samples, a hair above so that a whole
        // number of samples does not lose one to rounding.
        const int total = (int) (courseSampleRate * thumbnail.getTotalLength() + 1.0e-6);

        if (p >= total)
        {
            p = total;
            setSize (samplesToPixels ((double) total - startSample), getHeight());
        }
        else if (p <= startSample + m || getWidth() <= 30)
        {
            p = startSample + m;
            setSize (samplesToPixels (m), getHeight());
        }

        endSample = p;
        repaint();
    }
}

void ThumbSentence::edgeDragEnded (ComponentEdgeDrager* edge, int distanceX)
{
    Component::SafePointer<ThumbSentence> safeThis (this);

    if (distanceX != 0)
    {
        if (edge == leftEdge.get())
            callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceStartChanged (this); });
        else
            callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceEndChanged (this); });
    }

    // (A listener that deleted the block has had the setting restored.)
    if (safeThis != nullptr)
        endEdgeDrag();
}

void ThumbSentence::endEdgeDrag()
{
    if (edgeDragActive && systemData != nullptr)
        systemData->effOtherWhenAdjust = savedEffOtherWhenAdjust;

    edgeDragActive = false;
}
