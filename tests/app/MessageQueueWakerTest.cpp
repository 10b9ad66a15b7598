#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "app/MessageQueueWaker.h"

// More messages than JUCE's wake-up socket holds, and behind them one that
// runs a nested loop (as a box or a progress window does) waiting for a
// message posted after it. Without the waker that loop waits in poll() for
// ever (here: until its time limit) although the message is queued; with it
// the message arrives. Nothing else in this process posts messages.
TEST (MessageQueueWaker, AMessageStrandedBehindABurstIsDelivered)
{
    for (const bool withWaker : { false, true })
    {
        SCOPED_TRACE (withWaker ? "with the waker" : "without");
        runMessageLoopUntil ([] { return false; }, 50); // an empty queue

        std::unique_ptr<MessageQueueWaker> waker;

        if (withWaker)
            waker = std::make_unique<MessageQueueWaker> (50);

        bool later = false, nestedDone = false, arrived = false;

        for (int i = 0; i < 300; ++i)
            MessageManager::callAsync ([] {});

        MessageManager::callAsync ([&]
        {
            arrived = runMessageLoopUntil ([&] { return later; }, 3000);
            nestedDone = true;
        });

        MessageManager::callAsync ([&] { later = true; });

        ASSERT_TRUE (runMessageLoopUntil ([&] { return nestedDone; }, 20000));
        EXPECT_EQ (arrived, withWaker);
        EXPECT_TRUE (later);

        if (waker != nullptr)
        {
            EXPECT_GT (waker->getNumPosted(), 0);
            waker.reset();
        }
    }
}

