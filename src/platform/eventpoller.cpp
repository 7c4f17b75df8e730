/*
 * Keeps one epoll instance and translates between its event bits and plain flags. Add and Change
 * hand the kernel an interest mask with the caller's key, and Wait turns the kernel's ready list
 * into Event records. No table of descriptors is kept here, so the key is all that links an event
 * to its connection.
 */
#include "platform/eventpoller.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

namespace {

uint32_t Mask(bool read, bool write, bool peerClose) {
    return (read ? EPOLLIN : 0u) | (write ? EPOLLOUT : 0u) | (peerClose ? EPOLLRDHUP : 0u);
}

}  // namespace

EventPoller::EventPoller() : fd_(::epoll_create1(EPOLL_CLOEXEC)) {}

EventPoller::~EventPoller() {
    if (fd_ >= 0) ::close(fd_);
}

bool EventPoller::Add(int fd, uint64_t key, bool read, bool write, bool peerClose) {
    struct epoll_event event = {};
    event.events = Mask(read, write, peerClose);
    event.data.u64 = key;
    return ::epoll_ctl(fd_, EPOLL_CTL_ADD, fd, &event) == 0;
}

// Replaces the whole registration, key included: an interest that is not passed again is dropped.
bool EventPoller::Change(int fd, uint64_t key, bool read, bool write, bool peerClose) {
    struct epoll_event event = {};
    event.events = Mask(read, write, peerClose);
    event.data.u64 = key;
    return ::epoll_ctl(fd_, EPOLL_CTL_MOD, fd, &event) == 0;
}

void EventPoller::Remove(int fd) {
    struct epoll_event unused = {};
    ::epoll_ctl(fd_, EPOLL_CTL_DEL, fd, &unused);
}

int EventPoller::Wait(std::vector<Event>* events, int maxEvents, int timeoutMs) {
    // epoll_wait rejects a maximum of 0 with EINVAL, so at least one slot is offered.
    std::vector<struct epoll_event> ready(static_cast<size_t>(maxEvents > 0 ? maxEvents : 1));
    int count = ::epoll_wait(fd_, ready.data(), static_cast<int>(ready.size()), timeoutMs);
    events->clear();
    if (count < 0) return errno == EINTR ? 0 : -1;
    for (int i = 0; i < count; ++i) {
        Event event;
        event.key = ready[i].data.u64;
        // The kernel reports EPOLLHUP and EPOLLERR even when not asked for.
        event.readable = (ready[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0;
        event.writable = (ready[i].events & EPOLLOUT) != 0;
        event.failed = (ready[i].events & (EPOLLHUP | EPOLLERR)) != 0;
        event.peerClosed = (ready[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
        events->push_back(event);
    }
    return count;
}
