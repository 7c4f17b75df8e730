#include "controller/tournamentcontroller.h"

#include <wx/defs.h>

#include <ctime>
#include <utility>

#include "controller/genericcontroller.h"
#include "controller/tournamentoffice.h"
#include "controller/tournamentquizimport.h"
#include "controller/tournamentreports.h"
#include "controller/tournamentschedules.h"
#include "controller/tournamentselkinimport.h"
#include "controller/tournamentstandings.h"
#include "controller/tournamenttiming.h"
#include "controller/tournamentwebbuild.h"
#include "model/genericmodel.h"
#include "model/tournamentmodel.h"
#include "model/tournamentofficeview.h"
#include "platform/processexit.h"
#include "servlets/bldgcoordinatorservlet.h"
#include "servlets/chatservlet.h"
#include "servlets/displayquizzesservlet.h"
#include "servlets/helpmsgservlet.h"
#include "servlets/helprequestmail.h"
#include "servlets/loginservlet.h"
#include "servlets/namelistservlet.h"
#include "servlets/pingmsgservlet.h"
#include "servlets/registrationservlet.h"
#include "servlets/scoreeventservlet.h"
#include "servlets/tickertapeservlet.h"
#include "support/database.h"
#include "support/databasecheck.h"
#include "support/gametables.h"
#include "support/propitems.h"
#include "support/registrytables.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/textcompare.h"
#include "support/usernotifier.h"
#include "weblib/http.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

RHMutex gStatisticsMutex;
TournamentController* gTournamentController = nullptr;

namespace {

constexpr char kScheduleFile[] = "namesched.src";
// The first game number; 1 is the sample game.
constexpr int kFirstGame = 2;
// Long office work, off the window thread: its progress reads "<what> (<done>/<total>)".
constexpr char kLoadingQuiz[] = "Loading Quiz";
constexpr char kComputingStandings[] = "Computing Standings";
constexpr char kCheckingDatabase[] = "Checking Database";
constexpr char kTournamentFileTitle[] = "Tournament File";

// What the director is told of a tournament file deleted or replaced under the program.
std::string DisplacedFileText(const DisplacedDatabase& displaced, bool fileThere, bool opened) {
    const std::string& path = displaced.path;
    std::string text = "The tournament file " + path;
    if (!fileThere) {
        text += " was deleted while RallyHall had it open.\n";
    } else if (opened) {
        text +=
            " was replaced by another file while RallyHall had it open.\nRallyHall now uses "
            "the file that is there now; the rooms send again the score events refused "
            "meanwhile.\n";
    } else {
        text +=
            " was replaced while RallyHall had it open, by a file that is no usable "
            "tournament database.\n";
    }
    if (displaced.keptAs.empty()) {
        text += "What RallyHall held of the file it had could not be kept (see the log).";
    } else {
        text +=
            "What RallyHall held of the file it had, its last score events included, is "
            "kept as " +
            displaced.keptAs + ".";
    }
    if (!opened) {
        text +=
            "\nUntil a tournament file is opened with File > Open, the rooms' score events "
            "are refused (the rooms send them again later).";
        if (!displaced.keptAs.empty()) {
            text += " To go on with this tournament, move " + displaced.keptAs + " to " + path +
                    " and open it.";
        }
    }
    return text;
}

// Makes a servlet from the arguments and registers it, unless its path has one already (the
// first registration stays); servlets live until the process ends.
template <typename Servlet, typename... Args>
void RegisterOnce(const char* path, Args&&... args) {
    if (FindServlet(path) != nullptr) {
        LogInfo("Url %s already registered", path);
        return;
    }
    RegisterServlet(path, new Servlet(std::forward<Args>(args)...));
}

}  // namespace

// ==== set-up and settings ====

TournamentController::TournamentController() {
    // The quiz list at "/quizzes" comes with the match controller, first registration wins.
    InstallQuizListServlet();
    matchController_.reset(GenericController::CreateController());
    gController = matchController_.get();
    quizImport_ = std::make_unique<TournamentQuizImport>();
    office_ = std::make_unique<TournamentOffice>();
    RegisterServlets();
    gTournamentController = this;
}

TournamentController::~TournamentController() {
    if (gTournamentController == this) gTournamentController = nullptr;
    if (gController == matchController_.get()) gController = nullptr;
}

void TournamentController::RegisterServlets() {
    // In this order, one statement each, for example
    //     RegisterOnce<BldgCoordinatorServlet>("/bldgcoord", CurrentWebRoot);
    // (the score event, name list, help message, ping, registration, building coordinator,
    // login, ticker tape, chat and building handler servlets register here as they are built):

    // "/scoreevent"    ScoreEventServlet
    RegisterOnce<ScoreEventServlet>("/scoreevent");

    // "/namelist"      NameListServlet
    RegisterOnce<NameListServlet>("/namelist");

    // "/helpmsg"       HelpMsgServlet
    RegisterOnce<HelpMsgServlet>("/helpmsg");

    // "/pingmsg"       PingMsgServlet
    RegisterOnce<PingMsgServlet>("/pingmsg");

    // "/registration"  RegistrationServlet
    RegisterOnce<RegistrationServlet>("/registration");

    // "/bldgcoord"     BldgCoordinatorServlet (first instance)
    RegisterOnce<BldgCoordinatorServlet>("/bldgcoord");

    // "/login"         LoginServlet
    RegisterOnce<LoginServlet>("/login");

    // "/tickertape"    TickerTapeServlet
    RegisterOnce<TickerTapeServlet>("/tickertape");

    // "/chat_handler"  ChatServlet
    RegisterOnce<ChatServlet>("/chat_handler");

    // "/bldg_handler"  BldgCoordinatorServlet (second instance)
    RegisterOnce<BldgCoordinatorServlet>("/bldg_handler");
}

void TournamentController::LoadTournament() {
    ShowOfficeStatus(kStatusLoading, "Importing Schedules");
    LoadSchedules(GetDataFolder() + kScheduleFile);
    ShowOfficeStatus(kStatusLoading, "Loading Quizzes");
    if (TournamentModel* model = gTournamentModel) {
        model->Reset();
        // Every game row of the file: "Loading Quiz (<game>/<highest>)" as the games go by.
        RunOfficeWork(kLoadingQuiz, [model](const OfficeView::OfficeProgress& report) {
            model->LoadQuizzes(report);
        });
    }
    // The room works on its own newest game of this database, and its window shows exactly
    // that game: after a restart the room goes on with its match, and it never records into
    // a game another room is sending to this server. The office opened the file: a failure to
    // read it is told over the tournament window.
    if (gController != nullptr && gModel != nullptr) {
        OfficeMessages overTheOffice;
        gController->LoadNewestQuiz();
    }
}

void TournamentController::ResetTournament() {
    MutexGuard guard(&gStatisticsMutex, 0);
    if (guard.Lock(GetTournamentTiming().statisticsLockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("StatInfo deadlock");
        return;
    }
    if (gTournamentModel != nullptr) {
        gTournamentModel->OpenDatabase();
        gTournamentModel->Reset();
    }
    guard.Unlock();
    // The new file's quizzes are audited from the start; a pass over the old file's games
    // (and a pass asked for after it) is dropped.
    auditAgain.store(false);
    RequestAudit(false);
    if (OfficeView* view = gOfficeView.load()) {
        view->BuildStatNodes();
        view->BuildBuildingNodes();
    }
}

void TournamentController::OpenTournamentFile(const std::string& path) {
    // A room's event stored between the switch and the reset would otherwise be filed under a
    // game number of the old file, which names another game (or none) in the new one.
    TDRRInfo::RetireAll();
    SetDatabasePath(path);
    ResetTournament();
    LoadTournament();
}

bool TournamentController::FollowDisplacedDatabase() {
    if (!IsDatabaseFileDisplaced()) {
        displacementFollowed_ = false;
        return false;
    }
    if (displacementFollowed_) return false;
    displacementFollowed_ = true;
    DisplacedDatabase displaced;
    bool fileThere = false;
    bool usable = false;
    RunOfficeWork(kCheckingDatabase, [&](const OfficeView::OfficeProgress&) {
        displaced = KeepDisplacedDatabase();
        if (displaced.path.empty()) return;
        fileThere = PathExists(displaced.path);
        DisplacedFileCheck ownConnections;
        usable = fileThere && CheckDatabase(displaced.path, false);
    });
    if (displaced.path.empty()) return false;
    if (gModel != nullptr && !displaced.keptAs.empty()) {
        gModel->MoveKeptEvents(displaced.path, displaced.keptAs);
    }
    if (usable) OpenTournamentFile(displaced.path);
    NotifyOffice(DisplacedFileText(displaced, fileThere, usable), kTournamentFileTitle,
                 wxOK | wxICON_WARNING | wxCENTRE, wxOK);
    return usable;
}

void TournamentController::Exit(int code) {
    // The room's kept events are written now when the database takes them; else its kept
    // file holds them for the next start (the window asked before: MayEndWithKeptEvents).
    if (gModel != nullptr && !gModel->WriteKeptEvents(kWindowDatabaseWaitMs)) {
        LogError("Exiting with %d score events not written",
                 static_cast<int>(gModel->CountKeptEvents()));
    }
    LogInfo("Exiting with code %d", code);
    EndProcess(code);
}

void TournamentController::SetTemplateFolder(const std::string& folder) {}

// ==== timed work ====

void TournamentController::DoTimedWork() {
    {
        MutexGuard guard(&gStatisticsMutex, 0);
        if (guard.Lock(GetTournamentTiming().statisticsLockWaitMs, __FILE__, __LINE__) != 0) {
            LogError("StatInfo deadlock");
            return;
        }
        gLogger.Rotate();

        TournamentModel* model = gTournamentModel;
        if (model != nullptr) {
            int period = model->GetExportTimer();
            if (period > 0 && model->GetAutoExport()) {
                int countdown = model->GetExportCountdown() - 1;
                model->SetExportCountdown(countdown);
                if (countdown <= 0) {
                    StartAutoExport();
                    model->SetExportCountdown(period);
                }
            }
            period = model->GetWebTimer();
            if (period > 0 && model->GetAutoUpdateWeb()) {
                int countdown = model->GetWebCountdown() - 1;
                model->SetWebCountdown(countdown);
                // A period shortened meanwhile.
                if (countdown > period) {
                    countdown = period;
                    model->SetWebCountdown(period);
                }
                if (countdown <= 0) {
                    model->SetWebCountdown(period);
                    StartWebBuild();
                }
            }
        }
    }
    // The import fetches from the network, so it runs with the statistics lock released and
    // takes the lock itself only around its database and statistics work.
    SelkinImportTick();
}

// ==== idle steps ====

bool TournamentController::DoIdleWork() {
    if (IsDatabaseFileDisplaced()) return false;
    int step = idleStepCounter_ % 3;
    ++idleStepCounter_;
    lastIdleStep_ = step;
    switch (step) {
        case kIdleAudit:
            AuditStep();
            break;
        case kIdleAutoExport:
            AutoExportStep();
            break;
        default:
            BuildWebStep();
            break;
    }
    return false;
}

void TournamentController::StartWebBuild() {
    int idle = 0;
    webBuildState.compare_exchange_strong(idle, 1);
}

void TournamentController::StartAutoExport() {
    int idle = 0;
    autoExportState.compare_exchange_strong(idle, 1);
}

void TournamentController::RequestAudit(bool fromScoreEvent) {
    if (!fromScoreEvent) {
        auditState.store(1);
        return;
    }
    int state = auditState.load();
    while (state <= 0 && !auditState.compare_exchange_weak(state, 1)) {
    }
    auditAgain.store(true);
}

// ==== office operations ====

void TournamentController::DeleteQuiz(const std::string& tournament, const std::string& division,
                                      const std::string& room, const std::string& round) {
    TDRRInfo* game = TDRRInfo::FindByTDRR(tournament, division, room, round);
    if (game == nullptr) return;
    int tdrri = game->GetTdrri();
    TDRRInfo::RemoveByTdrri(tdrri);
    DeleteGameEvents(GetDatabasePath(), tdrri);
    DeleteGame(GetDatabasePath(), tdrri);

    MutexGuard guard(&gStatisticsMutex, 0);
    if (guard.Lock(GetTournamentTiming().statisticsLockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("StatInfo deadlock");
        return;
    }
    for (int i = 0;; ++i) {
        StatInfo* statistic = StatInfo::GetAt(i);
        if (statistic == nullptr) break;
        statistic->RemoveGame(tdrri);
        DeleteStatItem(statistic->GetName(), tdrri);
    }
}

bool TournamentController::AuditStep() {
    switch (auditState.load()) {
        case 1: {
            int count = 0;
            while (TDRRInfo::GetAt(count) != nullptr) ++count;
            auditQuizCount_ = count;
            auditNextIndex_ = count - 1;
            auditMessageShown_ = false;
            ShowOfficeStatus(kStatusLoading, "Auditing Quizzes");
            auditState.store(2);
            return true;
        }
        case 2: {
            if (auditNextIndex_ < 0) {
                auditState.store(3);
                return true;
            }
            const int index = auditNextIndex_--;
            TDRRInfo* game = TDRRInfo::GetAt(index);
            if (game == nullptr) return true;
            ShowOfficeStatus(kStatusLoading, FormatText("Auditing Quizzes (%d/%d)",
                                                        auditQuizCount_ - index, auditQuizCount_));
            // A file that cannot be read fails every game of the pass alike: the office is
            // told once, and the room window is not the one to tell.
            KeptNotices notices;
            {
                KeptNotices::Scope keep(notices);
                OfficeMessages overTheOffice;
                office_->AuditQuizByTdrri(game->GetTdrri());
            }
            if (!notices.Empty() && !auditMessageShown_) {
                auditMessageShown_ = true;
                notices.Show(1);
            }
            return true;
        }
        case 3:
            ShowOfficeStatus(kStatusLoading, "Auditing Quizzes Done");
            auditState.store(0);
            if (auditAgain.exchange(false)) auditState.store(1);
            return true;
        default:
            return false;
    }
}

void TournamentController::AddStatistic(const std::string& name) {
    office_->AddStatistic(name);
    // The quizzes played already are filed into it, and no longer said to count nowhere.
    RequestAudit(false);
}

void TournamentController::DeleteStatistic(const std::string& name, int32_t tdrri) {
    office_->DeleteStatistic(name, tdrri);
}

void TournamentController::AddBuilding(const std::string& name) { office_->AddBuilding(name); }

void TournamentController::DeleteBuilding(const std::string& name) {
    office_->DeleteBuilding(name);
}

void TournamentController::AddRoom(const std::string& building, const std::string& room) {
    office_->AddRoom(building, room);
}

void TournamentController::DeleteRoom(const std::string& building, const std::string& room) {
    office_->DeleteRoom(building, room);
}

void TournamentController::AuditQuiz(const std::string& tournament, const std::string& division,
                                     const std::string& room, const std::string& round) {
    office_->AuditQuiz(tournament, division, room, round);
}

void TournamentController::AuditQuizByTdrri(int32_t tdrri) { office_->AuditQuizByTdrri(tdrri); }

void TournamentController::RequestResend(const std::string& tournament, const std::string& division,
                                         const std::string& room, const std::string& round) {
    office_->RequestResend(tournament, division, room, round);
}

void TournamentController::ResendQuizByTdrri(int32_t tdrri) { office_->ResendQuizByTdrri(tdrri); }

void TournamentController::RenameTeamOrQuizzer(const std::string& statistic,
                                               const std::string& oldTeam,
                                               const std::string& oldQuizzer,
                                               const std::string& newTeam,
                                               const std::string& newQuizzer) {
    office_->RenameTeamOrQuizzer(statistic, oldTeam, oldQuizzer, newTeam, newQuizzer);
}

bool TournamentController::QuizHasTeamOrQuizzer(int32_t tdrri, const std::string& team,
                                                const std::string& quizzer) {
    return office_->QuizHasTeamOrQuizzer(tdrri, team, quizzer);
}

// ==== imports ====

bool TournamentController::ImportEventLine(const std::string& line, int& quizzesMet,
                                           int& highestGame, const std::string& path,
                                           int& eventsStored) {
    return quizImport_->ImportEventLine(line, quizzesMet, highestGame, path, eventsStored);
}

int TournamentController::ImportQuizzesCsv(const std::string& path, QuizImportCounts* counts) {
    return quizImport_->ImportQuizzesCsv(path, counts);
}

void TournamentController::ReloadQuizzes() {
    if (gTournamentModel != nullptr) gTournamentModel->LoadQuizzes();
}

void TournamentController::SelkinImportTick() {
    TournamentModel* model = gTournamentModel;
    if (model == nullptr) return;
    TournamentSelkinImport(*quizImport_, *model->GetProperties())
        .Tick(model->GetSelkinImport(), model->GetSelkinDNS());
}

void TournamentController::FetchSelkinNameList() {
    TournamentModel* model = gTournamentModel;
    if (model == nullptr) return;
    TournamentSelkinImport(*quizImport_, *model->GetProperties())
        .FetchNameList(model->GetSelkinDNS());
}

void TournamentController::ImportSelkinEvents() {
    TournamentModel* model = gTournamentModel;
    if (model == nullptr) return;
    TournamentSelkinImport(*quizImport_, *model->GetProperties())
        .ImportEvents(model->GetSelkinDNS());
}

// ==== standings ====

// ==== standings ====

void TournamentController::InvalidateStatistic(const std::string& statistic) {
    Standings().InvalidateStatistic(statistic);
}

void TournamentController::ComputeStatistic(
    const std::string& statistic, const std::function<void(int done, int total)>& progress) {
    Standings().ComputeStatistic(statistic, progress);
}

TournamentStandings& TournamentController::Standings() {
    if (!standings_) {
        standings_ = std::make_unique<TournamentStandings>(&gStatisticsMutex, [] {
            return gTournamentModel != nullptr ? gTournamentModel->GetProperties() : nullptr;
        });
    }
    standings_->SetLockWait(GetTournamentTiming().statisticsLockWaitMs);
    return *standings_;
}

// ==== exports ====

bool TournamentController::AutoExportStep() {
    switch (autoExportState.load()) {
        case 1: {
            const std::string folder = gTournamentModel != nullptr
                                           ? gTournamentModel->GetExportDirectory()
                                           : std::string();
            if (!Reports().BeginAutoExport(folder, static_cast<time_t>(TournamentNow()))) {
                autoExportState = 0;
                return false;
            }
            autoExportState = 2;
            return true;
        }
        case 2:
            // A few games a step: the windows keep their input while the export runs.
            if (Reports().ContinueAutoExport(GetTournamentTiming().officeStepMs)) return true;
            autoExportState = 0;
            return false;
        default:
            return false;
    }
}

int TournamentController::ExportTeamStats(const std::string& statistic, const std::string& path,
                                          int format) {
    return Reports().ExportTeamStats(statistic, path, format);
}

int TournamentController::ExportIndividualStats(const std::string& statistic,
                                                const std::string& path, int format) {
    return Reports().ExportIndividualStats(statistic, path, format);
}

int TournamentController::ExportIndividualRoundStats(const std::string& statistic,
                                                     const std::string& path, int format) {
    return Reports().ExportIndividualRoundStats(statistic, path, format);
}

void TournamentController::ExportTeamRoundStats(const std::string& /*statistic*/,
                                                const std::string& /*path*/, int /*format*/) {
    NotifyOffice("Not Implemented", "Not Implemented", wxOK | wxICON_ERROR, wxOK);
}

bool TournamentController::ExportScoreSheetsCsv(
    const std::vector<std::string>& statistics, const std::string& path,
    const std::function<void(int done, int total)>& progress) {
    return Reports().ExportScoreSheetsCsv(statistics, path, progress);
}

void TournamentController::RefreshQuizRows() {
    const std::string database = GetDatabasePath();
    const int highest = GetMaxGameTdrri(database);
    int row = 0;
    for (int tdrri = kFirstGame; tdrri <= highest; ++tdrri) {
        std::string names[4], ignore, key4server;
        if (!GetGame(database, tdrri, names[0], names[1], names[2], names[3], ignore, key4server) ||
            EqualsNoCase(ignore, "Y")) {
            continue;
        }
        if (OfficeView* view = gOfficeView.load()) {
            for (int column = 0; column < 4; ++column)
                view->SetQuizCell(row, column, names[column]);
        }
        ++row;
    }
}

int TournamentController::ShowScoreSheets(int32_t gameNumber) {
    const std::string database = GetDatabasePath();
    if (gameNumber < kFirstGame || gameNumber > GetMaxGameTdrri(database)) return kScoreSheetOk;
    std::string names[4], ignore, key4server;
    if (!GetGame(database, gameNumber, names[0], names[1], names[2], names[3], ignore,
                 key4server) ||
        EqualsNoCase(ignore, "Y") || gModel == nullptr || gController == nullptr) {
        return kScoreSheetOk;
    }
    // The model reads the stored game for the office's window.
    OfficeMessages overTheOffice;
    const int previous = gModel->GetTdrri();
    gModel->ClearEvents();
    gModel->ResetRuleOptions();
    gController->LoadQuiz(gameNumber, false);
    OfficeView* view = gOfficeView.load();
    const int result = view != nullptr ? view->ShowScoreSheet() : kScoreSheetOk;
    if (previous != gameNumber) {
        gModel->ClearEvents();
        gModel->ResetRuleOptions();
        // A room without a game of its own goes back to its set-up, not to a game of nobody.
        if (previous >= kFirstGame) {
            gController->LoadQuiz(previous, true);
        } else {
            gController->LoadNewestQuiz();
        }
    }
    return result;
}

TournamentReports& TournamentController::Reports() {
    if (!reports_) {
        reports_ = std::make_unique<TournamentReports>(&gStatisticsMutex);
        reports_->SetStatusSink(
            [](int field, const std::string& text) { ShowOfficeStatus(field, text); });
    }
    reports_->SetLockWait(GetTournamentTiming().statisticsLockWaitMs);
    return *reports_;
}

// ==== web build ====

bool TournamentController::BuildWebStep() {
    if (webBuildState.load() <= 0 || webBuildState.load() > 5) return false;
    if (!webBuild_) {
        webBuild_ = std::make_unique<TournamentWebBuild>(
            &gStatisticsMutex, [this](const std::string& name) { ComputeForWebBuild(name); });
    }
    webBuild_->Pages().SetLockWait(GetTournamentTiming().statisticsLockWaitMs);
    std::vector<std::string> webStatistics;
    if (gTournamentModel != nullptr) webStatistics = gTournamentModel->GetWebStats();
    return webBuild_->Step(webBuildState, CurrentWebRoot(), webStatistics);
}

void TournamentController::ComputeForWebBuild(const std::string& statistic) {
    StatInfo* found = StatInfo::FindByName(statistic);
    if (found == nullptr || !found->IsDirty()) {
        // Nothing to compute (or nothing to find): at once.
        ComputeStatistic(statistic);
        return;
    }
    // The first build after a start or an opened file replays every game of the statistic,
    // while the window may show one of its standings pages.
    RunOfficeStatisticWork(statistic, kComputingStandings,
                           [this, &statistic](const OfficeView::OfficeProgress& report) {
                               ComputeStatistic(statistic, report);
                           });
}

// ==== schedules ====

int TournamentController::LoadSchedules(const std::string& path) {
    return TournamentSchedules::LoadSchedules(path);
}

bool TournamentController::ImportScheduleCsv(const std::string& path, ScheduleImport* outcome,
                                             ScheduleLineCounts* counts) {
    if (!TournamentSchedules::ImportScheduleCsv(path, outcome, counts)) return false;
    // The quizzes played already are filed by the new schedule.
    RequestAudit(false);
    return true;
}

int TournamentController::ExportScheduleCsv(const std::string& path) {
    return TournamentSchedules::ExportScheduleCsv(path);
}

void TournamentController::GenerateTestTournament() {
    TournamentSchedules::GenerateTestTournament();
}

int TournamentController::ConvertScheduleCsv2008(const std::string& path) {
    return TournamentSchedules::ConvertScheduleCsv2008(path);
}

// ==== mail ====

// ==== mail ====

void TournamentController::SendHelpRequestMail(const std::string& sender, const std::string& room,
                                               const std::string& message) {
    if (gTournamentModel == nullptr) return;
    const std::string building = FindBuildingOfRoom(room);
    HelpMailSettings settings;
    settings.smtpHost = gTournamentModel->GetProperties()->Get(kPropSmtpHost);
    settings.domain = gTournamentModel->GetProperties()->Get(kPropSmtpDomain);
    settings.generalNotify = gTournamentModel->GetBldgNotify("");
    settings.generalAddress = gTournamentModel->GetBldgNotifyEmail("");
    if (!building.empty()) {
        settings.buildingNotify = gTournamentModel->GetBldgNotify(building);
        settings.buildingAddress = gTournamentModel->GetBldgNotifyEmail(building);
    }
    QueueHelpMails(MakeHelpMails(sender, building, message, settings));
}
