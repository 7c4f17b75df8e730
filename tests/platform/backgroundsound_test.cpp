#include "platform/backgroundsound.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/soundplayer.h"
#include "platform/tonewave.h"
#include "testlib/scopedenv.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// A player whose sounds last until the test lets them end; it notes what it played.
class HeldPlayer : public SoundPlayer {
  public:
    bool PlayWave(const std::string& path) override {
        std::unique_lock<std::mutex> lock(mutex_);
        started_.push_back(path);
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_ >= started_.size(); });
        return path.find("bad") == std::string::npos;
    }
    // Waits until n sounds have started.
    void WaitStarted(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= n; });
    }
    // Lets every sound end, those to come included.
    void ReleaseAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = static_cast<size_t>(-1);
        changed_.notify_all();
    }
    std::vector<std::string> Started() {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> started_;
    size_t released_ = 0;
};

using Paths = std::vector<std::string>;

TEST(BackgroundSound, CallersNeverWaitAndTheQueueIsBounded) {
    HeldPlayer player;
    BackgroundSound sound(player);
    // The first sound plays (and is held); the caller went on.
    EXPECT_TRUE(sound.Play("one.wav"));
    player.WaitStarted(1);
    for (size_t i = 0; i < BackgroundSound::kMaxPending; ++i)
        EXPECT_TRUE(sound.Play("wait" + std::to_string(i) + ".wav"));
    EXPECT_FALSE(sound.Play("dropped.wav")) << "a full queue drops the sound";
    player.ReleaseAll();
    sound.WaitIdle();
    EXPECT_EQ((Paths{"one.wav", "wait0.wav", "wait1.wav", "wait2.wav", "wait3.wav"}),
              player.Started());
}

TEST(BackgroundSound, PlayAloneDropsWhatWaitsAndAFailedSoundStopsNothing) {
    HeldPlayer player;
    BackgroundSound sound(player);
    sound.Play("bad-one.wav");
    player.WaitStarted(1);
    sound.Play("old1.wav");
    sound.Play("old2.wav");
    sound.PlayAlone("beep.wav");
    player.ReleaseAll();
    sound.WaitIdle();
    EXPECT_EQ((Paths{"bad-one.wav", "beep.wav"}), player.Started())
        << "the playing sound ends, the waiting ones are dropped";
    // The worker goes on after a sound that could not be played.
    EXPECT_TRUE(sound.Play("after.wav"));
    sound.WaitIdle();
    EXPECT_EQ("after.wav", player.Started().back());
}

// The system's player is "aplay" from PATH; here a script stands in for it that either plays
// (ends with 0) or finds no sound device (ends with 1, as aplay does).
class FakeAplay {
  public:
    explicit FakeAplay(int exitCode) {
        folder_ = testenv::WorkFolder() + "/fakeaplay" + std::to_string(exitCode);
        mkdir(folder_.c_str(), 0755);
        unlink(Log().c_str());
        const std::string script = folder_ + "/aplay";
        EXPECT_TRUE(testenv::WriteFile(script, "#!/bin/sh\necho \"$@\" >> " + Log() + "\nexit " +
                                                   std::to_string(exitCode) + "\n"));
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        path_ = std::make_unique<testenv::ScopedEnv>(
            "PATH", (folder_ + ":" + (path != nullptr ? path : "")).c_str());
    }
    std::string Log() const { return folder_ + "/played.txt"; }

  private:
    std::string folder_;
    std::unique_ptr<testenv::ScopedEnv> path_;
};

TEST(BackgroundSound, AGeneratedBeepThroughTheSystemPlayerWithAndWithoutADevice) {
    const std::string beep = testenv::WorkFolder() + "/beep.wav";
    ASSERT_EQ(0, WriteToneWaveFile(beep, 1000, 500));
    for (int exitCode : {0, 1}) {
        FakeAplay aplay(exitCode);
        EXPECT_EQ(exitCode == 0, SystemSoundPlayer().PlayWave(beep)) << exitCode;
        EXPECT_EQ("-q -- " + beep + "\n", testenv::ReadFile(aplay.Log()));
        BackgroundSound sound(SystemSoundPlayer());
        sound.Play(beep);
        sound.WaitIdle();
        EXPECT_EQ(2, testenv::CountOf(testenv::ReadFile(aplay.Log()), beep)) << exitCode;
    }
}

}  // namespace
