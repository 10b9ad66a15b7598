/*
 * Finds peaks on the processing thread and shows them as a falling bar on the message thread. The
 * two sides meet only in the atomic `level`: process raises it, timerCallback turns it into a
 * segment count and then lowers it. resized draws a fully lit and a fully unlit image, and paint
 * joins the two at the height of the count.
 */
#include "audio/LevelMeterComponent.h"

LevelMeterComponent::LevelMeterComponent()
{
    setOpaque (true);
}

LevelMeterComponent::~LevelMeterComponent() = default;

void LevelMeterComponent::process (const float* samples, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float a = std::abs (samples[i]);

        if (a > sampleMax)
            sampleMax = a;

        // The count and the maximum carry over between calls, so a window of 2048 samples may span
        // several blocks.
        if (++sampleCount >= samplesToCount)
        {
            // Only raises the level; the message thread's timer lowers it.
            float current = level.load();

            // A failed exchange reloads `current`, so the loop ends either with the new peak
            // stored or with a level at least as high already there.
            while (sampleMax > current && ! level.compare_exchange_weak (current, sampleMax))
            {
            }

            sampleMax = 0.0f;
            sampleCount = 0;
        }
    }
}

int LevelMeterComponent::segmentsForLevel (float linearLevel) noexcept
{
    if (linearLevel <= 0.0f)
        return 0;

    // Full scale is 0 dB and gives 58 segments, which leaves the two red ones for levels above it.
    // A level of 0.5 is about -6.02 dB, so -10 + 58 = 48. From about -35 dB down the result is
    // limited to 0.
    const int segs = roundToInt (20.0 * std::log10 ((double) linearLevel) / decibelsPerSeg)
                     + (totalNumSegs - numRedSeg);
    return jlimit (0, totalNumSegs, segs);
}

void LevelMeterComponent::timerCallback()
{
    prevNumSegs = numSegs;
    // Read before the decay, so that a new peak is shown at its full height once.
    numSegs = segmentsForLevel (level.load());

    // Decay; a raise by the processing thread in between wins.
    float current = level.load();

    while (! level.compare_exchange_weak (current, current * 0.9f))
    {
    }

    if (numSegs != prevNumSegs || needsRepaint)
        repaint();
}

void LevelMeterComponent::paint (Graphics& g)
{
    if (onImage.isNull())
    {
        g.fillAll (Colour (0xff333333));
        return;
    }

    const int h = onImage.getHeight(), w = onImage.getWidth();
    const int lit = jlimit (0, h, roundToInt ((float) numSegs / (float) totalNumSegs * (float) h));

    g.drawImageAt (onImage, 0, 0);

    // The lit image is down already; the unlit one covers the rows above the level. At a height of
    // 200 with 30 segments, the top 100 rows are covered.
    if (h - lit > 0)
        g.drawImage (offImage, 0, 0, w, h - lit, 0, 0, w, h - lit);

    needsRepaint = false;
}

void LevelMeterComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    if (w <= 0 || h <= 0)
    {
        // Null images make paint fill the background only.
        onImage = offImage = {};
        return;
    }

    onImage = Image (Image::RGB, w, h, true);
    offImage = Image (Image::RGB, w, h, true);

    Graphics on (onImage), off (offImage);
    const float d = (float) (h - 1) / (float) totalNumSegs;

    for (int i = 1; i <= totalNumSegs; ++i)
    {
        // Segments count from the bottom up. At a height of 241 each is 4 pixels high, and the
        // first starts at y = 236.
        const float y = (float) (h - 1) - (float) i * d;
        Colour lit, unlit (0xff333333);

        if (i <= numGreenSeg)
            lit = Colour (0xff008000).brighter (0.95f);
        else if (i <= numGreenSeg + numYellowSeg)
            lit = Colour (0xffffa500).brighter (0.95f);
        else
        {
            lit = Colour (0xffff0000).brighter (0.4f);
            unlit = Colour (0xff8b0000).darker (0.3f);
        }

        on.setColour (lit);
        on.fillRect (1.0f, y, (float) (w - 2), d);
        off.setColour (unlit);
        off.fillRect (1.0f, y, (float) (w - 2), d);

        for (auto* graphics : { &on, &off })
        {
            graphics->setColour (Colours::black);
            graphics->drawLine (1.0f, y, (float) (w - 1), y, 1.0f);
        }
    }

    for (auto* graphics : { &on, &off })
    {
        graphics->setColour (Colour (0xff333333));
        graphics->drawRect (0, 0, w, h, 1);
    }

    needsRepaint = true;
}

void LevelMeterComponent::moved()
{
    // Makes the next timer tick repaint even if the segment count is unchanged.
    needsRepaint = true;
}
