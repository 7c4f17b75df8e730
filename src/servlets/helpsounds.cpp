/*
 * Plays a set of sound files on a thread of its own. Request only sets pending_ and wakes Run,
 * which turns it into playing_ and plays without the lock, so that callers can be refused at once
 * meanwhile.
 */
#include "servlets/helpsounds.h"

#include <utility>

#include "platform/soundplayer.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

HelpSounds::HelpSounds(SoundPlayer& player, std::vector<std::string> files, int minGapMs,
                       std::function<int64_t()> clockMs)
    : player_(player),
      files_(std::move(files)),
      minGapMs_(minGapMs),
      clockMs_(clockMs ? std::move(clockMs) : std::function<int64_t()>(SteadyMs)),
      thread_([this] { Run(); }) {}

HelpSounds::~HelpSounds() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool HelpSounds::Request() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int64_t now = clockMs_();
        // started_ lets the first request through whatever the clock reads. With a gap of 10000
        // and a start at 20000, 29999 is refused and 30000 accepted if nothing plays.
        if (pending_ || playing_ || (started_ && now - lastStartMs_ < minGapMs_)) return false;
        pending_ = true;
        started_ = true;
        lastStartMs_ = now;
    }
    wake_.notify_all();
    return true;
}

void HelpSounds::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        // Tested before pending_, so a set asked for but not begun is dropped at destruction.
        if (stopping_) return;
        pending_ = false;
        playing_ = true;
        lock.unlock();
        for (const std::string& file : files_) {
            if (!player_.PlayWave(file)) LogInfo("Unable to play %s", file.c_str());
        }
        lock.lock();
        playing_ = false;
    }
}

HelpSounds& HelpSounds::Shared() {
    // Never destroyed: the process may end while a sound plays.
    static HelpSounds* shared = new HelpSounds(
        SystemSoundPlayer(), {"sounds/Beep.wav", "sounds/Beepone.wav", "sounds/Beeptwo.wav"},
        kDefaultGapMs);
    return *shared;
}
