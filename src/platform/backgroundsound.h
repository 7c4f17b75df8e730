#pragma once

// Wave files played one after another on a thread of this object, so that the caller (the
// quiz-room window's thread) never waits for a sound.
//
// At most kMaxPending sounds wait; more are dropped. PlayAlone drops every waiting sound
// first, so a new beep is not held up behind old ones; a sound already playing plays to its
// end (the room's sounds last well under a second).
//
// Any thread may call Play and PlayAlone. The object owns its thread; the destructor waits for
// the sound that plays to end and drops the rest.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class SoundPlayer;

class BackgroundSound {
  public:
    static constexpr size_t kMaxPending = 4;

    explicit BackgroundSound(SoundPlayer& player);
    ~BackgroundSound();
    BackgroundSound(const BackgroundSound&) = delete;
    BackgroundSound& operator=(const BackgroundSound&) = delete;

    // Queues the file; false when it was dropped because kMaxPending wait already.
    bool Play(const std::string& path);
    // Drops the waiting sounds, then queues the file.
    void PlayAlone(const std::string& path);
    // Blocks until nothing plays or waits. For tests and shutdown.
    void WaitIdle();

  private:
    void Run();

    SoundPlayer& player_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> pending_;
    bool playing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
