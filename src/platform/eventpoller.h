#pragma once

// Readiness of many descriptors at once (Linux epoll), for a server that holds thousands of
// connections and waits for all of them with one call.
//
// Each descriptor is registered with a key of the caller's choosing, which Wait reports back
// with what the descriptor is ready for. Level-triggered: a descriptor stays reported while it
// is ready. Owned and used by one thread.

#include <cstdint>
#include <vector>

class EventPoller {
  public:
    struct Event {
        uint64_t key = 0;
        bool readable = false;  // data, end of stream or an error waits
        bool writable = false;
        bool failed = false;      // hung up or in error
        bool peerClosed = false;  // the peer has closed (at least its sending side), or failed
    };

    EventPoller();
    ~EventPoller();
    EventPoller(const EventPoller&) = delete;
    EventPoller& operator=(const EventPoller&) = delete;

    // False when the system refused the poller.
    bool IsValid() const { return fd_ >= 0; }

    // Watches fd for reading and/or writing (neither: only hang-ups and errors are reported),
    // and, with peerClose, for the peer's end of its sending (a socket whose data is not read
    // meanwhile). False with errno set when the system refused.
    bool Add(int fd, uint64_t key, bool read, bool write, bool peerClose = false);
    bool Change(int fd, uint64_t key, bool read, bool write, bool peerClose = false);
    // Stops watching fd; closing a descriptor stops it too.
    void Remove(int fd);

    // Waits at most timeoutMs (-1: for ever) and fills events with at most maxEvents ready
    // descriptors. Returns their number, 0 on time-out (or an interrupting signal), -1 on
    // error with errno set.
    int Wait(std::vector<Event>* events, int maxEvents, int timeoutMs);

  private:
    int fd_ = -1;
};
