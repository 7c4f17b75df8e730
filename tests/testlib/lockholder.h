#pragma once

// Holds a mutex on another thread from construction until destruction, so that a test can
// watch what a lock time-out does on its own thread.

#include <atomic>
#include <chrono>
#include <thread>

namespace testenv {

template <typename Mutex>
class LockHolder {
public:
    explicit LockHolder(Mutex* mutex) {
        thread_ = std::thread([this, mutex] {
            mutex->lock();
            held_ = true;
            while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mutex->unlock();
        });
        while (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LockHolder() {
        release_ = true;
        thread_.join();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    std::thread thread_;
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
};

}  // namespace testenv
