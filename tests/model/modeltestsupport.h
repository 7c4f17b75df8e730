#pragma once

// Shared pieces of the match-model tests: a settings file of the test's own, and a quiz-room
// window that records what the model asks of it.

#include <memory>
#include <string>
#include <vector>

#include "model/roomview.h"
#include "support/usernotifier.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"

namespace modeltest {

// A settings file of the test's own (testlib/scopedsettings.h).
using ScopedSettings = testenv::ScopedConfig;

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

// Installs itself as the user notifier for its lifetime and records "<title>: <text>" of
// every message box.
class RecordingNotifier : public UserNotifier {
  public:
    RecordingNotifier();
    ~RecordingNotifier() override;
    int ShowMessage(const std::string& text, const std::string& title, int style) override;

    std::vector<std::string> shown;
};

// A database of the running test and the rows it is given (testlib/scopeddatabase.h).
using ScopedDatabase = testenv::ScopedDatabase;
using StoredEvent = testenv::StoredEvent;

// The base64 SHA-1 of each text as Python's hashlib computes it (nothing when python3 cannot
// be run): a check of our digests that shares no code with them.
std::vector<std::string> PythonSha1Base64(const std::vector<std::string>& texts);

}  // namespace modeltest
