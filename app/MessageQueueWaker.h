#pragma once

#include "base/JuceHeader.h"

#include <atomic>

// Keeps the message loop from stalling with messages queued.
//
// On Linux JUCE wakes the message thread through a socket that holds at most
// 128 wake-up bytes; messages posted beyond that (a burst: opening a window
// or a course posts one update per label and button) are delivered only by
// the loop that is draining the queue. When one of those messages runs a
// modal loop (a box, the subtitle question, a progress window), the modal
// loop waits in poll() for a byte that never comes: the messages behind it -
// the timers' callbacks, the quit a signal asks for - are never delivered,
// and the window stops answering.
//
// Any message posted while no byte is waiting writes one and wakes the loop,
// which then delivers everything queued. So a thread of its own posts an
// empty message a few times a second (fewer while the message thread is
// busy and the earlier ones are still queued).
//
// Once the program has been told to quit, the framework drops every message
// posted; and when the quit was delivered by a nested loop (a box or a
// progress window that closed as the quit arrived), the outer loop may go
// back to poll() without looking at it: the program would then wait there for
// ever. After a quit the waker wakes the loop through a pipe of its own,
// which needs no message, until the loop has ended.
class MessageQueueWaker : private Thread
{
public:
    explicit MessageQueueWaker (int periodMs = 250);
    ~MessageQueueWaker() override;

    // Empty messages posted and delivered so far.
    int getNumPosted() const noexcept { return posted.load(); }
    int getNumDelivered() const noexcept { return shared->delivered.load(); }
    // Wake-ups sent through the pipe after a quit.
    int getNumQuitWakes() const noexcept { return quitWakes.load(); }

private:
    void run() override;

    struct Shared
    {
        std::atomic<int> delivered { 0 };
    };

    const int periodMs;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::atomic<int> posted { 0 };
    std::atomic<int> quitWakes { 0 };
    int wakePipe[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageQueueWaker)
};
