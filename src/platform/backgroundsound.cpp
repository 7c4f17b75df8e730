/*
 * Runs a queue that callers fill under mutex_ and the thread in Run empties, one file at a time.
 * wake_ tells that thread of new files or of the end, and idle_ tells WaitIdle that nothing plays
 * or waits.
 */
#include "platform/backgroundsound.h"

#include "platform/soundplayer.h"

BackgroundSound::BackgroundSound(SoundPlayer& player)
    : player_(player), thread_([this] { Run(); }) {}

BackgroundSound::~BackgroundSound() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

bool BackgroundSound::Play(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The sound being played has left the queue already, so it does not count towards the
        // limit.
        if (pending_.size() >= kMaxPending) return false;
        pending_.push_back(path);
    }
    wake_.notify_one();
    return true;
}

void BackgroundSound::PlayAlone(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.clear();
        pending_.push_back(path);
    }
    wake_.notify_one();
}

void BackgroundSound::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !playing_ && pending_.empty(); });
}

void BackgroundSound::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) break;
        std::string path = pending_.front();
        pending_.pop_front();
        playing_ = true;
        // The lock is released while the sound plays, so that Play and PlayAlone need not wait for
        // it.
        lock.unlock();
        player_.PlayWave(path);
        lock.lock();
        playing_ = false;
        if (pending_.empty()) idle_.notify_all();
    }
    playing_ = false;
    idle_.notify_all();
}
