#pragma once

// Shared pieces of the match-model tests: a settings file of the test's own, and a quiz-room
// window that records what the model asks of it.

#include <memory>
#include <string>
#include <vector>

#include "model/roomview.h"
#include "weblib/config.h"

namespace modeltest {

// Writes the given text as a fresh settings file, loads it into the process-wide table and
// points gConfig at it; the destructor restores the previous gConfig (the table keeps the
// test's lines until the next load).
class ScopedSettings {
  public:
    explicit ScopedSettings(const std::string& text);
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    const std::string& Path() const { return path_; }
    // The file as saved now.
    std::string Text() const;

  private:
    std::string path_;
    std::unique_ptr<Config> config_;
    Config* previous_;
};

// Installs itself as gRoomView for its lifetime and records the calls it receives.
class RecordingRoomView : public RoomView {
  public:
    RecordingRoomView();
    ~RecordingRoomView() override;

    void RefreshNames() override { calls.push_back("RefreshNames"); }
    void RefreshAll() override { calls.push_back("RefreshAll"); }
    void ShowQuestionNumber() override { calls.push_back("ShowQuestionNumber"); }

    std::vector<std::string> calls;
};

}  // namespace modeltest
