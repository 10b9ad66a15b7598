#include <gtest/gtest.h>
#include "views/StripFixture.h"
#include "views/ViewTestSupport.h"
#include "views/ThumbSentence.h"
#include "base/SystemData.h"

namespace
{
    // 2 s, 4 s and 4 s: 140, 280 and 280 pixels at zoom 1; 630 samples a pixel.
    const std::vector<TestSentence> sentences { { "0", "88200" }, { "88200", "264600" }, { "264600", "441000" } };
    constexpr int minimumSamples = 13231; // 1 + trunc (0.3 * 44100)

    struct Drag
    {
        StripFixture& f;
        ComponentEdgeDrager& edge;
        int block;
        RecordingSentenceListener listener;

        Drag (StripFixture& fixture, int blockIndex, bool left)
            : f (fixture),
              edge (left ? thumb (blockIndex).getLeftEdge() : thumb (blockIndex).getRightEdge()),
              block (blockIndex)
        {
            f.model.highlightSentence (block, true);
            thumb (block).addListener (&listener);
        }

        ~Drag() { thumb (block).removeListener (&listener); }

        ThumbSentence& thumb (int i) { return *dynamic_cast<ThumbSentence*> (&f.block (i)); }

        // Handle positions: the distance from the press is what counts.
        void start (ModifierKeys mods = leftButton) { edge.mouseDown (makeMouseEvent (edge, { 5, 10 }, { 5, 10 }, mods)); }
        void moveTo (int dx, ModifierKeys mods = leftButton) { edge.mouseDrag (event (dx, mods)); }
        void release (int dx, ModifierKeys mods = leftButton) { edge.mouseUp (event (dx, mods)); }

        MouseEvent event (int dx, ModifierKeys mods) { return makeMouseEvent (edge, { 5.0f + (float) dx, 10 }, { 5, 10 }, mods); }
    };
}

TEST (EdgeDrag, EdgesStopAtTheStartTheEndAndTheShortestSentence)
{
    struct Case
    {
        const char* what;
        int block;
        bool left;
        int dx;
        int expectedStart, expectedEnd;
    };

    const Case cases[] = {
        { "left edge moved 20 px right",     1, true,   20, 88200 + 20 * 630, 264600 },
        { "left edge moved 30 px left",      1, true,  -30, 88200 - 30 * 630, 264600 },
        { "left edge past the course start", 0, true, -200, 0, 88200 },
        { "left edge past the end",          1, true,  300, 264600 - minimumSamples, 264600 },
        { "right edge moved 30 px left",     1, false, -30, 88200, 264600 - 30 * 630 },
        { "right edge past the audio's end", 2, false, 400, 264600, 441000 },
        { "right edge past the start",       1, false, -300, 88200, 88200 + minimumSamples },
    };

    for (auto& c : cases)
    {
        StripFixture f (sentences);
        ASSERT_TRUE (f.loaded);
        Drag drag (f, c.block, c.left);

        drag.start();
        drag.moveTo (c.dx / 2);
        drag.moveTo (c.dx);
        drag.release (c.dx);

        auto& block = drag.thumb (c.block);
        EXPECT_EQ (block.getStartSample(), c.expectedStart) << c.what;
        EXPECT_EQ (block.getEndSample(), c.expectedEnd) << c.what;

        // The press brings the block to the front; the release reports the
        // moved edge once (the model applies it).
        const std::vector<String> reported { "front", c.left ? "start " + String (c.expectedStart)
                                                             : "end " + String (c.expectedEnd) };
        EXPECT_EQ (drag.listener.calls, reported) << c.what;
    }
}

TEST (EdgeDrag, ClampedBlocksTakeTheWidthOfWhatRemains)
{
    StripFixture f (sentences);
    ASSERT_TRUE (f.loaded);

    {
        Drag drag (f, 1, true);
        drag.start();
        drag.moveTo (300);
        // The strip was laid out again with the block's new start.
        EXPECT_EQ (f.block (1).getWidth(), (int) (minimumSamples / 44100.0 * 70));
        EXPECT_EQ (f.block (2).getX(), 140 + f.block (1).getWidth());
        drag.release (300);
    }

    StripFixture g (sentences);
    Drag drag (g, 1, false);
    drag.start();
    drag.moveTo (400);
    EXPECT_EQ (g.block (1).getWidth(), (int) ((441000 - 88200) / 44100.0 * 70));
    drag.release (400);
}

TEST (EdgeDrag, ANarrowBlockKeepsOnlyTheShortestSentence)
{
    StripFixture f (sentences, 200);
    ASSERT_TRUE (f.loaded);

    // At zoom 0.1 the 4 s block is 28 pixels wide: any move of its left
    // edge leaves the shortest sentence.
    stripZoom = 0.1;
    f.strip.resized();
    ASSERT_EQ (f.block (1).getWidth(), 28);

    Drag drag (f, 1, true);
    drag.start();
    drag.moveTo (-1);
    drag.release (-1);
    EXPECT_EQ (f.block (1).getStartSample(), 264600 - minimumSamples);
}

TEST (EdgeDrag, AReleaseWithoutMovementReportsNothing)
{
    StripFixture f (sentences);
    ASSERT_TRUE (f.loaded);
    systemData->effOtherWhenAdjust = true;

    for (bool left : { true, false })
    {
        Drag drag (f, 1, left);
        drag.start (ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::commandModifier));
        drag.release (0);

        EXPECT_EQ (drag.listener.calls, std::vector<String> { "front" });
        EXPECT_EQ (f.block (1).getStartSample(), 88200);
        EXPECT_EQ (f.block (1).getEndSample(), 264600);
        EXPECT_TRUE (systemData->effOtherWhenAdjust);
    }
}

TEST (EdgeDrag, CtrlInvertsEffOtherWhenAdjustForTheDragOnly)
{
    StripFixture f (sentences);
    ASSERT_TRUE (f.loaded);

    for (bool setting : { true, false })
    {
        systemData->effOtherWhenAdjust = setting;
        Drag drag (f, 1, false);

        // What the model sees when the moved edge is reported.
        struct Probe : public RecordingSentenceListener
        {
            void sentenceEndChanged (SentenceComponent*) override { seen = systemData->effOtherWhenAdjust; }
            bool seen = false;
        } probe;
        drag.thumb (1).addListener (&probe);

        const ModifierKeys ctrl (ModifierKeys::leftButtonModifier | ModifierKeys::commandModifier);
        drag.start (ctrl);
        EXPECT_EQ (systemData->effOtherWhenAdjust, ! setting);
        drag.moveTo (-10, ctrl);
        drag.release (-10, ctrl);

        EXPECT_EQ (probe.seen, ! setting);
        EXPECT_EQ (systemData->effOtherWhenAdjust, setting);

        // Without Ctrl the setting is what it says.
        drag.start();
        drag.moveTo (-10);
        drag.release (-10);
        EXPECT_EQ (probe.seen, setting);

        drag.thumb (1).removeListener (&probe);
    }
}
