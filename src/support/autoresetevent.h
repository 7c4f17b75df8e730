#pragma once

// An auto-reset event: Set wakes one waiter, or the next one to wait when nobody waits yet;
// a successful wait resets it. Any thread may Set; waiting is meant for one thread.

#include <condition_variable>
#include <mutex>

class AutoResetEvent {
  public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    // Waits at most timeoutMs for the event. True when it was set (and is now reset), false
    // on time-out.
    bool Wait(int timeoutMs);
    // Clears a pending Set without waiting.
    void Reset();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};
