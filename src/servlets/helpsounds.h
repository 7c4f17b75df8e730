#pragma once

// The sounds of a room's help message on the tournament server: "sounds/Beep.wav",
// "sounds/Beepone.wav" and "sounds/Beeptwo.wav" (relative to the working folder), played one
// after another on a thread of this object, so that the HTTP server thread that asks never
// waits for a sound.
//
// A burst of help messages plays few sets: a request is dropped while a set is playing and
// within minGapMs of the start of the last set played.
//
// Request may be called from any thread. The object owns its thread; the destructor waits
// for a set that plays to end.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SoundPlayer;

class HelpSounds {
  public:
    static constexpr int kDefaultGapMs = 10000;

    // The files are played through player in order; clockMs gives a monotonic time in
    // milliseconds (the steady clock when empty).
    HelpSounds(SoundPlayer& player, std::vector<std::string> files, int minGapMs,
               std::function<int64_t()> clockMs = {});
    ~HelpSounds();
    HelpSounds(const HelpSounds&) = delete;
    HelpSounds& operator=(const HelpSounds&) = delete;

    // Starts a set unless the rate limit drops it; true when started. Never blocks on a sound.
    bool Request();

    // The one set the help servlet uses: the system player and the three files. Made on first
    // use and kept until the process ends.
    static HelpSounds& Shared();

  private:
    void Run();

    SoundPlayer& player_;
    const std::vector<std::string> files_;
    const int minGapMs_;
    std::function<int64_t()> clockMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool playing_ = false;
    bool stopping_ = false;
    bool started_ = false;
    int64_t lastStartMs_ = 0;
    std::thread thread_;
};
