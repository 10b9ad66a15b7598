#include "app/MessageQueueWaker.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <unistd.h>
#endif

MessageQueueWaker::MessageQueueWaker (int period)
    : Thread ("Message queue waker"), periodMs (jmax (10, period))
{
   #if JUCE_LINUX || JUCE_BSD
    if (::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        // Reading the byte is all: the loop that woke for it then looks
        // whether it should end.
        LinuxEventLoop::registerFdCallback (wakePipe[0], [] (int fd)
        {
            char bytes[64];
            while (::read (fd, bytes, sizeof (bytes)) > 0) {}
        });
    }
    else
    {
        wakePipe[0] = wakePipe[1] = -1;
    }
   #endif

    startThread (Thread::Priority::low);
}

MessageQueueWaker::~MessageQueueWaker()
{
    stopThread (-1);

   #if JUCE_LINUX || JUCE_BSD
    if (wakePipe[0] >= 0)
    {
        LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
        ::close (wakePipe[0]);
        ::close (wakePipe[1]);
    }
   #endif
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

        if (auto* mm = MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->hasStopMessageBeenSent())
        {
           #if JUCE_LINUX || JUCE_BSD
            if (wakePipe[1] >= 0)
            {
                const char byte = 1;
                if (::write (wakePipe[1], &byte, 1) == 1)
                    ++quitWakes;
            }
           #endif
            continue;
        }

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
