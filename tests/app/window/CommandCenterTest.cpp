/*
 * Tests the command layer from the outside: which commands exist, when they are enabled, what the
 * menus list and what a command does to the open course. A Fixture builds a whole MainComponent
 * over an emptied library, and tests then call CommandCenter directly and look at the model, the
 * undo manager or the settings. Dialogs, menus, file choosers and web pages don't appear on
 * screen: they arrive as requests in a ScriptedResponder, which records them and gives the answers
 * queued beforehand. The globals systemData, commandManager, undoManager and deviceManager are
 * shared state, so a ScopedServices has to be declared before anything that uses them. One table
 * of expected commands drives both the declaration test and the enabling test.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "app/window/CommandCenter.h"
#include "base/CommandIds.h"
#include "app/window/MainComponent.h"
#include "views/SentenceMenu.h"
#include "app/window/ShowOriginTextComponent.h"
#include "base/Globals.h"
#include "base/HelpDocument.h"
#include "base/ShortcutText.h"
#include "base/SystemData.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "audio/MixerAndLoopPanel.h"
#include "views/PagesContainer.h"
#include "views/PopupMenuComponent.h"
#include "views/ReviewSentence.h"
#include "views/ThumbsContainer.h"
#include "prefs/KeyMappingEditor.h"
#include "workflow/CourseController.h"

#include <set>

using namespace CommandIds;

namespace
{
    // JUCE's commandModifier is Ctrl on Windows and Linux but Cmd on macOS, so the table's "ctrl"
    // keys follow the platform.
    constexpr int ctrl = ModifierKeys::commandModifier;
    constexpr int alt = ModifierKeys::altModifier;
    constexpr int shift = ModifierKeys::shiftModifier;
    // This and hidden are the two flag bits the table states; the declaration test masks
    // info.flags with them, so changing bits such as isDisabled don't disturb the comparison.
    constexpr int readOnly = ApplicationCommandInfo::readOnlyInKeyEditor;
    constexpr int hidden = ApplicationCommandInfo::hiddenFromKeyEditor;

    // The command table as the learner meets it: in getAllCommands order,
    // with the category, the default keys, the key-editor flags and the
    // letter of the rule that enables it.
    struct Expected
    {
        // Written as a number in the table, not as the named constant, so a constant that changes
        // its value makes the declaration test fail instead of passing along with it.
        CommandID id;
        const char* name;
        const char* category;
        // Order counts: the list is compared with the key-mapping set as an array, so "Go to
        // previous sentence" must hold Up first and Left second.
        std::vector<KeyPress> keys;
        int flags;
        // Compared with the rule letters of the cases in the enabling test; commands that share a
        // letter must be enabled and disabled together. "A" stands in each case there and "W" in
        // none, so "Share and discuss" is expected to be disabled throughout that test.
        const char* rule;
    };

    // The text character is 0, which JUCE's KeyPress comparison takes as a match for whatever
    // character the other side holds; the key code and the modifiers decide.
    KeyPress key (int code, int mods = 0) { return KeyPress (code, ModifierKeys (mods), 0); }

    // The position of a row is part of the expectation: row i is compared with the i-th ID from
    // getAllCommands. A new command therefore needs its row at the same place as in CommandCenter,
    // and the count in the declaration test raised.
    const std::vector<Expected>& expectedCommands()
    {
        // The names of undo and redo end in a space on purpose of the label: the description of
        // the last action is appended, giving "Undo Merge sentences", and with nothing to undo the
        // bare "Undo " remains.
        static const std::vector<Expected> table = {
            { 8244, "New course", "Course", { key ('n', ctrl) }, 0, "N" },
            { 0x204C, "New course with transcript...", "Course", {}, 0, "N" },
            { 8228, "Give up current course", "Course", { key (KeyPress::F3Key) }, 0, "L" },
            { 8199, "Join / exit review", "Course", { key ('j', ctrl) }, 0, "B" },
            { 8242, "Archive the course", "Course", { key (KeyPress::F2Key) }, 0, "K" },
            { 8202, "Generate courseware", "Course", { key (KeyPress::F12Key) }, 0, "B" },
            { 8245, "Review course", "Course", { key ('r', ctrl) }, 0, "V" },
            { 8197, "Interpret current sentence", "Course", { key ('r') }, 0, "T34" },
            { 8198, "Translate current sentence", "Course", { key ('t') }, 0, "T3" },
            { 8200, "Show original text", "Course", { key ('g', ctrl) }, 0, "T34" },
            { 8201, "Replay current sentence", "Course", { key ('f', ctrl) }, 0, "A" },
            { 8238, "Course manager", "Course", { key ('m', ctrl) }, 0, "A" },
            { 8239, "Browse today's LRF", "Course", { key (KeyPress::F7Key) }, 0, "A" },
            { 8243, "Rebuild mobile audio file", "Course", { key ('b', ctrl) }, 0, "R" },
            { 8265, "Export subtitles", "Course", { key ('e', ctrl | shift) }, 0, "B" },
            { 8266, "Export to Anki deck...", "Course", { key ('a', ctrl | shift) }, 0, "B" },
            { 0x204B, "Paste transcript...", "Course", { key ('v', ctrl | shift) }, 0, "L" },
            { 8226, "Undo ", "Edit", { key ('z', ctrl) }, readOnly, "U" },
            { 8227, "Redo ", "Edit", { key ('y', ctrl) }, readOnly, "D" },
            { 8193, "Auto Split", "Edit", { key ('/', ctrl) }, 0, "B" },
            { 8194, "Manual Split", "Edit", { key ('s') }, 0, "B" },
            { 8195, "Merge", "Edit", { key ('=') }, 0, "B" },
            { 8196, "Remove", "Edit", { key (KeyPress::deleteKey), key (KeyPress::backspaceKey) }, 0, "B" },
            { 8206, "Start 0.05 s earlier", "Edit", { key ('`', ctrl) }, 0, "B" },
            { 8207, "Start 0.1 s earlier", "Edit", { key ('1', ctrl) }, 0, "B" },
            { 8208, "Start 0.2 s earlier", "Edit", { key ('2', ctrl) }, 0, "B" },
            { 8209, "Start 0.3 s earlier", "Edit", { key ('3', ctrl) }, 0, "B" },
            { 8210, "Start 0.5 s earlier", "Edit", { key ('5', ctrl) }, 0, "B" },
            { 8211, "Start 0.05 s later", "Edit", { key ('`', ctrl | shift) }, 0, "S" },
            { 8212, "Start 0.1 s later", "Edit", { key ('1', ctrl | shift) }, 0, "S" },
            { 8213, "Start 0.2 s later", "Edit", { key ('2', ctrl | shift) }, 0, "S" },
            { 8214, "Start 0.3 s later", "Edit", { key ('3', ctrl | shift) }, 0, "S" },
            { 8215, "Start 0.5 s later", "Edit", { key ('5', ctrl | shift) }, 0, "S" },
            { 8216, "End 0.05 s earlier", "Edit", { key ('`', alt) }, 0, "S" },
            { 8217, "End 0.1 s earlier", "Edit", { key ('1', alt) }, 0, "S" },
            { 8218, "End 0.2 s earlier", "Edit", { key ('2', alt) }, 0, "S" },
            { 8219, "End 0.3 s earlier", "Edit", { key ('3', alt) }, 0, "S" },
            { 8220, "End 0.5 s earlier", "Edit", { key ('5', alt) }, 0, "S" },
            { 8221, "End 0.05 s later", "Edit", { key ('`', alt | shift) }, 0, "B" },
            { 8222, "End 0.1 s later", "Edit", { key ('1', alt | shift) }, 0, "B" },
            { 8223, "End 0.2 s later", "Edit", { key ('2', alt | shift) }, 0, "B" },
            { 8224, "End 0.3 s later", "Edit", { key ('3', alt | shift) }, 0, "B" },
            { 8225, "End 0.5 s later", "Edit", { key ('5', alt | shift) }, 0, "B" },
            { 8203, "Enter/switch input status", "Edit", { key (KeyPress::returnKey), key (KeyPress::tabKey, ctrl) }, 0, "L" },
            { 8204, "Dictate on", "", {}, hidden, "B" },
            { 8205, "Dictate off", "", {}, hidden, "B" },
            { 8240, "Take notes and retell", "Edit", { key (KeyPress::F4Key) }, 0, "B" },
            { 8241, "Set audio effects and loop mode", "Edit", { key (KeyPress::F5Key) }, 0, "B" },
            { 8246, "Play/Stop", "Play", { key (KeyPress::spaceKey) }, readOnly, "B" },
            { 8247, "Sentence loop on/off", "Play", { key ('l', ctrl) }, 0, "B" },
            { 8248, "Course loop on/off", "Play", { key ('e', ctrl) }, 0, "B" },
            { 8262, "Slower", "Play", { key ('[', ctrl) }, 0, "B" },
            { 8263, "Faster", "Play", { key (']', ctrl) }, 0, "B" },
            { 8264, "Normal speed", "Play", { key ('\\', ctrl) }, 0, "B" },
            { 8249, "Go to start of current sentence", "Play", { key (KeyPress::homeKey) }, 0, "B" },
            { 8250, "Go to start of course", "Play", { key (KeyPress::homeKey, ctrl) }, 0, "B" },
            { 8252, "Go to previous sentence", "Play", { key (KeyPress::upKey), key (KeyPress::leftKey) }, 0, "B" },
            { 8253, "Go to next sentence", "Play", { key (KeyPress::rightKey), key (KeyPress::downKey) }, 0, "B" },
            { 8251, "Go to last sentence", "Play", { key (KeyPress::endKey, ctrl) }, 0, "B" },
            { 8254, "Page up", "View", { key (KeyPress::pageUpKey) }, 0, "B" },
            { 8255, "Page down", "View", { key (KeyPress::pageDownKey) }, 0, "B" },
            { 8256, "Zoom in waveform area", "View", { key (KeyPress::rightKey, ctrl) }, 0, "B" },
            { 8257, "Zoom out waveform area", "View", { key (KeyPress::leftKey, ctrl) }, 0, "B" },
            { 8258, "Zoom in all pages", "View", { key ('=', ctrl) }, 0, "B" },
            { 8259, "Zoom out all pages", "View", { key ('-', ctrl) }, 0, "B" },
            { 8260, "Pages at normal size", "View", { key ('0', ctrl) }, 0, "B" },
            { 8261, "Arrange pages horizontally or vertically", "View", { key ('h', ctrl) }, 0, "B" },
            { 8229, "Pop up the system menu", "Application", { key ('p', ctrl) }, 0, "A" },
            { 8230, "Preferences", "Application", { key (',', ctrl) }, 0, "A" },
            { 8231, "Setup audio devices", "Application", { key ('d', ctrl) }, 0, "A" },
            { 8232, "View and edit shortcuts", "Application", { key ('k', ctrl) }, 0, "A" },
            { 8233, "Statistics info", "Application", { key ('i', ctrl) }, 0, "A" },
            { 8236, "Help document", "Application", { key (KeyPress::F1Key) }, 0, "A" },
            { 8234, "About this application", "Application", { key (KeyPress::F8Key) }, 0, "A" },
            { 8235, "FAQ", "Application", { key (KeyPress::F10Key) }, 0, "A" },
            { 8237, "Share and discuss", "Application", { key (KeyPress::F11Key) }, 0, "W" },
        };
        return table;
    }

    // Declared ahead because Fixture::prepareLibrary calls it, while its body needs pastDate and
    // stands further down.
    void addDueLibraryCourse (const String& name);

    // A main window with its services and scripted dialogs. The members are built in the order of
    // their declaration and destroyed in reverse, and the set-up relies on that order: services
    // first, then the responder, then the library on disk, and the window last.
    struct Fixture
    {
        // dueCourses: library courses due today, there before the window is.
        explicit Fixture (int dueCourses = 0) : libraryReady (prepareLibrary (dueCourses))
        {
            // A component starts with no size; the layout of the areas inside needs a real one,
            // for instance for the strip positions used by the manual split test.
            main.setSize (1000, 700);
        }

        // Empties the course and temp folders so that courses of an earlier test can't change the
        // due count, then packs the requested number of due courses.
        static bool prepareLibrary (int dueCourses)
        {
            SystemData::getCourseFolder().deleteRecursively();
            SystemData::getTempFolder().deleteRecursively();

            // The index is appended as one digit, so the names run from "2025-0101-1200-00" to
            // "2025-0101-1200-09"; more than ten courses would break the pattern of the name.
            for (int i = 0; i < dueCourses; ++i)
                addDueLibraryCourse ("2025-0101-1200-0" + String (i));

            // The value carries no information; it lets the preparation run as the initialiser of
            // libraryReady, between the services and the window.
            return true;
        }

        CommandCenter& center() { return main.getCommandCenter(); }
        CourseModel& model() { return main.getController().getModel(); }

        // Asks CommandCenter for fresh info instead of reading what the command manager stored at
        // registration, so the answer reflects the state at this moment. The info starts with
        // flags 0, so an ID that getCommandInfo doesn't fill in would count as enabled.
        bool isEnabled (CommandID id)
        {
            ApplicationCommandInfo info (id);
            center().getCommandInfo (id, info);
            return (info.flags & ApplicationCommandInfo::isDisabled) == 0;
        }

        String shortName (CommandID id)
        {
            ApplicationCommandInfo info (id);
            center().getCommandInfo (id, info);
            return info.shortName;
        }

        // Goes straight to the target and past the command manager, which would otherwise refuse a
        // disabled command. The result is false when CommandCenter doesn't know the ID.
        bool perform (CommandID id) { return center().perform (ApplicationCommandTarget::InvocationInfo (id)); }

        ScopedServices services;
        ScriptedResponder boxes;
        // Must stay after services and before main: its initialiser writes the library using
        // SystemData's folders, and the window has to find the courses already there.
        bool libraryReady;
        MainComponent main;
    };

    // Turns the list into one string, so a failed comparison prints both menus as readable ID
    // lists.
    String toText (const Array<int>& ids)
    {
        StringArray texts;
        for (auto id : ids)
            texts.add (String (id));
        return texts.joinIntoString (" ");
    }

    // The IDs of a menu's items in order, 0 for a separator, -1 before and
    // after the items of a submenu.
    void collectItems (const PopupMenu& menu, Array<int>& ids, StringArray* texts = nullptr)
    {
        // The iterator stays on one level by default, so submenus are entered by the recursion
        // below.
        for (PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.subMenu != nullptr)
            {
                // The submenu's own ID is not recorded. A submenu with items 5 and 6 gives -1 5 6
                // -1, which keeps the nesting visible in a flat list.
                ids.add (-1);
                collectItems (*item.subMenu, ids, texts);
                ids.add (-1);
            }
            else
            {
                ids.add (item.isSeparator ? 0 : item.itemID);
            }

            // Runs after the recursion, so a submenu's title follows the texts of its items. It is
            // also one text against two -1 entries in ids, so the same index means the same item
            // in both lists only before the first submenu.
            if (texts != nullptr)
                texts->add (item.text);
        }
    }

    const char* const pastDate = "1 Jan 2020";

    // A reviewed course packed into the library, due since 2020.
    void addDueLibraryCourse (const String& name)
    {
        // The course is built outside the course folder, so the library receives the packed course
        // alone and not the loose files it was made from.
        const auto folder = testDocuments().getChildFile ("packing").getChildFile (name);
        const auto xmlFile = makeTestCourse (folder, name, { { "0", "44099", "Hi", "", true, pastDate } }, 1, 44100);
        // An ASSERT leaves just this void function, not the test that builds the Fixture. The
        // enabling test therefore checks the number of due courses again before it relies on them.
        ASSERT_TRUE (xmlFile.existsAsFile());

        auto xml = CourseFiles::readCourseXml (xmlFile);
        ASSERT_NE (xml, nullptr);
        // The date has to be in the XML on disk before packCourse runs, since the folder is packed
        // as it stands and deleted afterwards.
        xml->setAttribute (CourseIds::NextReviewDate, pastDate);
        ASSERT_TRUE (CourseFiles::writeCourseXml (*xml, xmlFile));
        ASSERT_TRUE (CourseFiles::packCourse (folder, SystemData::getCourseFolder()));
        folder.deleteRecursively();
    }
}

//==============================================================================
TEST (CommandCenter, DeclaresEveryCommandWithItsKeysCategoryAndFlags)
{
    Fixture f;

    Array<CommandID> ids;
    f.center().getAllCommands (ids);
    // Fatal, because the loop below uses the same index for the table, which has 76 rows; a longer
    // list would read past its end.
    ASSERT_EQ (ids.size(), 76);

    // Read after the Fixture has built the window, so these are the keys really in force and not
    // just the defaults declared by the commands.
    auto* keys = commandManager->getKeyMappings();

    for (int i = 0; i < ids.size(); ++i)
    {
        auto& e = expectedCommands()[(size_t) i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (ids[i], e.id);

        ApplicationCommandInfo info (e.id);
        f.center().getCommandInfo (e.id, info);
        EXPECT_EQ (info.shortName, e.name);
        EXPECT_EQ (info.categoryName, e.category);
        EXPECT_EQ (info.flags & (readOnly | hidden), e.flags);

        // What the key-mapping set holds after the wiring of the main area.
        Array<KeyPress> expectedKeys;
        for (auto& k : e.keys)
            expectedKeys.add (k);
        EXPECT_EQ (keys->getKeyPressesAssignedToCommand (e.id), expectedKeys);
        EXPECT_NE (commandManager->getCommandForID (e.id), nullptr);
    }

    // No default key serves two commands.
    Array<KeyPress> seen;

    // Modifiers belong to the comparison: plain '=' for "Merge" and Ctrl+'=' for "Zoom in all
    // pages" are different keys and may both appear.
    for (auto& e : expectedCommands())
        for (auto& k : e.keys)
        {
            EXPECT_FALSE (seen.contains (k)) << k.getTextDescription() << " of " << e.name;
            seen.add (k);
        }

    // The descriptions that differ from the names.
    const std::pair<CommandID, const char*> descriptions[] = {
        { undo, "Undo action" }, { redo, "Redo action" }, { aboutWindow, "Open about window" },
        { newCourse, "Load audio file to learn" }, { merge, "Merge" },
        { speedSlower, "Listening speed 0.05 slower" }, { speedNormal, "Listening speed back to 1.0" },
    };

    for (auto& [id, text] : descriptions)
    {
        ApplicationCommandInfo info (id);
        f.center().getCommandInfo (id, info);
        EXPECT_EQ (info.description, text);
    }

    // Unknown IDs are left to the next target (the application, with Quit).
    EXPECT_FALSE (f.perform (0x7fff));
    // The manager has to find this center as its first target, otherwise shortcuts and menu items
    // would not reach the object tested here.
    EXPECT_EQ (commandManager->getFirstCommandTarget (autoSplit), &f.center());
}

// Runs the whole command table against each situation, so a rule is tested both where it must hold
// and where it must not. The situations differ in few things from their neighbours, which shows
// what each letter depends on.
TEST (CommandCenter, EnableRulesFollowTheCourseAndTheLibrary)
{
    // Each case: how to get there, then the rules that must hold (the
    // commands of every other rule must be disabled).
    struct Case
    {
        const char* what;
        int dueCourses;
        // Copied to systemData->atLeastUnreview. With one course due, a limit of 1 disables "New
        // course" (rule N) and a limit of 2 leaves it enabled, while "Review course" (rule V)
        // needs just one due course.
        int atLeastUnreview;
        // Receives the finished Fixture, because opening a course needs the controller inside the
        // window.
        std::function<void (Fixture&)> setUp; // nullptr: no course
        std::set<String> rules;
    };

    // Opens a course without a review count and makes its first sentence current. The end of that
    // sentence is the parameter because rule S depends on its length; the second sentence stays at
    // 100000 whatever the first one does.
    const auto learnCourse = [] (Fixture& f, const char* end0)
    {
        const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                         { { "0", end0, "One" }, { "100000", "441000", "Two" } });
        ASSERT_TRUE (f.main.getController().openCourse (xml));
        f.model().highlightSentence (0, true);
    };

    // The two flags say which sentences are due. The trailing 1 passed to makeTestCourse is what
    // learnCourse leaves out, and the check of isLearningMode confirms that the course really
    // opened for review.
    const auto reviewCourse = [] (Fixture& f, bool firstDue, bool secondDue)
    {
        const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                         { { "0", "200000", "One", "", firstDue, pastDate },
                                           { "200001", "441000", "Two", "", secondDue, pastDate } }, 1);
        ASSERT_TRUE (f.main.getController().openCourse (xml));
        ASSERT_FALSE (f.model().isLearningMode());
        f.model().highlightSentence (0, true);
    };

    // Types the exact text of the first sentence into its card, as a learner would. The cast
    // succeeds only while reviewing, when the page sentences are ReviewSentence objects; the index
    // 0 matches the sentence that reviewCourse highlights.
    const auto answerFirst = [] (Fixture& f)
    {
        auto* card = dynamic_cast<ReviewSentence*> (f.model().getPageSentences()[0]);
        ASSERT_NE (card, nullptr);
        card->getAnswerEditor().setText ("One", false);
    };

    // Rule S covers the commands that shorten a sentence, a later start or an earlier end. At
    // 44100 samples a second, an end at 13230 is 0.3 s and disables them, while 13671 is 0.31 s
    // and enables them, so the length must exceed 0.3 s. In review, typing the due sentence
    // removes T3 but keeps T34, and K appears once no due sentence is left untyped, or at once
    // when transWhenReview is off.
    const Case cases[] = {
        { "no course, nothing due", 0, 1, nullptr, { "A", "N" } },
        { "no course, as many due as AtLeastUnreview", 1, 1, nullptr, { "A", "V" } },
        { "no course, fewer due than AtLeastUnreview", 1, 2, nullptr, { "A", "N", "V" } },
        { "learning, a long sentence", 0, 1, [&] (Fixture& f) { learnCourse (f, "100000"); },
          { "A", "B", "L", "S", "K" } },
        { "learning, a sentence of 0.3 s", 0, 1, [&] (Fixture& f) { learnCourse (f, "13230"); },
          { "A", "B", "L", "K" } },
        { "learning, a sentence of 0.31 s", 0, 1, [&] (Fixture& f) { learnCourse (f, "13671"); },
          { "A", "B", "L", "S", "K" } },
        { "learning, after an edit", 0, 1, [&] (Fixture& f)
          {
              // The toggle stands for an arbitrary edit: it fills the undo history, which adds U.
              // In the next case the undo moves that step to the redo side, so U gives way to D.
              learnCourse (f, "100000");
              f.model().toggleNeedReview();
          },
          { "A", "B", "L", "S", "K", "U" } },
        { "learning, after an edit was undone", 0, 1, [&] (Fixture& f)
          {
              learnCourse (f, "100000");
              f.model().toggleNeedReview();
              f.perform (undo);
          },
          { "A", "B", "L", "S", "K", "D" } },
        { "reviewing a due sentence not yet typed", 0, 1, [&] (Fixture& f) { reviewCourse (f, true, false); },
          { "A", "B", "R", "S", "T3", "T34" } },
        { "reviewing, the due sentence typed", 0, 1, [&] (Fixture& f)
          {
              reviewCourse (f, true, false);
              answerFirst (f);
          },
          { "A", "B", "R", "S", "T34", "K" } },
        { "reviewing, the current sentence typed, another still due", 0, 1, [&] (Fixture& f)
          {
              reviewCourse (f, true, true);
              answerFirst (f);
          },
          { "A", "B", "R", "S", "T34" } },
        { "reviewing a familiar sentence while another is due", 0, 1, [&] (Fixture& f) { reviewCourse (f, false, true); },
          { "A", "B", "R", "S" } },
        { "reviewing with TransWhenReview off", 0, 1, [&] (Fixture& f)
          {
              systemData->transWhenReview = false;
              reviewCourse (f, true, true);
          },
          { "A", "B", "R", "S", "T3", "T34", "K" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new Fixture per case, so neither the open course nor the undo history carries over.
        // The setting is written after it, since the Fixture brings up the services first.
        Fixture f (c.dueCourses);
        systemData->atLeastUnreview = c.atLeastUnreview;
        // Confirms that the library set-up worked; without this, a failed packing would show up as
        // puzzling rule mismatches.
        ASSERT_EQ (f.main.getController().getDueCourses().size(), c.dueCourses);

        if (c.setUp != nullptr)
            c.setUp (f);

        // A set holds a letter at most once, so count is 0 or 1 and the comparison tests both
        // directions: listed rules must be enabled and unlisted ones disabled.
        for (auto& e : expectedCommands())
            EXPECT_EQ (f.isEnabled (e.id), c.rules.count (e.rule) == 1) << e.name << " (" << e.rule << ")";

        f.main.getController().closeCourse();
    }
}

// Follows one merge through undo and redo and checks that the labels, the enabled state and the
// number of sentences change together.
TEST (CommandCenter, UndoAndRedoAreNamedAfterTheLastAction)
{
    Fixture f;
    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                     { { "0", "200000", "One" }, { "200001", "441000", "Two" } });
    ASSERT_TRUE (f.main.getController().openCourse (xml));
    f.model().highlightSentence (0, true);

    f.model().mergeWithNext (0);
    ASSERT_EQ (f.model().getNumSentences(), 1);
    EXPECT_EQ (f.shortName (undo), "Undo Merge sentences");

    // The sentence menu shows the same label.
    StringArray texts;
    Array<int> ids;
    // The menu is built after the merge, because its item texts are taken at that moment. Undo is
    // the first item, ahead of the submenus, so index 0 of the texts is safe to use here.
    collectItems (SentenceMenu::build (SentenceMenu::pageSentence), ids, &texts);
    EXPECT_EQ (texts[0], "Undo Merge sentences");

    EXPECT_TRUE (f.perform (undo));
    EXPECT_EQ (f.model().getNumSentences(), 2);
    EXPECT_EQ (f.shortName (undo), "Undo ");
    EXPECT_EQ (f.shortName (redo), "Redo Merge sentences");
    EXPECT_TRUE (f.isEnabled (redo));
    EXPECT_FALSE (f.isEnabled (undo));
}

// The expected moves are in samples at 44100 a second: 0.05 s is 2205, 0.1 s is 4410, 0.2 s is
// 8820, 0.3 s is 13230 and 0.5 s is 22050. The gaps around the middle sentence are about 50000
// samples wide, so even the move of its start from 150000 to 127950 stays clear of the neighbour
// that ends at 99999.
TEST (CommandCenter, AdjustBySecondsMovesTheCurrentSentencesEdges)
{
    Fixture f;
    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                     { { "0", "99999", "One" }, { "150000", "300000", "Two" }, { "350000", "440000", "Three" } });
    ASSERT_TRUE (f.main.getController().openCourse (xml));

    struct Case { CommandID id; int startDelta, endDelta; };
    const Case cases[] = {
        { startAhead005, -2205, 0 }, { startAhead05, -22050, 0 },
        { startDelayed01, 4410, 0 }, { startDelayed03, 13230, 0 },
        { endAhead02, 0, -8820 }, { endAhead05, 0, -22050 },
        { endDelayed005, 0, 2205 }, { endDelayed03, 0, 13230 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Selected again in each round, since the commands act on the current sentence and the
        // undo at the end of the previous round may have changed the page.
        f.model().highlightSentence (1, true);
        const int start = f.model().getSentenceStart (1);
        const int end = f.model().getSentenceEnd (1);

        EXPECT_TRUE (f.perform (c.id));
        EXPECT_EQ (f.model().getSentenceStart (1), start + c.startDelta);
        EXPECT_EQ (f.model().getSentenceEnd (1), end + c.endDelta);
        // JUCE reports 0 here once a new transaction has been begun. The command thus closes its
        // own undo step, and a later edit can't be merged into it.
        EXPECT_EQ (undoManager->getNumActionsInCurrentTransaction(), 0);
        // Puts the edges back to 150000 and 300000, so each case measures its move from the same
        // place.
        undoManager->undo();
    }
}

// Builds the expected ID lists from shared pieces and compares them with the sentence menu for
// three contexts and with the system menu.
TEST (CommandCenter, MenusListTheirCommandsPerContext)
{
    Fixture f;
    const int sub = -1;

    const Array<int> common1 = { undo, redo, 0, autoSplit };
    Array<int> expectedStrip, expectedPage, expectedBackground;

    // Called on the spot to give the list for two submenus, one for the start and one for the end,
    // each with earlier steps, a separator and later steps. The loops rely on the IDs of a group
    // being consecutive, as 8206 to 8210 are for an earlier start; an ID put between them would
    // change the expected menu.
    const auto adjustMenus = [&]
    {
        Array<int> ids;
        ids.add (sub);
        for (int id = startAhead005; id <= startAhead05; ++id) ids.add (id);
        ids.add (0);
        for (int id = startDelayed005; id <= startDelayed05; ++id) ids.add (id);
        ids.add (sub);
        ids.add (sub);
        for (int id = endAhead005; id <= endAhead05; ++id) ids.add (id);
        ids.add (0);
        for (int id = endDelayed005; id <= endDelayed05; ++id) ids.add (id);
        ids.add (sub);
        return ids;
    }();

    const Array<int> pageItems = { interpretCurrentSentence, translationCurrentSentence, showOriginalText,
                                   replayCurrentSentence, 0, pagesArrange, zoomInPages, zoomOutPages, pagesNoZoom, 0 };
    const Array<int> tail = { takeNotes, audioEffects, exportAnkiDeck, 0, preferences, coursesManager, statisticsInfo };

    // Context 1 lacks the manual split and the waveform zoom, context 0 lacks the page items, and
    // context 2 has both groups.
    for (auto context : { 0, 1, 2 })
    {
        Array<int> expected = common1;
        if (context != 1) expected.add (manualSplit);
        expected.addArray (Array<int> { merge, removeSentence, 0 });
        expected.addArray (adjustMenus);
        expected.addArray (Array<int> { enterSwitchInput, joinExitReview, 0 });
        if (context != 1) expected.addArray (Array<int> { zoomInStrip, zoomOutStrip, 0 });
        if (context != 0) expected.addArray (pageItems);
        expected.addArray (tail);

        Array<int> ids;
        collectItems (SentenceMenu::build (context), ids);
        EXPECT_EQ (toText (ids), toText (expected)) << "context " << context;
    }

    // The application object offers Quit (there is none in a test).
    ApplicationCommandInfo quit (StandardApplicationCommandIDs::quit);
    quit.setInfo ("Quit", "Quit", "Application", 0);
    // PopupMenu::addCommandItem adds nothing for an ID the manager doesn't know, so Quit has to be
    // registered before the menu is built.
    commandManager->registerCommand (quit);

    Array<int> ids;
    StringArray texts;
    collectItems (CommandCenter::createSystemMenu(), ids, &texts);
    // The preferences, the audio set-up and the shortcuts sit in a submenu, hence the pair of -1
    // around them. The website entry has an item ID of its own and is no row of the command table.
    EXPECT_EQ (toText (ids), toText (Array<int> { newCourse, newCourseWithTranscript, reviewCourse, 0, archiveCourse, giveUpCourse, generateCourseware,
                                  exportSubtitles, exportAnkiDeck, pasteTranscript, 0,
                                  rebuildMobileFile, browseTodaysMobileFolder, 0,
                                  sub, preferences, setupAudioDevices, editShortcuts, sub,
                                  coursesManager, statisticsInfo, 0, faq, helpDocument, shareAndDiscuss, 0,
                                  CommandCenter::officialWebsiteItem, aboutWindow, 0,
                                  StandardApplicationCommandIDs::quit }));
    // The ID list marks a submenu without naming it, so its title is checked by text.
    EXPECT_TRUE (texts.contains ("System setup"));
    EXPECT_TRUE (texts.contains ("Official Website"));

    // The command and the first function-zone button show it through the seam.
    EXPECT_TRUE (f.perform (popupSystemMenu));
    ASSERT_EQ (f.boxes.requests.size(), 1u);
    EXPECT_EQ (f.boxes.last().kind, Dialogs::Kind::menu);
}

// Covers both directions of the stored key mapping: a saved change is applied when the window is
// built, and a change made in the editor is saved when the dialog ends. Fixture isn't used because
// the saved mapping has to be in the settings before MainComponent exists.
TEST (CommandCenter, UserKeyMappingIsRestoredAndEditedShortcutsAreStored)
{
    ScopedServices services;
    ScriptedResponder boxes;
    const KeyPress ctrlA ('a', ModifierKeys::commandModifier, 0);

    // A learner's earlier change: "Auto Split" on Ctrl+A instead of Ctrl+/.
    {
        // A short-lived center registers the commands so that a mapping set can be filled from
        // their defaults. The registration has to come before resetToDefaultMappings, which would
        // otherwise find no keys to load.
        CourseController controller;
        CommandCenter center (controller);
        commandManager->registerAllCommandsForTarget (&center);
        KeyPressMappingSet changed (*commandManager);
        changed.resetToDefaultMappings();
        // The 0 is the index of the key within the command, here its single default Ctrl+/.
        changed.removeKeyPress (autoSplit, 0);
        changed.addKeyPress (autoSplit, ctrlA);
        // With true, the XML holds just the differences from the defaults, the same form the
        // editor's result is checked for below.
        systemData->userKeyMapping = changed.createXml (true);
        // Empties the manager before the temporary center goes away, so that MainComponent
        // registers its own commands from a clean start.
        commandManager->clearCommands();
    }

    MainComponent main;
    auto* keys = commandManager->getKeyMappings();
    EXPECT_EQ (keys->getKeyPressesAssignedToCommand (autoSplit), Array<KeyPress> ({ ctrlA }));
    // A command the learner didn't touch keeps its default, so restoring the differences doesn't
    // wipe the rest.
    EXPECT_EQ (keys->getKeyPressesAssignedToCommand (merge), Array<KeyPress> ({ KeyPress ('=') }));

    // The shortcuts editor: the learner gives "Merge" a second key.
    boxes.onRequest = [&] (const Dialogs::Request& r)
    {
        EXPECT_EQ (r.title, "View and edit shortcuts");
        ASSERT_NE (dynamic_cast<KeyMappingEditor*> (r.content), nullptr);
        EXPECT_EQ (r.content->getWidth(), 550);
        EXPECT_EQ (r.content->getHeight(), 500);
        keys->addKeyPress (merge, KeyPress ('+'));
    };
    EXPECT_TRUE (main.getCommandCenter().perform (ApplicationCommandTarget::InvocationInfo (editShortcuts)));

    auto stored = systemData->getProperties().getXmlValue ("UserKeyMapping");
    ASSERT_NE (stored, nullptr);
    // Reads the stored XML into a separate set on top of the defaults, which shows that the saved
    // text alone is enough to rebuild the mapping.
    KeyPressMappingSet reread (*commandManager);
    reread.resetToDefaultMappings();
    reread.restoreFromXml (*stored);
    EXPECT_EQ (reread.getKeyPressesAssignedToCommand (merge), Array<KeyPress> ({ KeyPress ('='), KeyPress ('+') }));
    EXPECT_EQ (reread.getKeyPressesAssignedToCommand (autoSplit), Array<KeyPress> ({ ctrlA }));
    // Only the differences are kept.
    EXPECT_LT (stored->getNumChildElements(), 6);
}

// Needs no window: a center over a plain controller is enough to open the dialog and store its
// outcome.
TEST (CommandCenter, AudioDeviceSetupStoresTheDeviceState)
{
    ScopedServices services (true);
    ScriptedResponder boxes;
    CourseController controller;
    CommandCenter center (controller);

    boxes.onRequest = [] (const Dialogs::Request& r)
    {
        EXPECT_EQ (r.title, "Setup audio devices");
        ASSERT_NE (dynamic_cast<AudioDeviceSelectorComponent*> (r.content), nullptr);
        EXPECT_EQ (r.content->getWidth(), 500);

        // The learner picks a larger buffer.
        auto setup = deviceManager->getAudioDeviceSetup();
        // The setup is a copy, so the new size takes effect through setAudioDeviceSetup. Its
        // second argument marks the choice as the user's, without which JUCE wouldn't put it in
        // the device state XML; an empty result string means success.
        setup.bufferSize = 1024;
        EXPECT_EQ (deviceManager->setAudioDeviceSetup (setup, true), String());
    };

    EXPECT_TRUE (center.perform (ApplicationCommandTarget::InvocationInfo (setupAudioDevices)));
    ASSERT_EQ (boxes.requests.size(), 1u);
    // The state is read back from the settings after the command returns, so the test fails if the
    // new buffer size stays in the device manager alone.
    auto stored = systemData->getProperties().getXmlValue ("AudioDeviceState");
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (stored->getIntAttribute ("audioDeviceBufferSize"), 1024);
}

// The first sentence is due in a review course, the situation in which rule T34 enables the
// command. The edit happens inside the dialog request, and the model is checked after it has
// closed.
TEST (CommandCenter, OriginalTextIsShownAndItsEditIsOneUndoStep)
{
    Fixture f;
    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                     { { "0", "200000", "Hello there", "", true, pastDate },
                                       { "200001", "441000", "Two" } }, 1);
    ASSERT_TRUE (f.main.getController().openCourse (xml));
    f.model().highlightSentence (0, true);
    ASSERT_TRUE (f.isEnabled (showOriginalText));

    f.boxes.onRequest = [&] (const Dialogs::Request& r)
    {
        EXPECT_EQ (r.title, "Original text");
        auto* content = dynamic_cast<ShowOriginTextComponent*> (r.content);
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getBounds().getWidth(), 560);
        EXPECT_EQ (content->getTextLabel().getText(), "Hello there");
        // The two buttons are centred as a pair: "Close" spans 215 to 275 and "Modify" 285 to 345,
        // leaving equal margins of 215 in the width of 560.
        EXPECT_EQ (content->getModifyButton().getBounds(), Rectangle<int> (285, 70, 60, 25));
        EXPECT_EQ (content->getCloseButton().getBounds(), Rectangle<int> (215, 70, 60, 25));

        // "Modify" opens the text; the typed text replaces it.
        content->getModifyButton().triggerClick();
        // triggerClick only posts the click, so the editor doesn't exist until the message loop
        // has run; reading it at once would give a null pointer.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return content->getTextLabel().getCurrentTextEditor() != nullptr; }));
        content->getTextLabel().getCurrentTextEditor()->setText ("Hello here", false);
        // False keeps the typed text; true would discard it and close the editor unchanged.
        content->getTextLabel().hideEditor (false);
    };

    EXPECT_TRUE (f.perform (showOriginalText));
    ASSERT_EQ (f.boxes.requests.size(), 1u);
    EXPECT_EQ (f.model().getSentenceProperty (0, CourseIds::EnglishText).toString(), "Hello here");
    EXPECT_EQ (undoManager->getUndoDescription(), "Modify foreign text");

    // A single undo brings the old text back and leaves nothing more to undo, which proves that
    // the edit made exactly one step.
    f.perform (undo);
    EXPECT_EQ (f.model().getSentenceProperty (0, CourseIds::EnglishText).toString(), "Hello there");
    EXPECT_FALSE (undoManager->canUndo());
}

// No course is open, so the command would be disabled in the window; perform skips that check and
// lets the question be tested by itself.
TEST (CommandCenter, RebuildingTheMobileFileAsksFirst)
{
    Fixture f;
    // Answers the question with 0, the cancel answer. The request count of 1 below then shows that
    // declining leads to no further dialog or message.
    f.boxes.script ({ 0 });
    EXPECT_TRUE (f.perform (rebuildMobileFile));

    ASSERT_EQ (f.boxes.requests.size(), 1u);
    EXPECT_EQ (f.boxes.last().kind, Dialogs::Kind::okCancel);
    EXPECT_EQ (f.boxes.last().icon, MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (f.boxes.last().title, "Confirm");
    EXPECT_EQ (f.boxes.last().text, "Are you sure you want to rebuild the mobile audio file of this course?\r\n\r\n"
                                     "This can't be undone: the old file will be replaced.");
    EXPECT_EQ (f.boxes.last().returnButton, 1) << "Return answers Cancel";
}

// F1 opens the help page of the interface language, F10 its questions and
// answers; a web address in the settings goes to the browser instead.
TEST (CommandCenter, HelpAndFaqOpenThePageOfTheInterfaceLanguage)
{
    Fixture f;
    const auto folder = HelpDocument::findFolder();
    // An empty File means the folder wasn't found; stopping here gives that reason instead of six
    // mismatched paths.
    ASSERT_NE (folder, File()) << "the build copies the help document beside the programs";

    const std::tuple<int, CommandID, const char*> cases[] = {
        { 1, helpDocument, "en/index.html" },   { 1, faq, "en/faq.html" },
        { 2, helpDocument, "zh_CN/index.html" }, { 2, faq, "zh_CN/faq.html" },
        { 3, helpDocument, "zh_TW/index.html" }, { 3, faq, "zh_TW/faq.html" },
    };

    for (auto& [language, id, page] : cases)
    {
        SCOPED_TRACE (page);
        // The language is changed under the running window, so the page must be chosen when the
        // command is performed and not when the window is built.
        systemData->language = language;
        // Drops the requests of the previous round, so the size check and last() speak about this
        // command alone.
        f.boxes.requests.clear();
        EXPECT_TRUE (f.isEnabled (id));
        EXPECT_TRUE (f.perform (id));
        ASSERT_EQ (f.boxes.requests.size(), 1u);
        EXPECT_EQ (f.boxes.last().kind, Dialogs::Kind::localFile);
        EXPECT_EQ (f.boxes.last().initialFile, folder.getChildFile (page));
        EXPECT_TRUE (f.boxes.last().initialFile.existsAsFile());
    }

    // The language is still 3 from the last case, yet the address wins over the local zh_TW page.
    systemData->faqUrl = "https://example.org/faq";
    f.boxes.requests.clear();
    f.perform (faq);
    ASSERT_EQ (f.boxes.requests.size(), 1u);
    EXPECT_EQ (f.boxes.last().kind, Dialogs::Kind::webPage);
    EXPECT_EQ (f.boxes.last().text, "https://example.org/faq");
}

// The help's key tables name each command's first default key as the menus
// do, in every language: a changed default shows here.
TEST (CommandCenter, TheHelpsKeyTablesMatchTheDefaultKeys)
{
    Fixture f;
    const auto folder = HelpDocument::findFolder();
    ASSERT_NE (folder, File());

    for (int language : { 1, 2, 3 })
    {
        const auto page = HelpDocument::getPage (folder, language).loadFileAsString();
        SCOPED_TRACE (language);
        int rows = 0;

        // Each search starts one character after the previous hit, so the loop moves forward and
        // ends when indexOf returns -1.
        for (int at = page.indexOf ("data-command=\""); at >= 0; at = page.indexOf (at + 1, "data-command=\""))
        {
            // The row text begins at the attribute itself, so its first quote opens the command
            // ID: data-command="8244" reads as 8244, because getIntValue stops at the closing
            // quote. The first kbd element after it is the shown key; further keys in the row are
            // not compared.
            const auto row = page.substring (at, page.indexOf (at, "</tr>"));
            const CommandID id = row.fromFirstOccurrenceOf ("\"", false, false).getIntValue();
            const auto shown = row.fromFirstOccurrenceOf ("<kbd>", false, false).upToFirstOccurrenceOf ("</kbd>", false, false);

            ApplicationCommandInfo info (id);
            f.center().getCommandInfo (id, info);
            // Guards the [0] below. A command without a default key, such as "Paste transcript..."
            // would be if its key were removed, can't stand in the help's table.
            ASSERT_FALSE (info.defaultKeypresses.isEmpty()) << id;
            EXPECT_EQ (shown, ShortcutText::describe (info.defaultKeypresses[0])) << id;
            ++rows;
        }

        // Without a minimum, a page that is missing or has lost its data-command attributes would
        // pass with no comparison made.
        EXPECT_GE (rows, 10);
    }
}

// A web command with no address is disabled, not silent: "Share and discuss"
// and the system menu's "Official Website".
TEST (CommandCenter, WebCommandsWithoutAnAddressAreDisabled)
{
    Fixture f;

    // Builds the menu anew at each call, since an item's enabled state is fixed when the menu is
    // created.
    const auto websiteItemEnabled = []
    {
        const auto menu = CommandCenter::createSystemMenu(); // (the iterator keeps a reference)
        for (PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == CommandCenter::officialWebsiteItem)
                return it.getItem().isEnabled;

        // Reached when the loop finds no such item. ASSERT macros need a void function, so the
        // failure is recorded by hand and false returned.
        ADD_FAILURE() << "no Official Website item";
        return false;
    };

    // Text in the setting isn't enough: a file address and plain words disable both entries just
    // as an empty setting does, while the https addresses below enable them.
    for (auto* address : { "", "file:///etc/passwd", "not an address" })
    {
        SCOPED_TRACE (address);
        systemData->shareAndDiscussUrl = address;
        systemData->officialWebsiteUrl = address;
        commandManager->commandStatusChanged();
        EXPECT_FALSE (f.isEnabled (shareAndDiscuss));
        EXPECT_FALSE (websiteItemEnabled());
    }

    systemData->shareAndDiscussUrl = "https://example.org/forum";
    systemData->officialWebsiteUrl = "https://example.org/";
    // The same window now reports the command as enabled, so the address is looked at when asked
    // and not stored at start-up.
    EXPECT_TRUE (f.isEnabled (shareAndDiscuss));
    EXPECT_TRUE (websiteItemEnabled());

    f.boxes.requests.clear();
    EXPECT_TRUE (f.perform (shareAndDiscuss));
    ASSERT_EQ (f.boxes.requests.size(), 1u);
    EXPECT_EQ (f.boxes.last().kind, Dialogs::Kind::webPage);
    EXPECT_EQ (f.boxes.last().text, "https://example.org/forum");
}

TEST (CommandCenter, ManualSplitCutsAtThePlayCursor)
{
    Fixture f;
    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                     { { "0", "99999", "One" }, { "100000", "440999", "Two" } });
    ASSERT_TRUE (f.main.getController().openCourse (xml));
    f.model().highlightSentence (1, true);

    // The cursor 2 s into the second sentence's block.
    auto* block = f.model().getThumbSentences()[1];
    // The strip draws 70 * stripZoom pixels for one second, so two seconds into the sentence lie
    // 140 * stripZoom pixels right of the block's left edge.
    const int cursorX = block->getX() + roundToInt (2.0 * 70.0 * stripZoom);
    f.main.getStripContainer().setCursorX (cursorX);
    // Makes sure that the strip took the position unchanged; a clamped cursor would otherwise look
    // like a wrong cut.
    ASSERT_EQ (f.main.getStripContainer().getCursorX(), cursorX);

    EXPECT_TRUE (f.perform (manualSplit));
    ASSERT_EQ (f.model().getNumSentences(), 3);
    EXPECT_EQ (f.model().getSentenceStart (1), 100000);

    // The cut lies at the cursor's pixel (the cursor covers the pixel right of its x).
    const double onePixel = 44100.0 / 70.0 / stripZoom;
    EXPECT_NEAR (f.model().getSentenceStart (2), 100000 + 2.0 * 44100 + onePixel, onePixel);
    EXPECT_EQ (undoManager->getUndoDescription(), "Split sentence");
}

// The mixer holds the loop state and the button's picture has to follow it. The two loops are
// separate: switching on the sentence loop leaves the course loop's picture off, and a second call
// switches the sentence loop off again.
TEST (CommandCenter, LoopCommandsToggleTheMixersLoopsAndTheLoopPicture)
{
    Fixture f;
    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00", { { "0", "440999", "One" } });
    ASSERT_TRUE (f.main.getController().openCourse (xml));
    // Fetched after the course is opened and checked for null before it is used.
    auto* mixer = f.main.getController().getMixerPanel();
    ASSERT_NE (mixer, nullptr);
    auto& picture = f.main.getPagesContainer().getPopupButton();

    EXPECT_TRUE (f.perform (sentenceLoop));
    EXPECT_TRUE (mixer->isSentenceLoopOn());
    EXPECT_TRUE (picture.isSentenceLoopShown());
    EXPECT_FALSE (picture.isCourseLoopShown());

    EXPECT_TRUE (f.perform (courseLoop));
    EXPECT_TRUE (mixer->isCourseLoopOn());
    EXPECT_TRUE (picture.isCourseLoopShown());

    EXPECT_TRUE (f.perform (sentenceLoop));
    EXPECT_FALSE (mixer->isSentenceLoopOn());
    EXPECT_FALSE (picture.isSentenceLoopShown());
}

// The course's sentences as subtitles, in the format of the file the
// learner names (beside the recording at first); a failed write is told.
TEST (CommandCenter, ExportSubtitlesWritesTheFileTheLearnerNames)
{
    Fixture f;
    EXPECT_FALSE (f.isEnabled (exportSubtitles));

    // Three sentences for three cases: one with a second line of text in UTF-8, one with no text,
    // and one with characters that WebVTT must escape.
    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                     { { "0", "44099", "One", String::fromUTF8 ("\xe4\xb8\x80") },
                                       { "44100", "88199", "" },
                                       { "88200", "441000", "Three & <four>" } });
    ASSERT_TRUE (f.main.getController().openCourse (xml));
    EXPECT_TRUE (f.isEnabled (exportSubtitles));

    const auto target = testDocuments().getChildFile ("out.vtt");
    // Queues the file for the next chooser. The .vtt ending of the chosen name selects the format,
    // although the chooser suggests an .srt file.
    f.boxes.scriptFile (target);
    EXPECT_TRUE (f.perform (exportSubtitles));
    ASSERT_EQ (f.boxes.requests.size(), 1u);
    EXPECT_EQ (f.boxes.last().kind, Dialogs::Kind::saveFile);
    EXPECT_EQ (f.boxes.last().initialFile, xml.withFileExtension ("srt")) << "beside the recording";
    // The end sample belongs to the sentence: 44099 ends 44100 samples after the start, which is
    // 1.000 s. The sentence without text gives no cue, so the next one starts at 88200 / 44100 =
    // 2.000 s.
    EXPECT_EQ (target.loadFileAsString(), String::fromUTF8 ("WEBVTT\n\n00:00:00.000 --> 00:00:01.000\nOne\n\xe4\xb8\x80\n\n"
                                                           "00:00:02.000 --> 00:00:10.000\nThree &amp; &lt;four&gt;\n\n"));

    // Cancelled: nothing written, nothing said.
    EXPECT_TRUE (f.perform (exportSubtitles));
    // No file was queued this time. One more request is the chooser itself; a message after it
    // would have made three.
    EXPECT_EQ (f.boxes.requests.size(), 2u);

    // A place that can't take the file.
    const auto blocker = testDocuments().getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // An ordinary file takes the place of the folder, so no file can be created below it. The
    // count then grows by two, the chooser and the message about the failure.
    f.boxes.scriptFile (blocker.getChildFile ("out.srt"));
    EXPECT_TRUE (f.perform (exportSubtitles));
    ASSERT_EQ (f.boxes.requests.size(), 4u);
    EXPECT_EQ (f.boxes.last().kind, Dialogs::Kind::message);
    EXPECT_EQ (f.boxes.last().title, "Message");
    EXPECT_TRUE (f.boxes.last().text.startsWith ("The subtitles could not be exported.")) << f.boxes.last().text;
}

// "Export to Anki deck..." asks its dialog and the file, then writes the
// deck and says what it holds; a cancelled dialog writes nothing.
TEST (CommandCenter, ExportToAnkiDeckAsksThenWritesTheDeck)
{
    Fixture f;
    EXPECT_FALSE (f.isEnabled (exportAnkiDeck));

    const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                     { { "0", "44099", "One", String::fromUTF8 ("\xe4\xb8\x80") },
                                       { "44100", "88199", "Two", "", true },
                                       { "88200", "441000", "Three & <four>" } });
    ASSERT_TRUE (f.main.getController().openCourse (xml));
    EXPECT_TRUE (f.isEnabled (exportAnkiDeck));

    // Cancels the options dialog. The count stays at 1, so the file chooser isn't reached.
    f.boxes.script ({ 0 });
    EXPECT_TRUE (f.perform (exportAnkiDeck));
    ASSERT_EQ (f.boxes.requests.size(), 1u);
    EXPECT_EQ (f.boxes.last().kind, Dialogs::Kind::modalDialog);
    EXPECT_EQ (f.boxes.last().title, "Export to Anki deck");

    const auto target = testDocuments().getChildFile ("deck.apkg");
    f.boxes.scriptFile (target);
    EXPECT_TRUE (f.perform (exportAnkiDeck));
    // The cancelled dialog is request 0; the second run adds the dialog, the file chooser at index
    // 2 and the closing message, which makes 4.
    ASSERT_EQ (f.boxes.requests.size(), 4u);
    EXPECT_EQ (f.boxes.requests[2].kind, Dialogs::Kind::saveFile);
    // The suggested name differs from the course's folder name 2026-0101-1200-00, and the place is
    // the documents folder, not beside the recording as for subtitles.
    EXPECT_EQ (f.boxes.requests[2].initialFile, testDocuments().getChildFile ("Test course.apkg"));
    EXPECT_EQ (f.boxes.last().title, "Message");
    EXPECT_TRUE (f.boxes.last().text.startsWith ("The Anki deck is written: 3 notes, 3 cards.")) << f.boxes.last().text;
    // Looks at the size alone, as a sign that a deck with content was written; the deck's inside
    // is not examined here.
    EXPECT_GT (target.getSize(), 1000);
}
