#include "app/MessageQueueWaker.h"

MessageQueueWaker::MessageQueueWaker (int period)
    : Thread ("Message queue waker"), periodMs (jmax (10, period))
{
    startThread (Thread::Priority::low);
}

MessageQueueWaker::~MessageQueueWaker()
{
    stopThread (-1);
}

void MessageQueueWaker::run()
{
    // Outstanding messages are held to a few, but one still goes out every
    // two seconds: those few may be among the stranded ones.
    constexpr int maxOutstanding = 4;
    uint32 lastPost = 0;

    while (! threadShouldExit())
    {
        wait (periodMs);

        if (threadShouldExit())
            break;

        const auto now = Time::getMillisecondCounter();
        const int outstanding = posted.load() - shared->delivered.load();

        if (outstanding >= maxOutstanding && now - lastPost < 2000)
            continue;

        // The message keeps the counter alive, not the waker (it may be
        // delivered after the waker is gone).
        if (MessageManager::callAsync ([s = shared] { ++s->delivered; }))
        {
            ++posted;
            lastPost = now;
        }
    }
}
