#pragma once

// Shared pieces of the quiz-room window's action tests and its dialogs' tests: a RoomPlatform
// that records sounds, beeps, browser addresses and pauses and whose clock the test moves, and
// a look at the quiz's events by question.

#include <cstdint>
#include <string>
#include <vector>

#include "model/genericmodel.h"
#include "support/scoreevent.h"
#include "views/roomplatform.h"

namespace roomtest {

class RecordingPlatform : public RoomPlatform {
  public:
    RecordingPlatform() { SetRoomPlatform(this); }
    ~RecordingPlatform() override { SetRoomPlatform(nullptr); }

    int64_t NowMillis() override { return now; }
    void PlaySound(const std::string& path, bool alone) override {
        sounds.push_back(path + (alone ? " alone" : ""));
    }
    void SpeakerBeep() override { ++speakerBeeps; }
    void OpenBrowser(const std::string& url) override { urls.push_back(url); }
    void Pause(int ms) override { pauses.push_back(ms); }
    bool FileExists(const std::string& path) override {
        for (const std::string& file : files) {
            if (file == path) return true;
        }
        return false;
    }

    int64_t now = 1000000;
    std::vector<std::string> sounds;
    int speakerBeeps = 0;
    std::vector<std::string> urls;
    std::vector<int> pauses;
    std::vector<std::string> files;
};

// The events of the quiz as "<question> <code> <team> <seat>", with names " <name>" added,
// from slot `from` on, deleted ones ("DE") left out.
inline std::vector<std::string> QuestionEvents(int from, bool withNames = false) {
    std::vector<std::string> found;
    for (int slot = from; slot < gModel->GetEventCount(); ++slot) {
        const ScoreEvent* event = gModel->GetEvent(slot);
        if (event == nullptr || event->getEventCode() == "DE") continue;
        found.push_back(std::to_string(event->getQuestion()) + " " + event->getEventCode() + " " +
                        std::to_string(event->getTeam()) + " " +
                        std::to_string(event->getQuizzer()) +
                        (withNames ? " " + event->getName() : std::string()));
    }
    return found;
}

}  // namespace roomtest
