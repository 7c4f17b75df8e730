#pragma once

// Shared pieces of the match-model tests: a settings file of the test's own, and a quiz-room
// window that records what the model asks of it.

#include <memory>
#include <string>
#include <vector>

#include "model/roomview.h"
#include "support/usernotifier.h"
#include "testlib/scopedsettings.h"
#include "weblib/config.h"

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

// A row of table quiz as a test writes it.
struct StoredEvent {
    int question;
    int eventnum;
    std::string name;
    int team;
    int quizzer;
    std::string code;
    std::string ts = "2009-03-14-10.22.33.000000";
    std::string md5 = "";
};

// A database of the running test: a checked copy of the blank database, made the program's
// database (SetDatabasePath) until the object is destroyed.
class ScopedDatabase {
  public:
    ScopedDatabase();
    ~ScopedDatabase();
    ScopedDatabase(const ScopedDatabase&) = delete;
    ScopedDatabase& operator=(const ScopedDatabase&) = delete;

    const std::string& Path() const { return path_; }
    // Runs one statement on a connection of its own; false when it failed.
    bool Execute(const char* sql) const;
    // Writes rows of games / quiz in one transaction; false when one was refused.
    bool InsertGame(int tdrri, const std::string& tournament, const std::string& division,
                    const std::string& room, const std::string& round) const;
    bool InsertEvents(int tdrri, const std::vector<StoredEvent>& events) const;
    // The rows of a query, each as its columns' texts joined with "|".
    std::vector<std::string> Rows(const char* sql) const;

  private:
    std::string path_;
};

// The base64 SHA-1 of each text as Python's hashlib computes it (nothing when python3 cannot
// be run): a check of our digests that shares no code with them.
std::vector<std::string> PythonSha1Base64(const std::vector<std::string>& texts);

// The value of a query key of a URL, percent and plus decoded; "" when absent.
std::string QueryValue(const std::string& url, const std::string& key);

}  // namespace modeltest
