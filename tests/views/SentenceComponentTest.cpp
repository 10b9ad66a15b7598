/*
 * Checks how a sentence card passes text edits on to its listeners. The recorders share one log,
 * so calls to different listeners can be compared as a single sequence. The test sets texts with
 * and without notification, lets a listener drop itself and another in the middle of a round, and
 * ends with the card's sample range and flags.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "base/Globals.h"
#include "views/LearnSentence.h"

namespace
{
    struct Recorder : public SentenceComponent::Listener
    {
        Recorder (std::vector<String>& calls, const String& name) : log (calls), id (name) {}

        void sentenceToFrontRequested (SentenceComponent*) override {}
        void sentenceStartChanged (SentenceComponent*) override {}
        void sentenceEndChanged (SentenceComponent*) override {}
        void sentenceSplitRequested (SentenceComponent*, int) override {}
        void sentenceMouseDown (SentenceComponent*) override {}
        void sentenceDragged (SentenceComponent*, int) override {}
        void sentenceClicked (SentenceComponent*, int) override {}
        void foreignTextEdited (SentenceComponent*, const String& text) override
        {
            // Logged before onCall runs, so a recorder that removes itself there still leaves its
            // entry.
            log.push_back (id + ":" + text);

            if (onCall)
                onCall();
        }
        void nativeTextEdited (SentenceComponent*, const String& text) override { log.push_back (id + ":native:" + text); }
        void stopPlaybackRequested (SentenceComponent*) override {}
        void sentenceReviewed (SentenceComponent*, bool) override {}
        void sentenceReviewFailed (SentenceComponent*) override {}
        void sentenceJoinReviewRequested (SentenceComponent*) override {}

        // Held by reference: the vector must outlive the recorders, so it is declared before them.
        std::vector<String>& log;
        String id;
        std::function<void()> onCall;
    };
}

TEST (SentenceComponent, CallsEachListenerOnceFromTheLastAdded)
{
    ScopedServices services;
    AudioThumbnailCache cache (1);
    AudioThumbnail thumbnail (64, *formatManager, cache);
    LearnSentence card (thumbnail, 10, 20);

    std::vector<String> log;
    Recorder first (log, "first"), second (log, "second"), third (log, "third");
    card.addListener (&first);
    card.addListener (&second);
    // Adding a listener twice neither doubles its call nor moves it: with first moved behind
    // second, the log would read third, first, second.
    card.addListener (&first);
    card.addListener (&third);

    card.setForeignText ("hello", true);
    EXPECT_EQ (log, (std::vector<String> { "third:hello", "second:hello", "first:hello" }));
    EXPECT_EQ (card.getForeignText(), "hello");

    // Without notification nobody hears of it.
    log.clear();
    card.setNativeText (String::fromUTF8 ("你好"), false);
    EXPECT_TRUE (log.empty());

    // A listener that removes others while being called.
    log.clear();
    third.onCall = [&] { card.removeListener (&third); card.removeListener (&second); };
    card.setForeignText ("again", true);
    // third is called first and takes second out before its turn; first is still reached, exactly
    // once, although the list shrank by two during the round.
    EXPECT_EQ (log, (std::vector<String> { "third:again", "first:again" }));

    EXPECT_EQ (card.getStartSample(), 10);
    EXPECT_EQ (card.getEndSample(), 20);
    card.setNeedReview (true);
    card.setSelected (true);
    EXPECT_TRUE (card.isNeedReview());
    EXPECT_TRUE (card.isSelected());
}
