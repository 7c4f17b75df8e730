/*
 * Provides the machine services of the room window and the switch that puts another implementation
 * in their place. GetRoomPlatform looks at the installed pointer on every call, so a change counts
 * from the next call on, and the system implementation is made only when it is first needed.
 * There, wave files and the beep share one BackgroundSound, the beep being a generated file.
 */
#include "views/roomplatform.h"

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/backgroundsound.h"
#include "platform/browserlauncher.h"
#include "platform/soundplayer.h"
#include "platform/tonewave.h"
#include "support/database.h"
#include "weblib/logger.h"

namespace {

constexpr int kBeepHz = 1000;
constexpr int kBeepMs = 500;

class SystemRoomPlatform : public RoomPlatform {
  public:
    int64_t NowMillis() override {
        // The origin of this clock is arbitrary, so only differences between two readings mean
        // anything.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void PlaySound(const std::string& path, bool alone) override {
        // Checked before anything is played, so a missing file leaves the waiting sounds alone
        // even when alone is set.
        if (!FileExists(path)) {
            LogInfo("Sound file %s not found", path.c_str());
            return;
        }
        if (alone) {
            Sounds().PlayAlone(path);
        } else if (!Sounds().Play(path)) {
            LogInfo("Sound %s dropped: too many sounds waiting", path.c_str());
        }
    }

    void SpeakerBeep() override {
        // The speaker's tone is made once per run into the data folder.
        if (beepFile_.empty()) {
            std::string file = GetDataFolder() + "speakerbeep.wav";
            int rc = WriteToneWaveFile(file, kBeepHz, kBeepMs);
            if (rc != 0) {
                LogError("Unable to write the beep tone %s: %d", file.c_str(), rc);
                return;
            }
            // Remembered only after a successful write, so a failed one is tried again at the next
            // beep.
            beepFile_ = file;
        }
        Sounds().PlayAlone(beepFile_);
    }

    void OpenBrowser(const std::string& url) override {
        if (!OpenInBrowser(url)) LogError("Not a web address to open: %s", url.c_str());
    }

    void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    bool FileExists(const std::string& path) override {
        struct stat info;
        // A folder of that name does not count as a file.
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }

  private:
    BackgroundSound& Sounds() {
        if (!sounds_) sounds_ = std::make_unique<BackgroundSound>(SystemSoundPlayer());
        return *sounds_;
    }

    std::unique_ptr<BackgroundSound> sounds_;
    std::string beepFile_;
};

RoomPlatform* gInstalled = nullptr;

}  // namespace

RoomPlatform& GetRoomPlatform() {
    if (gInstalled != nullptr) return *gInstalled;
    // Made on first use and kept to the end of the process.
    static SystemRoomPlatform* system = new SystemRoomPlatform();
    return *system;
}

// The caller must keep the platform alive while it is installed, and install null or another one
// before destroying it.
void SetRoomPlatform(RoomPlatform* platform) { gInstalled = platform; }
