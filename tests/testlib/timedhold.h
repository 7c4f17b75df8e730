#pragma once

// Something another party holds on a thread of its own: `take` runs on that thread and says
// whether it holds; when it does, `give` runs there once Release is called or the longest time
// has passed, whichever comes first. Header only.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testenv {

class TimedHold {
  public:
    TimedHold(std::function<bool()> take, std::function<void()> give,
              std::chrono::milliseconds longest) {
        thread_ = std::thread([this, take = std::move(take), give = std::move(give), longest] {
            const bool taken = take();
            std::unique_lock<std::mutex> lock(mutex_);
            held_ = taken;
            started_ = true;
            changed_.notify_all();
            if (!taken) return;
            releasedByTime_ = !changed_.wait_for(lock, longest, [this] { return release_; });
            lock.unlock();
            give();
        });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return started_; });
    }
    ~TimedHold() { Release(); }
    TimedHold(const TimedHold&) = delete;
    TimedHold& operator=(const TimedHold&) = delete;

    bool Held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    // Lets go; returns once the holder has let go.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    // Whether the longest time ran out before Release was called.
    bool ReleasedByTime() {
        std::lock_guard<std::mutex> lock(mutex_);
        return releasedByTime_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool held_ = false;
    bool release_ = false;
    bool releasedByTime_ = false;
    std::thread thread_;
};

}  // namespace testenv
