#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/MainAreaWindow.h"
#include "course/CourseTestSupport.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseIds.h"
#include "workflow/SentenceMoveGatherer.h"

// A round of the message loop: the moves in it, then the end of the round.
// What was carried out ("5" at once, "[7]" at the round's end).
namespace
{
    String playRounds (SentenceMoveGatherer& g, int& current, int count, const std::vector<std::vector<int>>& rounds)
    {
        StringArray done;

        for (auto& round : rounds)
        {
            for (int step : round)
            {
                const auto d = g.add (step, current, count);

                if (d.moveNow)
                {
                    current = d.target;
                    done.add (String (current));
                }
            }

            // (A move at the round's end opens a round of its own.)
            if (const int target = g.endOfRound(); target >= 0)
                done.add ("[" + String (current = target) + "]");
        }

        // Rounds with nothing left to gather.
        while (g.isRoundOpen())
            if (const int target = g.endOfRound(); target >= 0)
                done.add ("[" + String (current = target) + "]");

        return done.joinIntoString (" ");
    }
}

TEST (SentenceMoveGatherer, OneMoveARoundIsCarriedOutAtOnce)
{
    struct Case { const char* what; int start, count; std::vector<std::vector<int>> rounds; const char* done; int end; };
    const Case cases[] = {
        { "next, round by round", 0, 5, { { 1 }, { 1 }, { 1 } }, "1 2 3", 3 },
        { "previous from the first goes round", 0, 5, { { -1 }, { -1 } }, "4 3", 3 },
        { "next from the last goes round", 4, 5, { { 1 } }, "0", 0 },
        { "no current sentence", -1, 5, { { 1 } }, "0", 0 },
        { "no current sentence, previous", -1, 5, { { -1 } }, "4", 4 },
        { "one sentence", 0, 1, { { 1 }, { -1 } }, "0 0", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SentenceMoveGatherer g;
        int current = c.start;
        EXPECT_EQ (playRounds (g, current, c.count, c.rounds), c.done);
        EXPECT_EQ (current, c.end);
        EXPECT_FALSE (g.hasGathered());
    }
}

// A held key: thousands of moves in one round cost one move at once and one
// at the round's end, which leads where all of them together lead.
TEST (SentenceMoveGatherer, ABurstIsGatheredIntoOneMove)
{
    struct Case { const char* what; int start, count; std::vector<int> burst; const char* done; int end; };

    std::vector<int> nexts (3000, 1), mixed;

    for (int i = 0; i < 1000; ++i)
        mixed.push_back (i % 3 == 0 ? -1 : 1); // 334 back, 666 on

    const Case cases[] = {
        { "3000 next over 150", 0, 150, nexts, "1 [0]", 0 },       // 3000 = 20 rounds of the course
        { "3000 next from 10", 10, 150, nexts, "11 [10]", 10 },
        { "mixed", 5, 150, mixed, "4 [37]", 37 },                  // 5 - 1 = 4 at once, then 4 + 333 = 337 -> 37
        { "two moves", 0, 150, { 1, 1 }, "1 [2]", 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SentenceMoveGatherer g;
        int current = c.start;
        EXPECT_EQ (playRounds (g, current, c.count, { c.burst }), c.done);
        EXPECT_EQ (current, c.end);
    }

    // Another command takes the gathered target first; the round goes on.
    {
        SentenceMoveGatherer g;
        EXPECT_TRUE (g.add (1, 0, 10).moveNow);
        EXPECT_FALSE (g.add (1, 1, 10).moveNow);
        EXPECT_FALSE (g.add (1, 1, 10).moveNow);
        EXPECT_EQ (g.takeGathered(), 3);
        EXPECT_EQ (g.takeGathered(), -1);
        EXPECT_FALSE (g.add (-1, 3, 10).moveNow);
        EXPECT_EQ (g.endOfRound(), 2);
        EXPECT_EQ (g.endOfRound(), -1);
    }

    // Another move (a click, the first sentence) drops what was gathered.
    SentenceMoveGatherer g;
    EXPECT_TRUE (g.add (1, 0, 10).moveNow);
    EXPECT_FALSE (g.add (1, 1, 10).moveNow);
    g.clear();
    EXPECT_EQ (g.endOfRound(), -1);
    EXPECT_TRUE (g.add (1, 5, 10).moveNow);
}

// In the window: a burst of next and previous keys is answered with a
// handful of sentence loads, not one per key, and ends where the keys lead.
TEST (SentenceMoveGatherer, TheWindowFollowsAHeldKey)
{
    ScopedServices services;
    ScriptedResponder boxes;
    std::vector<TestSentence> sentences;

    for (int i = 0; i < 150; ++i)
        sentences.push_back ({ String (i * 2940), String (i * 2940 + 2939) });

    MainAreaWindow w;
    ASSERT_TRUE (w.controller().openCourse (makeTestCourse (SystemData::getTempFolder(), "2026-1216-1010-00",
                                                            sentences, 0, 150 * 2940)));
    auto& player = w.controller().getPlayer();
    const int loadsBefore = player.getNumLoads();

    // The keys as the window gets them from the display: one after another,
    // before the message loop comes round.
    auto* mappings = commandManager->getKeyMappings();

    for (int i = 0; i < 2000; ++i)
        mappings->keyPressed (KeyPress (KeyPress::downKey), &w.main);

    for (int i = 0; i < 700; ++i)
        mappings->keyPressed (KeyPress (KeyPress::upKey), &w.main);

    runMessageLoopUntil ([] { return false; }, 200);
    EXPECT_EQ (w.model().getCurrentIndex(), (2000 - 700) % 150); // 100
    EXPECT_LE (player.getNumLoads() - loadsBefore, 3);

    // A single key is still answered at once.
    w.key (KeyPress (KeyPress::downKey));
    EXPECT_EQ (w.model().getCurrentIndex(), 101);

    // A mark pressed behind a burst marks the sentence the burst went to.
    for (int i = 0; i < 30; ++i)
        mappings->keyPressed (KeyPress (KeyPress::downKey), &w.main);

    mappings->keyPressed (KeyPress ('j', ModifierKeys::ctrlModifier, 0), &w.main);
    EXPECT_EQ (w.model().getCurrentIndex(), 131);
    EXPECT_TRUE ((bool) w.model().getSentenceProperty (131, CourseIds::NeedReview));
    EXPECT_FALSE ((bool) w.model().getSentenceProperty (102, CourseIds::NeedReview));
    runMessageLoopUntil ([] { return false; }, 100);
}
