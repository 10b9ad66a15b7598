/*
 * Feeds made-up mouse events and editor switches to a strip block and a sentence card, and
 * compares what comes out. Results leave by two routes: listener calls, compared directly, and
 * application commands, for which the tests run the message loop first. The card tests build the
 * fixture before the command target, so the target is destroyed first.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "views/ViewTestSupport.h"
#include "views/ThumbSentence.h"
#include "views/LearnSentence.h"
#include "base/CommandIds.h"
#include "base/Globals.h"

namespace
{
    // Takes the commands the sentence components invoke and records them.
    struct RecordingCommandTarget : public ApplicationCommandTarget
    {
        RecordingCommandTarget()
        {
            // Calls back into getAllCommands and getCommandInfo below, so the manager knows the
            // three ids before a component invokes one.
            commandManager->registerAllCommandsForTarget (this);
            commandManager->setFirstCommandTarget (this);
        }

        // The manager keeps a bare pointer, which would dangle once this target is destroyed.
        ~RecordingCommandTarget() override { commandManager->setFirstCommandTarget (nullptr); }

        ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (Array<CommandID>& c) override
        {
            c.addArray ({ CommandIds::dictateOn, CommandIds::dictateOff, CommandIds::joinExitReview });
        }
        void getCommandInfo (CommandID, ApplicationCommandInfo& info) override { info.setInfo ("c", "c", "c", 0); }
        bool perform (const InvocationInfo& info) override { invoked.add (info.commandID); return true; }

        // Passes as soon as at least count commands have come in, so only a comparison of the
        // whole list shows an extra one.
        bool waitFor (int count) { return runMessageLoopUntil ([&] { return invoked.size() >= count; }); }

        Array<CommandID> invoked;
    };

    struct CardFixture
    {
        CardFixture()
        {
            card.setBounds (0, 0, 590, 100);
            card.addListener (&listener);
            host.setSize (600, 110);
            host.addAndMakeVisible (card);
            // The host needs both a window and visibility to count as showing, and an editor can
            // take the keyboard focus only while showing.
            host.addToDesktop (ComponentPeer::windowIsTemporary);
            host.setVisible (true);
        }

        // Runs before the members are destroyed, so an open menu is dismissed while the card still
        // exists.
        ~CardFixture() { PopupMenu::dismissAllActiveMenus(); }

        // Members are built from the top down and destroyed in reverse: the thumbnail needs the
        // cache, the card needs the thumbnail, and the host lets go of its child while the card
        // still exists.
        ScopedServices services;
        ScriptedResponder menus; // the sentence menu is shown without waiting for a click
        AudioThumbnailCache cache { 1 };
        AudioThumbnail thumbnail { 64, *formatManager, cache };
        LearnSentence card { thumbnail, 0, 44100 };
        RecordingSentenceListener listener;
        Component host;
    };
}

TEST (SentenceGestures, StripBlockReportsClampedPositions)
{
    ScopedServices services;
    ScriptedResponder menus;
    AudioThumbnailCache cache (1);
    AudioThumbnail thumbnail (64, *formatManager, cache);
    ThumbSentence block (thumbnail, 0, 44100);
    // Reported positions count from the block's own left edge, not from x 100, and clicks and
    // drags are held within 0 to its width of 70.
    block.setBounds (100, 21, 70, 59);
    RecordingSentenceListener listener;
    block.addListener (&listener);

    block.mouseDown (makeMouseEvent (block, { 30, 10 }, { 30, 10 }));
    block.mouseDrag (makeMouseEvent (block, { -20, 10 }, { 30, 10 }));
    block.mouseDrag (makeMouseEvent (block, { 95, 10 }, { 30, 10 }));
    block.mouseUp (makeMouseEvent (block, { 95, 10 }, { 30, 10 }));
    block.mouseUp (makeMouseEvent (block, { 40, 10 }, { 40, 10 }));
    block.mouseDoubleClick (makeMouseEvent (block, { -5, 10 }, { -5, 10 }, leftButton, 2));

    // A right press is no press of the sentence; its release still clicks.
    block.mouseDown (makeMouseEvent (block, { 12, 10 }, { 12, 10 }, rightButton));
    block.mouseUp (makeMouseEvent (block, { 12, 10 }, { 12, 10 }, rightButton));
    ASSERT_EQ (menus.requests.size(), 1u);
    EXPECT_EQ (menus.last().kind, Dialogs::Kind::menu);

    // The drag to -20 is reported as 0 and the one to 95 as 70, but the double-click's -5 goes out
    // unclamped. The release at 40 has no press of its own and still clicks.
    EXPECT_EQ (listener.calls, (std::vector<String> { "down", "dragged 0", "dragged 70", "clicked 70", "clicked 40",
                                                      "split -5", "clicked 12" }));

    // Only the highlighted block shows its edge handles.
    EXPECT_FALSE (block.getLeftEdge().isVisible());
    block.setSelected (true);
    EXPECT_TRUE (block.getLeftEdge().isVisible() && block.getRightEdge().isVisible());
    EXPECT_EQ (block.getLeftEdge().getBounds(), Rectangle<int> (0, 0, 10, 59));
    // Starts at 59 and is 10 wide, so it ends at 69, one pixel short of the block's right edge.
    EXPECT_EQ (block.getRightEdge().getBounds(), Rectangle<int> (70 - 11, 0, 10, 59));
    block.setSelected (false);
    EXPECT_FALSE (block.getRightEdge().isVisible());
}

TEST (SentenceGestures, CardAndItsTextsReportPressesAndClicks)
{
    CardFixture f;
    RecordingCommandTarget commands;
    auto& label = f.card.getForeignLabel();

    // A press on a text reaches the card; its release clicks the card.
    label.mouseDown (makeMouseEvent (label, { 10, 10 }, { 10, 10 }));
    label.mouseUp (makeMouseEvent (label, { 10, 10 }, { 10, 10 }));

    // The right button: no press, a click, and the sentence menu.
    f.card.mouseDown (makeMouseEvent (f.card, { 5, 5 }, { 5, 5 }, rightButton));
    f.card.mouseUp (makeMouseEvent (f.card, { 5, 5 }, { 5, 5 }, rightButton));
    // A click on the card carries -1 where a strip block gives a pixel.
    EXPECT_EQ (f.listener.calls, (std::vector<String> { "down", "clicked -1", "clicked -1" }));

    // A double-click on the card itself marks the sentence.
    f.card.mouseDoubleClick (makeMouseEvent (f.card, { 5, 5 }, { 5, 5 }, leftButton, 2));
    ASSERT_TRUE (commands.waitFor (1));
    EXPECT_EQ (commands.invoked, Array<CommandID> ({ CommandIds::joinExitReview }));

    // The layout of a 100-pixel card.
    EXPECT_EQ (f.card.getForeignMark().getBounds(), Rectangle<int> (0, 30, 35, 35));
    EXPECT_EQ (f.card.getNativeMark().getBounds(), Rectangle<int> (0, 65, 35, 35));
    // The two 35-pixel rows fill 30 to 100. The texts start 10 pixels inside the marks and end at
    // 585, 5 short of the card's right edge.
    EXPECT_EQ (label.getBounds(), Rectangle<int> (25, 30, 560, 35));
    EXPECT_EQ (f.card.getNativeLabel().getBounds(), Rectangle<int> (25, 65, 560, 35));
}

TEST (SentenceGestures, TypingInACardTextDictates)
{
    CardFixture f;
    RecordingCommandTarget commands;
    auto& foreign = f.card.getForeignLabel();
    auto& native = f.card.getNativeLabel();

    // No editor open: the foreign text's editor opens.
    f.card.switchTextEditor();
    ASSERT_TRUE (foreign.isBeingEdited());
    ASSERT_TRUE (commands.waitFor (1));
    EXPECT_EQ (commands.invoked.getLast(), CommandIds::dictateOn);
    EXPECT_NE (dynamic_cast<TextLabel::TextEditorWithMenu*> (foreign.getCurrentTextEditor()), nullptr);

    // What was typed is kept and reported, and the native text is next.
    foreign.getCurrentTextEditor()->setText ("Good morning", false);
    // This one call closes the foreign editor and opens the native one; the false passed to
    // setText keeps the editor from sending a change message of its own.
    f.card.switchTextEditor();
    EXPECT_EQ (foreign.getText(), "Good morning");
    EXPECT_FALSE (foreign.isBeingEdited());
    EXPECT_TRUE (native.isBeingEdited());

    native.getCurrentTextEditor()->setText (String::fromUTF8 ("早上好"), false);
    f.card.switchTextEditor();
    EXPECT_TRUE (foreign.isBeingEdited());
    EXPECT_EQ (f.listener.calls, (std::vector<String> { "foreign Good morning", String::fromUTF8 ("native 早上好") }));

    // Closing the editor ends the dictation.
    foreign.hideEditor (true);
    // Three openings (foreign, native, foreign) and three closings make six; each switch sends the
    // off before the next on.
    ASSERT_TRUE (commands.waitFor (6));
    EXPECT_EQ (commands.invoked, Array<CommandID> ({ CommandIds::dictateOn, CommandIds::dictateOff,
                                                     CommandIds::dictateOn, CommandIds::dictateOff,
                                                     CommandIds::dictateOn, CommandIds::dictateOff }));
}
