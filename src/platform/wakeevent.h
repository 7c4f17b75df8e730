#pragma once

// An automatic-reset event that one thread signals and another waits for, alone or in a
// poll set together with sockets (through Fd).
//
// Signal may be called from any thread; Wait and Clear belong to the waiting thread.

class WakeEvent {
  public:
    // Not signalled at creation. IsValid is false when the system refused the event.
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    bool IsValid() const { return fd_ >= 0; }
    void Signal();
    // Waits at most timeoutMs for the event; true when it was signalled. Either way the event
    // is not signalled afterwards.
    bool Wait(int timeoutMs);
    // Takes back a pending signal without waiting.
    void Clear();
    // Readable while signalled.
    int Fd() const { return fd_; }

  private:
    int fd_ = -1;
};
