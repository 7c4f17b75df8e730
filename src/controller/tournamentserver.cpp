#include "controller/tournamentserver.h"

#include <wx/defs.h>

#include "controller/tournamentbackgroundwork.h"
#include "controller/tournamentcontroller.h"
#include "model/genericmodel.h"
#include "model/tournamentmodel.h"
#include "servlets/jobservlet.h"
#include "support/database.h"
#include "support/databasecheck.h"
#include "support/jobhandler.h"
#include "support/usernotifier.h"
#include "weblib/httpserver.h"

namespace {

const char kDatabaseCheckTitle[] = "Tournament Database";

// How long start-up waits for the database to take the score events an earlier run kept.
constexpr int kStartUpKeptWriteWaitMs = 5000;

}  // namespace

TournamentServer::TournamentServer(const TournamentServerSetup& setup) {
    InitDatabaseLock();
    SetDatabasePath(setup.databasePath);
    const std::string checkReport = CheckDatabaseAtStartup();
    // The checked file is kept open from here on, in write-ahead-log mode.
    KeepDatabaseConnection(true);

    model_ = std::make_unique<TournamentModel>();
    // Score events that an earlier run had to keep are written before the room's quiz is
    // loaded.
    if (!setup.keptEventsFile.empty() && gModel != nullptr) {
        keptEvents_ = gModel->KeepEventsIn(setup.keptEventsFile, kStartUpKeptWriteWaitMs);
    }
    controller_ = std::make_unique<TournamentController>();
    if (setup.openWindows) setup.openWindows();

    SetServletCommitGroup(&commitGroup_);
    StartHttpServer(setup.port);
    StartJobHandler(RegisterJobServlet);
    background_ = std::make_unique<BackGroundWork>();
    background_->Start();

    controller_->LoadTournament();
    // Over the windows, once the rooms are served: the director learns that the tournament file
    // was not used as it was, and where it is kept.
    if (!checkReport.empty()) {
        NotifyOffice(checkReport, kDatabaseCheckTitle, wxOK | wxICON_ERROR | wxCENTRE, wxOK);
    }
}

TournamentServer::~TournamentServer() {
    background_->Stop();
    StopJobHandler();
    StopHttpServer();
    SetServletCommitGroup(nullptr);
    controller_.reset();
    model_.reset();
    KeepDatabaseConnection(false);
}
