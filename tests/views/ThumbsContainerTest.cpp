#include <gtest/gtest.h>
#include "views/StripFixture.h"
#include "views/ViewTestSupport.h"
#include "views/StripGeometry.h"
#include "base/SystemData.h"

namespace
{
    // 1 s, 2 s and 7 s: 70, 140 and 490 pixels at zoom 1.
    const std::vector<TestSentence> threeSentences { { "0", "44100" }, { "44100", "132300" }, { "132300", "441000" } };
}

TEST (ThumbsContainer, LaysTheBlocksOutEndToEndBelowTheRuler)
{
    StripFixture f (threeSentences);
    ASSERT_TRUE (f.loaded);

    // 95 pixels of view less the 15-pixel scroll bar.
    EXPECT_EQ (f.viewport.getMaximumVisibleHeight(), 80);

    const Rectangle<int> expected[] = { { 0, 21, 70, 59 }, { 70, 21, 140, 59 }, { 210, 21, 490, 59 } };

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (f.block (i).getBounds(), expected[i]) << i;

    EXPECT_EQ (f.strip.getWidth(), 700);
    EXPECT_EQ (f.strip.getHeight(), 80);
    EXPECT_DOUBLE_EQ (f.strip.getFitZoom(), 600.0 / 700.0);

    // Widths are truncated at every zoom.
    stripZoom = 1.5;
    f.strip.resized();
    EXPECT_EQ (f.block (2).getBounds(), Rectangle<int> (315, 21, 735, 59));
    EXPECT_EQ (f.strip.getWidth(), 105 + 210 + 735);
    EXPECT_DOUBLE_EQ (f.strip.getFitZoom(), 600.0 / (1050 / 1.5));

    // A narrower course than the view: the strip is as wide as the view.
    stripZoom = 0.5;
    f.strip.resized();
    EXPECT_EQ (f.totalBlockWidth(), 350);
    EXPECT_EQ (f.strip.getWidth(), 600);
    EXPECT_DOUBLE_EQ (f.strip.getFitZoom(), 0.5);

    // The ruler covers the visible part of the strip, above the blocks.
    EXPECT_EQ (f.strip.getTimeScale().getBounds(), Rectangle<int> (0, 0, 600, 20));
}

TEST (ThumbsContainer, ZoomStopsAtFitZoomAndAt511_99)
{
    StripFixture f (threeSentences);
    ASSERT_TRUE (f.loaded);

    for (int i = 0; i < 60; ++i)
        f.strip.zoomStrip (false, 0);

    // Zoomed out as far as it goes, the blocks just fill the view.
    EXPECT_DOUBLE_EQ (stripZoom, f.strip.getFitZoom());
    EXPECT_LE (f.totalBlockWidth(), 600);
    EXPECT_GE (f.totalBlockWidth(), 600 - 3);
    EXPECT_NEAR (stripZoom, 600.0 / 700.0, 0.01);

    for (int i = 0; i < 200; ++i)
        f.strip.zoomStrip (true, 0);

    EXPECT_DOUBLE_EQ (stripZoom, 511.99);
    EXPECT_NEAR (f.block (0).getWidth(), 70 * 511.99, 1.0);
}

TEST (ThumbsContainer, ZoomKeepsTheAnchorAndTheCursorTime)
{
    StripFixture f (threeSentences);
    ASSERT_TRUE (f.loaded);

    f.viewport.setViewPosition (60, 0);
    f.strip.setCursorX (210);

    // The strip pixel 400 (340 on the screen) stays at 340 on the screen.
    f.strip.zoomStrip (true, 400);
    EXPECT_DOUBLE_EQ (stripZoom, 1.1);
    EXPECT_EQ (f.viewport.getViewPositionX(), 440 + 60 - 400);
    EXPECT_EQ (f.strip.getCursorX(), 231); // 3 s
    EXPECT_EQ (f.strip.getTimeScale().getX(), f.viewport.getViewPositionX());
    EXPECT_DOUBLE_EQ (f.strip.getTimeScale().getStartSeconds(), 100 / 70.0 / 1.1);

    f.strip.zoomStrip (false, 400);
    EXPECT_DOUBLE_EQ (stripZoom, 1.0);
    EXPECT_EQ (f.viewport.getViewPositionX(), 364 + 100 - 400);
    EXPECT_EQ (f.strip.getCursorX(), 210);

    // The play cursor stands from below the ruler to the bottom.
    const auto cursor = f.strip.getPlayCursor().getDrawableBounds();
    EXPECT_FLOAT_EQ (cursor.getX(), 209.5f);
    EXPECT_FLOAT_EQ (cursor.getY(), 21.5f);
    EXPECT_FLOAT_EQ (cursor.getWidth(), 2.0f);
    EXPECT_FLOAT_EQ (cursor.getHeight(), 80.0f - 22.0f);
}

TEST (ThumbsContainer, CtrlWheelZoomsAtTheMouseAndThePlainWheelScrolls)
{
    StripFixture f (threeSentences);
    ASSERT_TRUE (f.loaded);

    MouseWheelDetails down {};
    down.deltaY = -0.25f;
    MouseWheelDetails up {};
    up.deltaY = 0.25f;

    // A plain wheel down scrolls right, up scrolls back.
    f.strip.mouseWheelMove (makeMouseEvent (f.strip, { 100, 40 }, { 100, 40 }, {}), down);
    const int scrolled = f.viewport.getViewPositionX();
    EXPECT_GT (scrolled, 0);
    EXPECT_DOUBLE_EQ (f.strip.getTimeScale().getStartSeconds(), scrolled / 70.0);
    f.strip.mouseWheelMove (makeMouseEvent (f.strip, { 100, 40 }, { 100, 40 }, {}), up);
    EXPECT_EQ (f.viewport.getViewPositionX(), 0);

    // Ctrl + wheel up zooms in; with Shift as well it only scrolls.
    f.strip.mouseWheelMove (makeMouseEvent (f.strip, { 100, 40 }, { 100, 40 }, ModifierKeys (ModifierKeys::commandModifier)), up);
    EXPECT_DOUBLE_EQ (stripZoom, 1.1);
    f.strip.mouseWheelMove (makeMouseEvent (f.strip, { 100, 40 }, { 100, 40 },
                                            ModifierKeys (ModifierKeys::commandModifier | ModifierKeys::shiftModifier)), up);
    EXPECT_DOUBLE_EQ (stripZoom, 1.1);

    // The ruler's wheel zooms without Ctrl.
    auto& ruler = f.strip.getTimeScale();
    ruler.mouseWheelMove (makeMouseEvent (ruler, { 10, 10 }, { 10, 10 }, {}), down);
    EXPECT_DOUBLE_EQ (stripZoom, 1.0);
}

TEST (ThumbsContainer, EmptyCourseAndRemovals)
{
    {
        StripFixture f ({});
        ASSERT_TRUE (f.loaded);
        EXPECT_EQ (f.strip.getWidth(), 600);

        stripZoom = 3.0;
        f.strip.zoomStrip (true, 0);
        EXPECT_DOUBLE_EQ (stripZoom, 3.0);

        // A resized view with no blocks goes back to zoom 1.
        f.viewport.setSize (500, 95);
        EXPECT_DOUBLE_EQ (stripZoom, 1.0);
        EXPECT_EQ (f.strip.getWidth(), 500);
    }

    StripFixture f (threeSentences);
    ASSERT_TRUE (f.loaded);

    // Removing the 7 s sentence would leave 210 of 700 pixels: the rest is
    // zoomed so that it fills the view.
    auto& thumbs = f.model.getThumbSentences();
    thumbs.remove (2);
    f.strip.sentenceRemoved (2, 308700);
    EXPECT_DOUBLE_EQ (stripZoom, 600.0 / 210.0);
    EXPECT_NEAR (f.totalBlockWidth(), 600, 2);

    // A view made wider while the strip is at its fit zoom keeps it filled.
    f.viewport.setSize (900, 95);
    EXPECT_NEAR (f.totalBlockWidth(), 900, 2);
    EXPECT_EQ (f.strip.getWidth(), 900);
}

TEST (TimeScale, MajorTicksStay140To280PixelsApart)
{
    auto s = TimeScaleComponent::computeScale (1.0, 0.0);
    EXPECT_DOUBLE_EQ (s.interval, 2.0);
    EXPECT_EQ (s.spacing, 140);
    EXPECT_DOUBLE_EQ (s.minorSpacing, 14.0);
    EXPECT_EQ (s.firstX, 0);
    EXPECT_DOUBLE_EQ (s.firstSeconds, 0.0);

    // A view starting at 1 s: the first label is 2 s, 70 pixels in.
    s = TimeScaleComponent::computeScale (1.0, 1.0);
    EXPECT_DOUBLE_EQ (s.firstSeconds, 2.0);
    EXPECT_EQ (s.firstX, 70);

    struct Case { double zoom, interval; };
    const Case cases[] = { { 1.999, 2.0 }, { 2.0, 1.0 }, { 3.5, 1.0 }, { 0.5, 4.0 }, { 0.99, 4.0 },
                           { 511.99, 1.0 / 128 }, { 0.0032, 1024.0 } };

    for (auto& c : cases)
        EXPECT_DOUBLE_EQ (TimeScaleComponent::computeScale (c.zoom, 0.0).interval, c.interval) << c.zoom;

    for (double z = 0.0031; z < 1024.0; z *= 1.07)
    {
        const int spacing = TimeScaleComponent::computeScale (z, 0.0).spacing;
        EXPECT_GE (spacing, 140) << z;
        EXPECT_LE (spacing, 280) << z;
    }

    EXPECT_EQ (TimeScaleComponent::formatLabel (65.25), "1:05.250");
    EXPECT_EQ (TimeScaleComponent::formatLabel (0.0), "0:00.000");
    EXPECT_EQ (TimeScaleComponent::formatLabel (600.0), "10:00.000");
}

TEST (TimeScale, PaintsLabelsEveryTwoSecondsAtZoom1)
{
    ScopedServices services;
    stripZoom = 1.0;
    TimeScaleComponent ruler;
    ruler.setBounds (0, 0, 600, 20);

    Image image (Image::RGB, 600, 20, true);
    {
        Graphics g (image);
        ruler.paintEntireComponent (g, false);
    }

    const auto bg = systemData->timeScaleBgColour;
    auto inked = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > bg.getBrightness() + 0.2f; };
    auto inkedColumn = [&] (int x, int fromY) { for (int y = fromY; y < 19; ++y) if (! inked (x, y)) return false; return true; };

    // Major ticks from y 5 at 0, 140, 280, 420, 560 (drawn across x - 1 and x).
    for (int x : { 140, 280, 420, 560 })
    {
        EXPECT_TRUE (inkedColumn (x, 5)) << x;
        EXPECT_FALSE (inked (x - 7, 6)) << x; // nothing just left of the tick
    }

    // Minor ticks every 14 pixels: the fifth from y 12, the others from y 17.
    EXPECT_TRUE (inkedColumn (154, 17));
    EXPECT_FALSE (inked (154, 14));
    EXPECT_TRUE (inkedColumn (210, 12));
    EXPECT_FALSE (inked (147, 18));

    // Each label starts 5 pixels right of its tick, above y 13.
    for (int x : { 0, 140, 280 })
    {
        int ink = 0;

        for (int px = x + 5; px < x + 60; ++px)
            for (int y = 1; y < 13; ++y)
                ink += inked (px, y) ? 1 : 0;

        EXPECT_GT (ink, 20) << x;
    }
}

namespace
{
    String describeZoom (double zoom) { return zoom < 0 ? String ("fit") : String (zoom); }
}

// Every block lies at the pixel of its own start time, whatever the course's
// length and the zoom: the last sentence of a long course is neither early
// on the strip nor in the time a click on its left edge shows.
TEST (ThumbsContainer, BlocksStayAtTheirOwnStartTimeOnLongCourses)
{
    struct Course { double seconds; int sentences; };
    const Course courses[] = { { 10, 3 }, { 60, 15 }, { 600, 150 }, { 3600, 900 }, { 10800, 2700 } };
    const double zooms[] = { -1.0 /* the whole course in view */, 0.5, 1.0, 1.14, 7.3, 511.99 };

    for (auto& c : courses)
    {
        std::vector<int64> starts;
        StripFixture f (cutCourse (c.seconds, c.sentences, starts), 1000);
        ASSERT_TRUE (f.loaded);
        const int last = c.sentences - 1;
        const double lastStart = (double) starts.back() / 44100.0;

        for (double zoom : zooms)
        {
            SCOPED_TRACE (String (c.seconds) + " s, zoom " + describeZoom (zoom));

            if (zoom < 0)
            {
                for (int i = 0; i < 200 && stripZoom > f.strip.getFitZoom(); ++i)
                    f.strip.zoomStrip (false, 0);

                EXPECT_LE (f.strip.getWidth(), 1000);
            }
            else
            {
                stripZoom = zoom;
                f.strip.resized();
            }

            const double pixel = 1.0 / (70.0 * stripZoom); // seconds per pixel
            const int expectedX = StripGeometry::nearest (lastStart / pixel);
            const int x = f.block (last).getX();

            // The time shown for a click at the block's left edge.
            f.controller.times.clear();
            f.model.sentenceClicked (&f.block (last), 0);
            ASSERT_FALSE (f.controller.times.empty());
            const double shown = f.controller.times.back();

            std::cout << "drift " << c.seconds << " s / " << c.sentences << " sentences, zoom "
                      << describeZoom (zoom) << " (" << stripZoom << "): block " << (expectedX - x) << " px, "
                      << (lastStart - x * pixel) << " s; click shows " << (lastStart - shown) << " s early"
                      << std::endl;

            EXPECT_LE (std::abs (x - expectedX), 1);
            EXPECT_LE (std::abs (shown - lastStart), pixel);

            // The blocks meet without gaps and the strip ends at the course's end.
            EXPECT_EQ (f.block (last).getRight(), StripGeometry::nearest (c.seconds / pixel));
            EXPECT_EQ (f.block (last - 1).getRight(), x);
        }
    }
}
