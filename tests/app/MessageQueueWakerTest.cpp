#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "app/MessageQueueWaker.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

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


// A nested loop (a box or a progress window closing) that found nothing to
// do, then a quit delivered by the loop around it: that loop goes back to
// poll() without looking at the quit, and every message posted after it is
// dropped, so only the waker's pipe can end the program.
TEST (MessageQueueWaker, AQuitAfterANestedLoopEndsTheLoop)
{
    runMessageLoopUntil ([] { return false; }, 50);
    MessageQueueWaker waker (20);

    MessageManager::callAsync ([]
    {
        MessageManager::getInstance()->runDispatchLoopUntil (5);
        JUCEApplicationBase::quit();
    });

    // A hang ends this test's process with a failure instead of its time limit.
    std::atomic<bool> ended { false };
    std::thread watchdog ([&ended]
    {
        for (int i = 0; i < 1200 && ! ended; ++i)
            Thread::sleep (50);

        if (! ended)
        {
            std::fprintf (stderr, "the message loop did not end after the quit\n");
            std::_Exit (1);
        }
    });

    MessageManager::getInstance()->runDispatchLoop();
    ended = true;
    watchdog.join();
    EXPECT_TRUE (MessageManager::getInstance()->hasStopMessageBeenSent());
}
