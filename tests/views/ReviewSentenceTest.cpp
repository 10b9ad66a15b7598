// The review card's answer input and the card texts' extra menu, on real
// components in a window of the test display: keys go through the editor's
// own key handling, the "Incorrect!" box is answered by script.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "views/ViewTestSupport.h"
#include "course/CourseTestSupport.h"
#include "views/ReviewSentence.h"
#include "views/LearnSentence.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "prefs/VxLookAndFeel.h"

namespace
{
    struct CountingLookAndFeel : public VxLookAndFeel
    {
        void playAlertSound() override { ++alerts; }
        int alerts = 0;
    };

    struct ReviewCardFixture
    {
        explicit ReviewCardFixture (const String& foreignText, int allowedTries = 2, bool counted = true)
        {
            systemData->atMostWhenReviewWrong = allowedTries;
            systemData->transWhenReview = counted;
            card = std::make_unique<ReviewSentence> (thumbnail, 0, 44100, true);
            card->setLookAndFeel (&look);
            card->setForeignText (foreignText, false);
            card->setNeedReview (true);
            card->setBounds (0, 0, 590, 100);
            card->addListener (&listener);
            host.setSize (600, 110);
            host.addAndMakeVisible (*card);
            host.addToDesktop (ComponentPeer::windowIsTemporary);
            host.setVisible (true);
        }

        ~ReviewCardFixture()
        {
            card->setLookAndFeel (nullptr);
            card.reset();
        }

        TransTextEditor& editor() { return card->getAnswerEditor(); }

        // Types an answer into the open editor and presses Return.
        void answer (const String& typed)
        {
            editor().setText (typed, false);
            press (KeyPress::returnKey);
        }

        void escape() { press (KeyPress::escapeKey); }

        // The editor tells its listeners of Return and Escape by a message:
        // one posted after it has arrived once the loop reaches this one.
        void press (int key)
        {
            editor().keyPressed (KeyPress (key));
            bool delivered = false;
            MessageManager::callAsync ([&] { delivered = true; });
            runMessageLoopUntil ([&] { return delivered; }, 30000);
        }

        String selection() { return String (editor().getHighlightedRegion().getStart()) + "-"
                                    + String (editor().getHighlightedRegion().getEnd()); }

        String calls() const { return StringArray (listener.calls.data(), (int) listener.calls.size()).joinIntoString (", "); }

        ScopedServices services;
        ScriptedResponder boxes;
        CountingLookAndFeel look;
        AudioThumbnailCache cache { 1 };
        AudioThumbnail thumbnail { 64, *formatManager, cache };
        std::unique_ptr<ReviewSentence> card;
        RecordingSentenceListener listener;
        Component host;
    };

    int countBoxes (const ScriptedResponder& r, const String& title)
    {
        int n = 0;

        for (auto& request : r.requests)
            n += request.title == title ? 1 : 0;

        return n;
    }
}

// A wrong answer selects its first wrong word (or the wrong separator) for
// the next try; a right one (outer spaces aside) locks the card and is
// reported.
TEST (ReviewSentence, AnswersAreCheckedAndTheFirstWrongWordIsSelected)
{
    struct Case
    {
        const char* foreign;
        const char* typed;
        const char* selection; // after Return; empty: the answer matched
    };

    const Case cases[] = {
        { "Hello world",    "hello world",     "0-5" },   // case counts: "hello"
        { "Hello world.",   "Hello wrld.",     "7-10" },  // "rld" up to the full stop
        { "Hello world.",   "Hello world",     "11-11" }, // the end of the shorter text, clamped
        { "Hello world",    "Hello  world",    "6-7" },   // a double space inside counts
        { "Hello world",    "Hello,world",     "5-6" },   // a wrong separator alone
        { " Hello world",   "  Hello world  ", "" },      // outer spaces don't matter
    };

    for (auto& c : cases)
    {
        ReviewCardFixture f (c.foreign);
        ASSERT_TRUE (f.card->beginAnswer()) << c.typed;
        EXPECT_TRUE (f.editor().isEditing());
        EXPECT_FALSE (f.editor().isReadOnly());
        EXPECT_TRUE (f.editor().isCurrentlyModal (false));

        f.answer (c.typed);

        if (String (c.selection).isEmpty())
        {
            EXPECT_EQ (f.calls(), "reviewed counted") << c.typed;
            EXPECT_TRUE (f.editor().isReadOnly());
            EXPECT_FALSE (f.editor().isEditing());
            EXPECT_FALSE (f.editor().isCurrentlyModal (false));
            EXPECT_FALSE (f.card->beginAnswer()) << "an answered card doesn't open again";
            EXPECT_EQ (f.look.alerts, 0);
        }
        else
        {
            EXPECT_EQ (f.selection(), c.selection) << c.typed;
            EXPECT_EQ (f.calls(), "") << c.typed;
            EXPECT_FALSE (f.editor().isReadOnly()) << "the learner types the next try at once";
            EXPECT_EQ (f.look.alerts, 1);
            EXPECT_EQ (f.card->getTriesLeft(), 1);
        }
    }
}

// The tries: with N allowed, tries 1 .. N-1 only mark; try N shows
// "Incorrect!", and the failure counts once whatever the learner does next.
TEST (ReviewSentence, TheLastWrongTryCountsAsOneFailure)
{
    struct Case
    {
        const char* what;
        int allowed;
        bool counted;               // "TransWhenReview"
        std::vector<int> boxAnswers; // 1 "Try again", 0 "Cancel"
        bool escapeAndRetype;        // after the box: Escape, then the right answer
        const char* calls;
        int boxes;
    };

    const Case cases[] = {
        { "two tries, try again, then right",      2, true,  { 1 },    false, "failed, reviewed", 1 },
        { "one try, try again twice, then right",  1, true,  { 1, 1 }, false, "failed, reviewed", 2 },
        { "cancel, Escape gives the tries back",   2, true,  { 0 },    true,  "failed, stop, stop, reviewed", 1 },
        { "not counted: nothing fails",            2, false, { 1 },    false, "reviewed", 1 },
    };

    for (auto& c : cases)
    {
        ReviewCardFixture f ("Good morning", c.allowed, c.counted);
        for (auto a : c.boxAnswers)
            f.boxes.script ({ a });

        ASSERT_TRUE (f.card->beginAnswer());

        // Wrong until every scripted box has been answered.
        for (int i = 0; countBoxes (f.boxes, TRANS ("Incorrect!")) < (int) c.boxAnswers.size(); ++i)
        {
            ASSERT_LT (i, 10) << c.what;

            if (f.editor().isReadOnly())
                f.card->openForTyping();

            f.answer ("Good evening");
        }

        EXPECT_EQ (f.look.alerts, c.allowed - 1 + c.boxes) << c.what;

        const auto& box = f.boxes.last();
        EXPECT_EQ (box.title, TRANS ("Incorrect!"));
        EXPECT_EQ (box.buttons, StringArray (TRANS ("Try again"), TRANS ("Cancel")));
        EXPECT_EQ (box.kind, Dialogs::Kind::okCancel);

        if (c.escapeAndRetype)
        {
            // Cancel leaves the wrong answer in red, locked.
            EXPECT_TRUE (f.editor().isReadOnly()) << c.what;
            EXPECT_FALSE (f.editor().isCurrentlyModal (false));
            EXPECT_EQ (f.editor().getText(), "Good evening");
            f.card->openForTyping();
            f.escape();
            EXPECT_EQ (f.editor().getText(), "");
            EXPECT_TRUE (f.editor().isReadOnly());
            EXPECT_EQ (f.card->getTriesLeft(), c.allowed) << c.what;
            f.card->openForTyping();
        }

        f.answer ("Good morning");
        EXPECT_EQ (f.calls(), c.calls) << c.what;
        EXPECT_EQ (countBoxes (f.boxes, TRANS ("Incorrect!")), c.boxes) << c.what;
    }
}

// Escape empties and locks the editor and gives the tries back; a
// double-click opens it for typing unless it already holds the answer.
TEST (ReviewSentence, EscapeAndDoubleClick)
{
    ReviewCardFixture f ("A big red dog.", 3);
    ASSERT_TRUE (f.card->beginAnswer());
    f.answer ("A big blue dog.");
    f.answer ("A big bleu dog.");
    EXPECT_EQ (f.card->getTriesLeft(), 1);

    f.escape();
    EXPECT_EQ (f.editor().getText(), "");
    EXPECT_TRUE (f.editor().isReadOnly());
    EXPECT_FALSE (f.editor().isEditing());
    EXPECT_FALSE (f.editor().isCurrentlyModal (false));
    EXPECT_EQ (f.card->getTriesLeft(), 3);
    EXPECT_EQ (f.calls(), "");

    f.editor().mouseDoubleClick (makeMouseEvent (f.editor(), { 5, 5 }, { 5, 5 }, leftButton, 2));
    EXPECT_TRUE (f.editor().isEditing());
    EXPECT_FALSE (f.editor().isReadOnly());
    EXPECT_TRUE (f.editor().isCurrentlyModal (false));
    EXPECT_EQ (f.calls(), "stop") << "typing stops the player";

    f.answer ("A big red dog.");
    EXPECT_EQ (f.calls(), "stop, reviewed counted");

    f.editor().mouseDoubleClick (makeMouseEvent (f.editor(), { 5, 5 }, { 5, 5 }, leftButton, 2));
    EXPECT_FALSE (f.editor().isEditing()) << "the answered card stays locked";
    EXPECT_TRUE (f.editor().isReadOnly());
}

// Only a due card shows the answer editor and the interpret button; a
// card that leaves the review is never due again.
TEST (ReviewSentence, TheDueCardAsksInsteadOfShowingItsText)
{
    ReviewCardFixture f ("Hello world");
    EXPECT_TRUE (f.editor().isVisible());
    EXPECT_TRUE (f.card->getInterpretButton().isVisible());
    EXPECT_FALSE (f.card->getForeignLabel().isVisible());
    EXPECT_EQ (f.card->getInterpretButton().getBounds(), Rectangle<int> (1, 4, 22, 22));
    EXPECT_EQ (f.editor().getBounds(), Rectangle<int> (25, 30, 560, 35));
    EXPECT_TRUE (f.editor().isReadOnly());

    // The interpret button makes its card current before interpreting.
    f.card->buttonClicked (&f.card->getInterpretButton());
    EXPECT_EQ (f.calls(), "down, clicked 0");

    f.card->setNeedReview (false);
    EXPECT_FALSE (f.editor().isVisible());
    EXPECT_FALSE (f.card->getInterpretButton().isVisible());
    EXPECT_TRUE (f.card->getForeignLabel().isVisible());
    EXPECT_FALSE (f.card->beginAnswer());

    f.card->setNeedReview (true);
    EXPECT_FALSE (f.editor().isVisible()) << "due only once";
    EXPECT_FALSE (f.card->beginAnswer());
}

//==============================================================================
namespace
{
    struct MenuItemState
    {
        bool present = false, enabled = false;
    };

    MenuItemState findItem (const PopupMenu& menu, int id)
    {
        for (PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return { true, it.getItem().isEnabled };

        return {};
    }

    using Menu = TextLabel::TextEditorWithMenu;
}

// The extra items of a card text's menu: look-ups for a selection on both
// lines, the exercises on the foreign line only.
TEST (CardTextMenu, ItemsForTheSelection)
{
    ScopedServices services;
    ScriptedResponder pages;
    AudioThumbnailCache cache { 1 };
    AudioThumbnail thumbnail { 64, *formatManager, cache };
    LearnSentence card (thumbnail, 0, 44100);
    card.setForeignText ("A big red dog.", false);
    card.setNativeText ("native", false);

    struct Case
    {
        TextLabel* label;
        bool select;
        bool exercises;
    };

    const Case cases[] = {
        { &card.getForeignLabel(), true,  true },
        { &card.getForeignLabel(), false, true },
        { &card.getNativeLabel(),  true,  false },
    };

    for (auto& c : cases)
    {
        c.label->showEditor();
        auto* editor = dynamic_cast<Menu*> (c.label->getCurrentTextEditor());
        ASSERT_NE (editor, nullptr);
        editor->setHighlightedRegion (c.select ? Range<int> (2, 5) : Range<int>());

        PopupMenu menu;
        editor->addPopupMenuItems (menu, nullptr);

        for (int id : { Menu::googleTranslateItem, Menu::baiduTranslateItem, Menu::wikipediaItem })
        {
            EXPECT_TRUE (findItem (menu, id).present) << id;
            EXPECT_EQ (findItem (menu, id).enabled, c.select) << id;
        }

        for (int id : { Menu::clozeItem, Menu::transcribeItem })
        {
            EXPECT_EQ (findItem (menu, id).present, c.exercises) << id;
            EXPECT_EQ (findItem (menu, id).enabled, c.exercises && c.select) << id;
        }

        c.label->hideEditor (true);
    }

    // The look-ups open web pages (recorded here, never launched).
    card.getForeignLabel().showEditor();
    auto* editor = dynamic_cast<Menu*> (card.getForeignLabel().getCurrentTextEditor());
    editor->setHighlightedRegion ({ 2, 9 });

    for (int id : { Menu::googleTranslateItem, Menu::baiduTranslateItem, Menu::wikipediaItem })
        editor->performPopupMenuAction (id);

    ASSERT_EQ (pages.requests.size(), 3u);
    EXPECT_EQ (pages.requests[0].kind, Dialogs::Kind::webPage);
    EXPECT_EQ (pages.requests[0].text, "https://translate.google.com/#auto/zh-CN/big%20red");
    EXPECT_EQ (pages.requests[1].text, "https://fanyi.baidu.com/#en/zh/big%20red");
    EXPECT_EQ (pages.requests[2].text, "https://zh.wikipedia.org/wiki/big%20red");
    card.getForeignLabel().hideEditor (true);
}

// "Cloze" and "Transcribe" rewrite the two texts from the stored foreign
// text (not the editor's unsaved contents) and join the card's own
// sentence to the review.
TEST (CardTextMenu, ClozeAndTranscribe)
{
    struct Case
    {
        int item;
        const char* stored;
        const char* edited;   // the editor's unsaved contents
        Range<int> selection; // in the editor
        bool inReview;
        const char* calls;
        const char* foreign;
        const char* native;
    };

    const Case cases[] = {
        { Menu::clozeItem, "A big red dog.", "A big red dog.", { 2, 9 }, false,
          "foreign big red, native A ____ ____ dog., join", "big red", "A ____ ____ dog." },
        { Menu::clozeItem, "A big red dog.", "A big red dog.", { 1, 6 }, true, // " big " trimmed
          "foreign big, native A ____ red dog.", "big", "A ____ red dog." },
        { Menu::transcribeItem, "A big red dog.", "A big red dog.", { 6, 9 }, false,
          "foreign , native A big *red* dog., join", "", "A big *red* dog." },
        { Menu::clozeItem, "A big red dog.", "A big green dog.", { 6, 11 }, false, // not in the stored text
          "", "A big red dog.", "" },
    };

    for (auto& c : cases)
    {
        ScopedServices services;
        AudioThumbnailCache cache { 1 };
        AudioThumbnail thumbnail { 64, *formatManager, cache };
        LearnSentence card (thumbnail, 0, 44100);
        RecordingSentenceListener listener;
        card.addListener (&listener);
        card.setForeignText (c.stored, false);
        card.setNeedReview (c.inReview);

        card.getForeignLabel().showEditor();
        auto* editor = dynamic_cast<Menu*> (card.getForeignLabel().getCurrentTextEditor());
        ASSERT_NE (editor, nullptr);
        editor->setText (c.edited, false);
        editor->setHighlightedRegion (c.selection);
        editor->performPopupMenuAction (c.item);

        EXPECT_EQ (StringArray (listener.calls.data(), (int) listener.calls.size()).joinIntoString (", "), c.calls);
        EXPECT_EQ (card.getForeignText(), c.foreign);
        EXPECT_EQ (card.getNativeText(), c.native);

        EXPECT_EQ (card.getForeignLabel().isBeingEdited(), String (c.calls).isEmpty())
            << "the editor closes on a change (its old text doesn't come back), stays on none";

        card.getForeignLabel().hideEditor (true);
        EXPECT_EQ (card.getForeignText(), c.foreign);
    }
}

TEST (CardTextMenu, ClozeMakesOneBlankPerWord)
{
    EXPECT_EQ (PageSentence::clozeText ("A big red dog.", "big red"), "A ____ ____ dog.");
    EXPECT_EQ (PageSentence::clozeText ("red, red wine", "red"), "____, red wine");
    EXPECT_EQ (PageSentence::clozeText ("one", "one"), "____");
    EXPECT_EQ (PageSentence::clozeText ("one", "two"), "one");
}

// After a checked answer the reference word where it went wrong can be heard
// alone (Ctrl+R in the answer box); a right answer leaves nothing to replay.
TEST (ReviewSentence, CtrlRReplaysTheWrongWordAlone)
{
    struct Case
    {
        const char* foreign;
        const char* typed;
        int word; // -1: nothing to replay
    };

    const Case cases[] = {
        { "The cat sat down.", "The cat sad down.", 2 },
        { "The cat sat down.", "The cat", 2 },        // stopped short: the next word
        { "Hello world.", "Hello world", 1 },         // the full stop belongs to the word
        { "Hello world.", "Hello world. Again", -1 }, // more than the sentence: no word of it
        { "Hello world.", "Hello world.", -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ReviewCardFixture f (c.foreign, 3);
        ASSERT_TRUE (f.card->beginAnswer());
        f.answer (c.typed);
        EXPECT_EQ (f.card->getWrongWord(), c.word);
        f.listener.calls.clear();

        const bool handled = f.editor().keyPressed (TransTextEditor::replayWrongWordKey());
        EXPECT_EQ (handled, c.word >= 0);
        EXPECT_EQ (f.calls(), c.word >= 0 ? "word " + String (c.word) + " alone" : String());
    }
}

// A click on a word of a learning card's foreign text picks the card and
// plays from that word; a click beside the words only picks the card.
TEST (ReviewSentence, AClickOnAWordPlaysFromIt)
{
    ScopedServices services;
    AudioThumbnailCache cache { 1 };
    AudioThumbnail thumbnail { 64, *formatManager, cache };
    LearnSentence card (thumbnail, 0, 44100);
    RecordingSentenceListener listener;
    card.addListener (&listener);
    card.setForeignText ("Once upon a time.", false);
    card.setBounds (0, 0, 590, 100);

    auto& label = card.getForeignLabel();
    const auto boxes = label.getWordBoxes();
    ASSERT_EQ (boxes.size(), 4);

    for (int word = 0; word < 4; ++word)
    {
        listener.calls.clear();
        const auto at = boxes.getBox (word).getCentre();
        label.mouseUp (makeMouseEvent (label, at, at));
        EXPECT_EQ (StringArray (listener.calls.data(), (int) listener.calls.size()).joinIntoString (", "),
                   "clicked -1, word " + String (word));
    }

    listener.calls.clear();
    const Point<float> beside (boxes.getBox (3).getRight() + 60.0f, boxes.getBox (3).getCentreY());
    label.mouseUp (makeMouseEvent (label, beside, beside));
    EXPECT_EQ (StringArray (listener.calls.data(), (int) listener.calls.size()).joinIntoString (", "), "clicked -1");

    // A drag is no click.
    listener.calls.clear();
    const auto from = boxes.getBox (0).getCentre();
    label.mouseUp (makeMouseEvent (label, boxes.getBox (1).getCentre(), from));
    EXPECT_EQ (StringArray (listener.calls.data(), (int) listener.calls.size()).joinIntoString (", "), "clicked -1");
}
