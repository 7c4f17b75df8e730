#pragma once

// The tournament office of a test: a tournament window that records what the
// office shows, and a tournament (settings file, scratch database, model and controller)
// made in the order of the program's start-up.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "model/genericmodel.h"
#include "model/tournamentmodel.h"
#include "model/tournamentofficeview.h"
#include "support/bldginfo.h"
#include "support/jobtestsupport.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/usernotifier.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "weblib/httpserver.h"

namespace tournamenttest {

// Installs itself as gOfficeView for its lifetime and records every call as a line such as
// "status 3 Loading Quizzes" or "dirty 2".
class RecordingOfficeView : public OfficeView {
  public:
    RecordingOfficeView() { gOfficeView.store(this); }
    ~RecordingOfficeView() override { gOfficeView.store(nullptr); }

    void SetStatus(int field, const std::string& text) override {
        Record("status " + std::to_string(field) + " " + text);
    }
    void MarkPageDirty(int page) override { Record("dirty " + std::to_string(page)); }
    void SetQuizCell(int row, int column, const std::string& text) override {
        Record("cell " + std::to_string(row) + " " + std::to_string(column) + " " + text);
    }
    void BuildStatNodes() override { Record("stat nodes"); }
    void BuildBuildingNodes() override { Record("building nodes"); }
    // As the base does (the work at once, its reports as status lines), or, with
    // workOnThread, as the window does: "work <what>", then the work on a thread of its own
    // while the calling thread runs whileWorking until the work is done.
    void RunLongWork(const std::string& what, const OfficeTask& work) override;
    bool workOnThread = false;
    std::function<void()> whileWorking;
    // Records "score sheet <game> <first team> <its score>" of the match model and answers
    // scoreSheetResult.
    int ShowScoreSheet() override;
    int scoreSheetResult = kScoreSheetOk;

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }

  private:
    void Record(const std::string& line) {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.push_back(line);
    }
    std::mutex lock_;
    std::vector<std::string> calls_;
};

inline void RecordingOfficeView::RunLongWork(const std::string& what, const OfficeTask& work) {
    if (!workOnThread) {
        OfficeView::RunLongWork(what, work);
        return;
    }
    Record("work " + what);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work([&](int doneNow, int total) {
            Record("report " + std::to_string(doneNow) + "/" + std::to_string(total));
        });
        done = true;
    });
    while (!done.load()) {
        if (whileWorking) whileWorking();
        std::this_thread::yield();
    }
    worker.join();
}

inline int RecordingOfficeView::ShowScoreSheet() {
    Record("score sheet " + std::to_string(gModel->GetTdrri()) + " " + gModel->GetTeamName(0) +
           " " + std::to_string(gModel->GetTeamScore(0)));
    return scoreSheetResult;
}

// Installs itself as the user notifier for its lifetime and records "<title>: <text>" of every
// message box (the office's too).
class RecordingBoxes : public UserNotifier {
  public:
    RecordingBoxes() { SetUserNotifier(this); }
    ~RecordingBoxes() override { SetUserNotifier(nullptr); }
    int ShowMessage(const std::string& text, const std::string& title, int) override {
        shown.push_back(title + ": " + text);
        return 0;
    }
    std::vector<std::string> shown;
};

// The Nazarene rule set on a scratch database; MakeModel and MakeController make the
// office's two objects as start-up does (each again when called again).
class Tournament {
  public:
    explicit Tournament(const std::string& settings = "MainView=Nazarene\n") : config_(settings) {
        EmptyRegistries();
    }
    ~Tournament() {
        controller_.reset();
        model_.reset();
        EmptyRegistries();
    }

    // Takes what the loaders made out of the registries (kept alive, as in the program).
    static void EmptyRegistries() {
        TDRRInfo::RetireAll();
        StatInfo::RetireAll();
        BldgInfo::RetireAll();
        ScheduleInfo::RetireAll();
    }

    TournamentModel& MakeModel() {
        controller_.reset();
        model_.reset();
        model_ = std::make_unique<TournamentModel>();
        return *model_;
    }
    TournamentController& MakeController() {
        if (!model_) MakeModel();
        controller_.reset();
        controller_ = std::make_unique<TournamentController>();
        return *controller_;
    }
    TournamentModel& Model() { return *model_; }
    TournamentController& Controller() { return *controller_; }
    testenv::ScopedDatabase& Database() { return database_; }

  private:
    testenv::ScopedConfig config_;
    testenv::ScopedDatabase database_;
    std::unique_ptr<TournamentModel> model_;
    std::unique_ptr<TournamentController> controller_;
};

// The program's web server on a free port of 127.0.0.1 for the object's lifetime.
class LoopbackServer {
  public:
    LoopbackServer() {
        HttpServerTestSettings settings;
        settings.startDelayMs = 0;
        settings.listenAddress = "127.0.0.1";
        SetHttpServerTestSettings(settings);
        StartHttpServer(0);
        started_ = jobtest::WaitUntil([] { return GetHttpServerPort() > 0; });
    }
    ~LoopbackServer() { StopHttpServer(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool IsListening() const { return started_; }
    // The quoted URL of a path, for testenv::Curl.
    std::string Url(const std::string& path) const {
        return "'http://127.0.0.1:" + std::to_string(GetHttpServerPort()) + path + "'";
    }

  private:
    bool started_ = false;
};

}  // namespace tournamenttest
