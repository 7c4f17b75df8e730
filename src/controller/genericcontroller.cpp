/*
 * Runs the quiz of one room: jumps, rulings and set-up changes become events in the match model,
 * and the seat pads and the window are brought into line with it. OnJumpReport hands a jump to the
 * window for a ruling; JudgeTossUp records the result and leaves a pending bonus or error-out,
 * which FinishTossUp deals with before it moves to the next question. Added events go through
 * RescoreAdded to Rescore, which is empty in this class. The question flow needs gModel to be set,
 * whereas the window and the seat interface may be absent.
 */
#include "controller/genericcontroller.h"

#include <wx/app.h>
#include <wx/defs.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include "controller/namelistdownload.h"
#include "controller/namelistimport.h"
#include "controller/nazarenecontroller.h"
#include "controller/roomidentity.h"
#include "controller/roomrequests.h"
#include "controller/wesleyancontroller.h"
#include "interfaces/hardwarereport.h"
#include "interfaces/jumpreport.h"
#include "interfaces/seatinterface.h"
#include "model/eventspool.h"
#include "model/genericmodel.h"
#include "model/roomview.h"
#include "support/database.h"
#include "support/httpget.h"
#include "support/jobhandler.h"
#include "support/jobtiming.h"
#include "support/myipaddress.h"
#include "support/scheduleinfo.h"
#include "support/scoreevent.h"
#include "support/textcompare.h"
#include "support/usernotifier.h"
#include "weblib/config.h"
#include "weblib/http.h"
#include "weblib/logger.h"
#include "weblib/programglobals.h"

GenericController* gController = nullptr;

namespace {

const char kQuitTitle[] = "Quit?";

constexpr char kQuizListPath[] = "/quizzes";
constexpr char kMainViewNazarene[] = "Nazarene";
constexpr char kMainViewWesleyan[] = "Wesleyan";
constexpr int kFirstOvertimeQuestion = 21;
constexpr int kLastCaptainQuestion = 20;
constexpr char kNoJumpName[] = "No Jump";
constexpr int kAmazingIntervalSeconds = 900;
constexpr char kServerNameTitle[] = "Tournament Server";

// Read only by the constructor, so it has to be set before the first controller is made for the
// quiz list to be served from then on.
GenericController::QuizListServletMaker gQuizListServletMaker = nullptr;
// Null stands for the default in both of these: the system time here, std::exit for the process
// exit.
std::atomic<GenericController::Clock> gControllerClock{nullptr};
std::atomic<GenericController::ProcessExit> gProcessExit{nullptr};

int64_t SystemNow() { return static_cast<int64_t>(std::time(nullptr)); }

bool ConfigEquals(const char* key, const char* expected) {
    return gConfig != nullptr && EqualsNoCase(gConfig->Get(key), expected);
}

// Loads the pointer afresh on each call. The window can close during a call into it, so code that
// goes on afterwards has to ask again instead of keeping the old pointer.
RoomView* View() { return gRoomView.load(); }

// Bits of the practice bonus draw for the positions that hold no seat.
uint32_t PositionsWithoutSeat(int teams, int seats) {
    // A position is team * seats + seat. With 3 teams of 5 seats the positions 0 to 14 are real,
    // so bits 15 to 31 are set and the mask is 0xffff8000.
    uint32_t mask = 0;
    for (int position = teams * seats; position < 32; ++position) {
        // The test keeps a negative product of teams and seats from becoming a shift by a negative
        // count, which is undefined.
        if (position >= 0) mask |= 1u << position;
    }
    return mask;
}

std::string PersonBonusText(int count) {
    switch (count) {
        case 3:
            return "Third person bonus!";
        case 4:
            return "Fourth person bonus!";
        case 5:
            return "Fifth person bonus!";
        default:
            return std::to_string(count) + " person bonus!";
    }
}

// 3 December 2010, local time.
bool IsNoticeDay(int64_t now) {
    time_t when = static_cast<time_t>(now);
    struct tm local;
    if (localtime_r(&when, &local) == nullptr) return false;
    // tm_year counts from 1900 and tm_mon from 0, hence 110 for 2010 and 11 for December.
    return local.tm_year == 110 && local.tm_mon == 11 && local.tm_mday == 3;
}

}  // namespace

// ---- construction and the rule-set factory ----

GenericController::GenericController() {
    ScheduleInfo::Init();
    useServer_ = ConfigEquals(kConfigTournamentUseServer, "TRUE");
    // Called for its warning alone: a server name that cannot be used is reported at the start,
    // not only when an event is due. The result is not needed here.
    if (useServer_ && gModel != nullptr) CanReportTo(gModel->GetIpName());
    useImportedNames = ConfigEquals(kConfigUseImportedNames, "TRUE");
    if (gModel != nullptr && gConfig != nullptr) {
        gModel->SetKey4Server(gConfig->Get(kConfigTournamentKey4Server));
    }
    // One servlet serves the path for the life of the process, whichever controller made it.
    if (gQuizListServletMaker != nullptr && FindServlet(kQuizListPath) == nullptr) {
        RegisterServlet(kQuizListPath, gQuizListServletMaker());
    }
}

GenericController::~GenericController() = default;

void GenericController::SetQuizListServletMaker(QuizListServletMaker maker) {
    gQuizListServletMaker = maker;
}

void GenericController::SetClock(Clock clock) { gControllerClock.store(clock); }

int64_t GenericController::Now() {
    Clock clock = gControllerClock.load();
    return clock != nullptr ? clock() : SystemNow();
}

GenericController* GenericController::CreateController() {
    std::optional<std::string> line = GetConfigLine(kConfigLineMainView);
    // A missing line becomes an empty text, which matches neither rule set and so takes the same
    // path as an unknown name: the Nazarene rules, with that choice saved to the configuration.
    std::string mainView = line ? *line : std::string();
    if (EqualsNoCase(mainView, kMainViewNazarene)) return new NazareneController();
    if (EqualsNoCase(mainView, kMainViewWesleyan)) return new WesleyanController();
    if (gConfig != nullptr) {
        gConfig->Set(kConfigMainView, kMainViewNazarene);
        gConfig->Save();
    }
    return new NazareneController();
}

// ---- the question flow ----

void GenericController::OnHardwareReport(const HardwareReport& report) {
    if (RoomView* view = View()) view->ShowHardwareEvent(report);
}

void GenericController::OnJumpReport(const JumpReport& report) {
    // The model sees each report before any of the checks below, including reports from unknown
    // seats, released pads and times when no jump is armed.
    gModel->OnJumpReport(report);
    const int seatSet = report.GetSet();
    const int seat = report.GetSeat();
    const bool synthetic = report.IsSynthetic();
    int team = -1;
    const int teamCount = gModel->GetTeamCount();
    for (int t = 0; t < teamCount; ++t) {
        // Reports name the seat set, not the team, so the team is looked up. If two teams had the
        // same set, the lower team number would win.
        if (gModel->GetTeamSeatSet(t) == seatSet) {
            team = t;
            break;
        }
    }
    if (team < 0 || seat < 0) {
        if (!synthetic) LogError("Illegal seat/set %d %d", seatSet, seat);
        return;
    }
    RoomView* view = View();
    if (!synthetic && view != nullptr) view->ShowSeatState(team, seat, report.IsPressed());
    if (!gModel->IsJumpArmed()) return;
    // A pad let go is no jump: a seat box that comes back reports every pad once as released,
    // and that must not rule for a seat nobody pressed.
    if (!synthetic && !report.IsPressed()) return;
    // Kinds below 2 settle the jump at once: the first report disarms, and later ones stop at the
    // armed test above. From kind 2 on, each pressed pad is only marked and the jump stays armed,
    // so several seats can be marked. The synthetic report of such a kind then disarms and has its
    // seat ruled on, without marking it.
    if (report.GetKind() < 2) {
        gModel->SetJumpArmed(false);
        gModel->SetJumped(team, seat, 1);
    } else if (!synthetic) {
        gModel->SetJumped(team, seat, 1);
        return;
    } else {
        gModel->SetJumpArmed(false);
    }
    // The jump has been disarmed by now, so a report that is handled while the ruling is open
    // cannot start a second one.
    if (view != nullptr) {
        view->AdjudicateJump(team, seat);
        // The ruling may have closed the window.
        if (RoomView* after = View()) after->ShowNextJump();
    }
}

bool GenericController::ArmSeats(bool arm) {
    // The result tells whether the hardware took the change. The model takes the wanted state in
    // either case, so synthetic jumps can be ruled on without a seat box; the marks of the last
    // jump are cleared only when the hardware accepted.
    bool accepted = gSeatInterface != nullptr && gSeatInterface->SetArmed(arm);
    if (accepted) gModel->ClearJumped();
    gModel->SetJumpArmed(arm);
    return accepted;
}

std::string GenericController::GetRulesMethodName(int /*index*/) { return std::string(); }

std::string GenericController::GetRulesMethod() { return gModel->GetRulesMethod(); }

// Compares the first six characters without regard to case: "Top 12 A" and "top 16" are
// placeholders, while "Top 8" is too short and counts as a real team.
bool GenericController::IsPlaceholderTeam(const std::string& teamName) {
    if (teamName.size() < 6) return false;
    const std::string prefix = teamName.substr(0, 6);
    return EqualsNoCase(prefix, "Top 12") || EqualsNoCase(prefix, "Top 16") ||
           EqualsNoCase(prefix, "Top 20");
}

// A skipped toss-up adds no event and leaves the pending flags as they were; only the pads and the
// window are refreshed. In the other cases the event is added and rescored first and the counts
// are read afterwards, so that this answer is included in them.
void GenericController::JudgeTossUp(int team, int seat, bool skipped, bool correct) {
    const bool placeholder = IsPlaceholderTeam(gModel->GetTeamName(team));
    if (!skipped && correct) {
        RescoreAdded(gModel->AddSeatEvent(team, seat, kEventTossUpCorrect));
        bonusPending = false;
        const int correctCount = gModel->GetQuizzerCorrect(team, seat);
        // Equality, not "at least": a quizzer quizzes out once.
        if (correctCount == gModel->GetQuizOut()) {
            RescoreAdded(gModel->AddSeatEvent(team, seat, kEventQuizOut));
            // The name must be read before the substitution, which swaps the names of the two
            // seats; afterwards this seat would give the substitute's name.
            const std::string name = gModel->GetQuizzerName(team, seat);
            const int errors = gModel->GetQuizzerErrors(team, seat);
            SubstituteOrSwitchOff(team, seat);
            ShowBox("Quiz Out!",
                    name + " quizzed out" + (errors <= 0 ? " without error." : " with error."),
                    TeamColour(team));
        }
        // The number of different quizzers with a correct answer grows only on somebody's first
        // one. If two team mates have already answered correctly, this first answer makes three
        // and shows "Third person bonus!". From question 21 on the box is not shown.
        if (correctCount == 1) {
            int answered = 0;
            const int seats = gModel->GetSeatsPerTeam();
            for (int q = 0; q < seats; ++q) {
                if (gModel->GetQuizzerCorrect(team, q) > 0) ++answered;
            }
            if (answered >= 3 && gModel->GetCurrentQuestion() < kFirstOvertimeQuestion &&
                !placeholder) {
                ShowBox("Bonus Points!", PersonBonusText(answered), TeamColour(team));
            }
        }
    } else if (!skipped) {
        RescoreAdded(gModel->AddSeatEvent(team, seat, kEventTossUpError));
        const int errors = gModel->GetQuizzerErrors(team, seat);
        if (errors >= gModel->GetErrorOut()) {
            RescoreAdded(gModel->AddSeatEvent(team, seat, kEventErrorOut));
            const std::string name = gModel->GetQuizzerName(team, seat);
            SubstituteOrSwitchOff(team, seat);
            // The text and colour are stored now, because the seat may already hold the
            // substitute, and shown by FinishTossUp after the bonus.
            errorOutMessage = "Error out - " + name;
            errorOutColour = TeamColour(team);
            errorOutPending = true;
        }
        // A team not yet known gives the others no bonus.
        bonusPending = !placeholder;
    }
    UpdateSeatEnables();
    if (RoomView* view = View()) view->RefreshAll();
}

void GenericController::SubstituteOrSwitchOff(int team, int seat) {
    const bool tournament = EqualsNoCase(gModel->GetRulesMethod(), kRulesTournament);
    const bool substituteNamed = !gModel->GetQuizzerName(team, kSubstituteSeat).empty();
    // A substitute who is out cannot come in. This also covers the case where the quizzer leaving
    // is the one in the substitute's seat: the pad is switched off instead.
    if (tournament && substituteNamed && !IsOut(team, kSubstituteSeat)) {
        Substitute(team, seat);
    } else if (gSeatInterface != nullptr) {
        gSeatInterface->SetSeatEnabled(gModel->GetTeamSeatSet(team), seat, false);
    }
}

void GenericController::JudgeBonus(int team, int seat, bool skipped, bool correct) {
    if (!skipped) {
        RescoreAdded(
            gModel->AddSeatEvent(team, seat, correct ? kEventBonusCorrect : kEventBonusError));
    }
    // Cleared for a skipped bonus as well, since the question's bonus has been dealt with even if
    // no event was added.
    bonusPending = false;
}

void GenericController::AfterBonus() {}

void GenericController::FinishTossUp() {
    const int teams = gModel->GetTeamCount();
    // The bonus and the error-out box come before the question number changes, so that a bonus
    // ruling is made while its own question is still the current one.
    if (bonusPending) {
        const int seats = gModel->GetSeatsPerTeam();
        if (EqualsNoCase(gModel->GetRulesMethod(), kRulesPractice) &&
            EqualsNoCase(gModel->GetPracticeBonusType(), kPracticeBonusRandomly)) {
            // The draw has to come before the count below, because under this practice rule
            // IsBonusSeat accepts only the seat that was drawn.
            DrawPracticeBonusSeat();
        }
        int bonusSeats = 0;
        for (int t = 0; t < teams; ++t) {
            for (int q = 0; q < seats; ++q) {
                // Empty seats are left out of the count, so the window is not asked for a bonus
                // ruling that nobody could answer.
                if (IsBonusSeat(t, q) && !gModel->GetQuizzerName(t, q).empty()) ++bonusSeats;
            }
        }
        if (bonusSeats > 0) {
            if (RoomView* view = View()) view->AdjudicateBonus();
        }
    }
    if (errorOutPending) ShowBox("Error Out!", errorOutMessage, errorOutColour);
    errorOutPending = false;
    gModel->SetCurrentQuestion(gModel->GetCurrentQuestion() + 1);
    if (RoomView* view = View()) view->ShowQuestionNumber();
    for (int t = 0; t < gModel->GetTeamCount(); ++t) {
        if (!SelectNewCaptain(t)) {
            RescoreAndShow(0);
            // SelectNewCaptain fails only when the choice in the window was cancelled. After the
            // rescore the loop's increment turns -1 into 0, so all teams are checked again from
            // the first.
            t = -1;
        }
    }
}

// Every quizzer is drawn once before anybody is drawn a second time: the mask keeps the
// positions drawn or passed over in the current cycle, from question to question.
void GenericController::DrawPracticeBonusSeat() {
    const int teams = gModel->GetTeamCount();
    const int seats = gModel->GetSeatsPerTeam();
    if (teams <= 0 || seats <= 0) return;
    const uint32_t noSeat = PositionsWithoutSeat(teams, seats);
    // Positions without a seat count as drawn from the outset. The mask is then full as soon as
    // each real seat has had its turn, which is what ends a cycle.
    bonusDrawMask |= noSeat;
    bool reset = false;
    for (;;) {
        if (bonusDrawMask == 0xffffffffu) {
            // A full mask starts a new cycle once. If it fills up again within the same call, no
            // seat qualifies, and without this return the search would not end.
            if (reset) return;
            bonusDrawMask = noSeat;
            reset = true;
        }
        const int t = std::rand() % teams;
        const int q = std::rand() % seats;
        // With 5 seats a team, team 2 and seat 3 give bit 13. The shift needs teams * seats to be
        // at most 32.
        const uint32_t bit = 1u << (t * seats + q);
        const bool drawn = !gModel->GetQuizzerName(t, q).empty() && (bonusDrawMask & bit) == 0 &&
                           gModel->HasJumped(t, q) == 0;
        // Marked even if the seat is passed over, so that the mask fills up and the loop comes to
        // an end.
        bonusDrawMask |= bit;
        if (drawn) {
            drawnBonusTeam = t;
            drawnBonusSeat = q;
            return;
        }
    }
}

bool GenericController::IsBonusSeat(int team, int seat) {
    const int teams = gModel->GetTeamCount();
    const int seats = gModel->GetSeatsPerTeam();
    int jumped = 0;
    for (int t = 0; t < teams; ++t) {
        for (int q = 0; q < seats; ++q) {
            if (gModel->HasJumped(t, q) != 0) ++jumped;
        }
    }
    static int64_t lastNotice = 0;
    const int64_t now = Now();
    // On the notice day a call that finds two or more jumps may show this box, at least 900
    // seconds after the last one, and then goes on as if one seat had jumped. The time is static
    // and so is shared by all controllers.
    if (jumped >= 2 && IsNoticeDay(now) && now - lastNotice >= kAmazingIntervalSeconds) {
        lastNotice = now;
        ShowBox("Amazing!", "Notify Quiz Office After this Round - Click ok to Continue",
                wxColour(255, 0, 0));
        jumped = 1;
    }
    // Two marked jumps mean that a second quizzer has already had a try, so no seat is left with a
    // bonus.
    if (jumped >= 2) return false;
    if (EqualsNoCase(gModel->GetRulesMethod(), kRulesPractice) &&
        EqualsNoCase(gModel->GetPracticeBonusType(), kPracticeBonusRandomly)) {
        return team == drawnBonusTeam && seat == drawnBonusSeat;
    }
    // The bonus goes to the same seat number in the other teams. If only team 0 jumped, in seat 2,
    // then seat 2 of teams 1 and 2 qualifies unless its quizzer is out; team 0's own seat does
    // not, as its own jump is not counted.
    bool otherTeamJumpedInSeat = false;
    for (int t = 0; t < teams; ++t) {
        if (t != team && gModel->HasJumped(t, seat) != 0) otherTeamJumpedInSeat = true;
    }
    return otherTeamJumpedInSeat && !IsOut(team, seat);
}

void GenericController::NoJump() {
    // Recorded before the number moves on, while the question nobody jumped on is still the
    // current one.
    gModel->AddNamedEvent(kNoJumpName, 0, 0, kEventNoJump);
    gModel->SetCurrentQuestion(gModel->GetCurrentQuestion() + 1);
    if (RoomView* view = View()) view->ShowQuestionNumber();
}

bool GenericController::SpareFlag() { return true; }

// ---- quiz set-up ----

void GenericController::RenameTeam(int team, int seatSet, const std::string& name) {
    if (EqualsNoCase(name, gModel->GetTeamName(team))) return;
    gModel->SetTeamName(team, name);
    RescoreAdded(gModel->AddNamedEvent(name, team, seatSet, kEventTeamName));
}

void GenericController::RenameQuizzer(int team, int seat, const std::string& name) {
    // The pad follows the name, on for a name and off for an empty one, and this is done even when
    // the name turns out to be unchanged.
    if (gSeatInterface != nullptr) {
        gSeatInterface->SetSeatEnabled(gModel->GetTeamSeatSet(team), seat, !name.empty());
    }
    if (EqualsNoCase(name, gModel->GetQuizzerName(team, seat))) {
        // A change of case alone, such as "ann" to "Ann", corrects the spelling but adds no event.
        // RenameTeam differs here: it ignores such a change and keeps the old spelling.
        gModel->SetQuizzerName(team, seat, name);
        return;
    }
    gModel->SetQuizzerName(team, seat, name);
    RescoreAdded(gModel->AddNamedEvent(name, team, seat, kEventQuizzerName));
}

void GenericController::SetRound(const std::string& round) { gModel->SetRound(round); }
void GenericController::SetRoom(const std::string& room) { gModel->SetRoom(room); }
void GenericController::SetTeamCount(int count) { gModel->SetTeamCount(count); }
void GenericController::SetTeamSeatSet(int team, int seatSet) {
    gModel->SetTeamSeatSet(team, seatSet);
}

void GenericController::Refresh() {
    gModel->NotifyView();
    UpdateSeatEnables();
    if (RoomView* view = View()) view->Repaint();
}

void GenericController::SetTournament(const std::string& tournament) {
    gModel->SetTournament(tournament);
    if (RoomView* view = View()) view->ShowTournamentName(tournament);
}

void GenericController::SetDivision(const std::string& division) {
    gModel->SetDivision(division);
    if (RoomView* view = View()) view->ShowRoomTitle(division);
}

void GenericController::SetSeatSlowScan(bool slow) {
    if (gSeatInterface != nullptr) gSeatInterface->SetSlowScan(slow);
}

bool GenericController::NewQuiz(const std::string& rulesMethod, const std::string& tournament,
                                const std::string& division, const std::string& room,
                                const std::string& round) {
    // On failure the pads and the window are left as they were.
    if (!gModel->NewQuiz(rulesMethod, tournament, division, room, round)) return false;
    UpdateSeatEnables();
    if (RoomView* view = View()) view->ShowLoadedQuiz();
    return true;
}

void GenericController::LoadQuiz(int tdrri, bool show) {
    // LoadGame is given no identifier, so the model must be told which quiz is meant first. The
    // events have to be loaded before Rescore, which works through them.
    gModel->SetTdrri(tdrri);
    gModel->LoadGame();
    gModel->LoadEvents(tdrri);
    Rescore(0, show);
    UpdateSeatEnables();
    if (RoomView* view = View()) view->ShowLoadedQuiz();
}

void GenericController::LoadNewestQuiz() {
    gModel->LoadNewestQuiz();
    SetUpLoadedQuiz();
    if (RoomView* view = View()) view->ShowLoadedQuiz();
}

void GenericController::SetUpLoadedQuiz() {
    RescoreAndShow(0);
    UpdateSeatEnables();
}

void GenericController::LoadQuizAndShow(int tdrri) { LoadQuiz(tdrri, true); }

void GenericController::SetRulesMethod(const std::string& method) {
    gModel->SetRulesMethod(method);
    RescoreAdded(gModel->AddNamedEvent(method, 0, 0, kEventRulesMethod));
}

void GenericController::AddIncorrectInformation(int team, int seat) {
    // The event belongs to the question before the current one: with question 8 showing, it is
    // filed under 7. The quiz is therefore rescored from the start and not just from the newest
    // event.
    gModel->AddEventAt(gModel->GetCurrentQuestion() - 1, team, seat, kEventIncorrectInformation);
    RescoreAndShow(0);
}

void GenericController::SetProcessExit(ProcessExit processExit) { gProcessExit.store(processExit); }

bool GenericController::MayEndWithKeptEvents() {
    // Nothing is asked without a model or when the kept events could be written now, within the
    // waiting time. Past this line some events are still outside the database and the user has to
    // decide.
    if (gModel == nullptr || gModel->WriteKeptEvents(kWindowDatabaseWaitMs)) return true;
    const int kept = static_cast<int>(gModel->CountKeptEvents());
    const std::string file = gModel->KeptEventsFile();
    const std::string notKept = gModel->KeptEventsFileFailure();
    const std::string refusal = gModel->KeptEventsRefusal();
    const bool one = kept == 1;
    // Only a named file without a reported failure counts as kept. The question's wording and the
    // log line both depend on it: kept for the next start, or lost on exit.
    const bool inFile = !file.empty() && notKept.empty();
    // The database's own reason when it refused them (a full disk), else it was busy.
    std::string text = EventSpool::CountText(kept) + " not in the database yet: " +
                       (refusal.empty() ? std::string("it is busy") : refusal) + ".\n";
    if (inFile) {
        text += "Kept in " + file + ", to be written when RallyHall starts again";
    } else {
        if (!notKept.empty()) {
            text += (one ? "It " : "They ") + notKept + (one ? ": it is" : ": they are") +
                    " held only while RallyHall runs.\n";
        }
        text += "Ending RallyHall now loses " + std::string(one ? "it" : "them");
    }
    text +=
        ".\n\nExit now?\n(No: go back to the quiz; the database takes them as soon as it is "
        "free.)";
    // Asked on its own after the window's question: an unanswered box ends the program, as
    // the quizmaster asked.
    if (NotifyUser(text, kQuitTitle, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING | wxCENTRE, wxYES) !=
        wxYES) {
        LogInfo("Exit put off while %d score events are kept", kept);
        return false;
    }
    LogWarning("Exiting with %d score events not written%s%s", kept,
               inFile ? ", kept in " : ", lost", inFile ? file.c_str() : "");
    return true;
}

void GenericController::Quit(int stop) {
    // Asked before anything is shut down, so that after a "No" the recording, the seat box and the
    // window go on undisturbed.
    if (!MayEndWithKeptEvents()) return;
    // A recording left open would be lost with the process.
    StopQuestionRecording();
    if (gSeatInterface != nullptr) gSeatInterface->RequestStop(stop);
    if (RoomView* view = View()) view->CloseWindow();
    ProcessExit processExit = gProcessExit.load();
    if (processExit == nullptr) processExit = &std::exit;
    wxAppConsole* app = wxAppConsole::GetInstance();
    // Without an application object there is no main loop to leave, and the process ends with -1.
    // The return matters when a replacement exit function comes back, which std::exit does not.
    if (app == nullptr) {
        processExit(-1);
        return;
    }
    app->ExitMainLoop();
    processExit(0);
}

// ---- rescoring ----

void GenericController::Rescore(int /*from*/, bool /*show*/) {}

void GenericController::RescoreAndShow(int from) { Rescore(from, true); }

void GenericController::RescoreAdded(int first, int added) {
    const int count = gModel->GetEventCount();
    // Scoring from the first new event is enough only if the new events are the last ones. With
    // first 41 and one added, a count of 42 fits; a count of 45 means that others follow, and the
    // whole quiz is rescored. A first of 0 or less also takes the full way.
    if (first > 0 && first + added == count) {
        RescoreAndShow(first);
        return;
    }
    RescoreAllKeepingQuestion();
}

void GenericController::RescoreAllKeepingQuestion() {
    // Scoring from the start may leave a different question current, so the number is remembered
    // and put back; the window is told only if it had changed.
    const int question = gModel->GetCurrentQuestion();
    RescoreAndShow(0);
    if (gModel->GetCurrentQuestion() != question) {
        gModel->SetCurrentQuestion(question);
        if (RoomView* view = View()) view->ShowQuestionNumber();
    }
}

// ---- out tests, fouls and substitutions ----

bool GenericController::IsQuizzedOut(int team, int seat) {
    return gModel->GetQuizzerCorrect(team, seat) >= gModel->GetQuizOut();
}

bool GenericController::IsErroredOut(int team, int seat) {
    return gModel->GetQuizzerErrors(team, seat) >= gModel->GetErrorOut();
}

bool GenericController::IsFouledOut(int team, int seat) {
    return gModel->GetQuizzerFouls(team, seat) >= gModel->GetFoulOut();
}

bool GenericController::IsOut(int team, int seat) {
    return IsQuizzedOut(team, seat) || IsErroredOut(team, seat) || IsFouledOut(team, seat);
}

void GenericController::CheckFoulOut(int team, int seat) {
    // Each check replaces the result of the one before, so an old foul-out cannot outlast a newer
    // foul. A seat number outside the team leaves nothing pending. Acting on the result is left to
    // FollowUpFoul.
    foulOutPending = false;
    if (seat < 0 || seat >= gModel->GetSeatsPerTeam()) return;
    if (gModel->GetQuizzerFouls(team, seat) >= gModel->GetFoulOut()) {
        foulOutPending = true;
        foulOutTeam = team;
        foulOutSeat = seat;
    }
}

bool GenericController::HasPendingFoulOut() { return foulOutPending; }
int GenericController::GetFoulOutTeam() { return foulOutTeam; }
int GenericController::GetFoulOutSeat() { return foulOutSeat; }
void GenericController::ClearPendingFoulOut() { foulOutPending = false; }

void GenericController::FollowUpFoul() {
    if (HasPendingFoulOut()) {
        const int team = GetFoulOutTeam();
        const int seat = GetFoulOutSeat();
        ShowBox("Foul Out!", "Foul out", TeamColour(team));
        SubstituteOrSwitchOff(team, seat);
    }
    // The rescore and refresh from here on are done for any foul, whether or not it put somebody
    // out.
    ClearPendingFoulOut();
    RescoreAndShow(0);
    UpdateSeatEnables();
    if (RoomView* view = View()) view->Repaint();
}

void GenericController::Substitute(int team, int seat) {
    const int seats = gModel->GetSeatsPerTeam();
    const int substituteSeat = seats - 1;
    const std::string substitute = gModel->GetQuizzerName(team, substituteSeat);
    const std::string leaving = gModel->GetQuizzerName(team, seat);
    // Both seats need a name, because the two people trade places: the one leaving is kept in the
    // substitute's seat and not removed.
    if (substitute.empty() || leaving.empty()) {
        LogError("Illegal substitution %d %d", seats, seat);
        return;
    }
    gModel->SetQuizzerName(team, seat, substitute);
    gModel->SetQuizzerName(team, substituteSeat, leaving);
    const int first = gModel->AddSeatEvent(team, seat, kEventSubstitution);
    // Must match the number of events added, or RescoreAdded takes the new events for older ones
    // and rescores everything. The total is 3, or 4 when a captaincy moves: with first 30 and 4
    // added, the count has to be 34.
    int added = 1;
    gModel->AddSeatEvent(team, seat, kEventQuizzerName);
    gModel->AddSeatEvent(team, substituteSeat, kEventQuizzerName);
    added += 2;
    // The captaincy stays with the person, who now sits in the substitute's seat.
    if (EqualsNoCase(gModel->GetRulesMethod(), kRulesTournament)) {
        if (gModel->GetCaptain(team) == seat) {
            gModel->AddSeatEvent(team, substituteSeat, kEventSetCaptain);
            ++added;
        } else if (gModel->GetCoCaptain(team) == seat) {
            gModel->AddSeatEvent(team, substituteSeat, kEventSetCoCaptain);
            ++added;
        }
    }
    RescoreAdded(first, added);
}

// ---- captains ----

void GenericController::SetCaptain(int team, int seat) {
    // Naming the same captain again adds no event.
    if (gModel->GetCaptain(team) == seat) return;
    gModel->SetCaptain(team, seat);
    gModel->AddNamedEvent(gModel->GetQuizzerName(team, seat), team, seat, kEventSetCaptain);
}

void GenericController::SetCoCaptain(int team, int seat) {
    if (gModel->GetCoCaptain(team) == seat) return;
    gModel->SetCoCaptain(team, seat);
    gModel->AddNamedEvent(gModel->GetQuizzerName(team, seat), team, seat, kEventSetCoCaptain);
}

int GenericController::GetCaptain(int team) { return gModel->GetCaptain(team); }
int GenericController::GetCoCaptain(int team) { return gModel->GetCoCaptain(team); }

int GenericController::GetSpeakerSeat(int team) {
    // The test for -1, no captain chosen, comes first so that IsOut is not asked about a seat that
    // does not exist.
    auto isOut = [this, team](int seat) { return seat == -1 || IsOut(team, seat); };
    const int captain = gModel->GetCaptain(team);
    if (!isOut(captain)) return captain;
    const int coCaptain = gModel->GetCoCaptain(team);
    if (!isOut(coCaptain)) return coCaptain;
    return -1;
}

// Returns false only if the user cancelled the choice, which makes FinishTossUp ask again. Outside
// the tournament rules, or while a captain or co-captain can still speak, there is nothing to do.
bool GenericController::SelectNewCaptain(int team) {
    if (!EqualsNoCase(gModel->GetRulesMethod(), kRulesTournament)) return true;
    if (GetSpeakerSeat(team) != -1) return true;
    const int seats = gModel->GetSeatsPerTeam();
    int eligible = 0;
    int lastEligible = -1;
    for (int seat = 0; seat < seats; ++seat) {
        if (gModel->GetQuizzerName(team, seat).empty() || IsOut(team, seat)) continue;
        ++eligible;
        lastEligible = seat;
    }
    // The window is asked only when there is a real choice and question 20 has not been reached.
    // With two eligible quizzers at question 20 or later the team stays without a speaker.
    if (eligible >= 2 && gModel->GetCurrentQuestion() < kLastCaptainQuestion) {
        RoomView* view = View();
        return view == nullptr || view->SelectNewCaptain(team) != wxID_CANCEL;
    }
    // A sole eligible quizzer is set directly in the model, without the event that the
    // controller's own SetCaptain adds.
    if (eligible == 1) gModel->SetCaptain(team, lastEligible);
    return true;
}

// ---- the rule sets' hooks ----

int GenericController::GetOvertimePlace(int /*team*/) { return 0; }
void GenericController::DeleteEventsFrom(int /*question*/) {}
bool GenericController::CanCallTimeOut(int /*team*/) { return true; }
bool GenericController::IsErrorDeducted(int /*question*/, int /*team*/, int /*seat*/) {
    return false;
}
void GenericController::AcceptChallenge(int /*team*/) {}
void GenericController::OverruleChallenge(int /*team*/) {}
bool GenericController::AuditQuiz() { return true; }
void GenericController::OnDriveArrived(const std::string& /*mountPath*/) {}

// ---- seats ----

void GenericController::SwitchAllSeatsOff() {
    // Goes through all sets and seats the model allows, not just those of this quiz, so that pads
    // of a set no longer in use go off too. The caller has to make sure that gSeatInterface is not
    // null.
    for (int set = 0; set < GenericModel::kMaxTeams; ++set) {
        for (int seat = 0; seat < GenericModel::kMaxSeats; ++seat) {
            gSeatInterface->SetSeatEnabled(set, seat, false);
        }
    }
}

void GenericController::UpdateSeatEnables() {
    if (gSeatInterface == nullptr) return;
    // Starting with everything off means that no earlier state has to be tracked; afterwards only
    // seats with a name are switched on.
    SwitchAllSeatsOff();
    const int teams = gModel->GetTeamCount();
    const int seats = gModel->GetSeatsPerTeam();
    for (int t = 0; t < teams; ++t) {
        for (int q = 0; q < seats; ++q) {
            if (!gModel->GetQuizzerName(t, q).empty()) {
                gSeatInterface->SetSeatEnabled(gModel->GetTeamSeatSet(t), q, true);
            }
        }
    }
}

// ---- the window ----

void GenericController::ShowBox(const std::string& title, const std::string& text,
                                const wxColour& colour) {
    if (RoomView* view = View()) {
        view->ShowLargeMessage(title, text, colour);
    } else {
        LogInfo("%s: %s", title.c_str(), text.c_str());
    }
}

wxColour GenericController::TeamColour(int team) {
    RoomView* view = View();
    // Colours belong to the seat set, so a team moved to another set changes colour. Without a
    // window the result is a default wxColour, which holds no valid colour.
    return view != nullptr ? view->GetTeamColour(gModel->GetTeamSeatSet(team)) : wxColour();
}

// ---- room identity and server check-in ----

void GenericController::SetUseImportedNames(bool use) {
    useImportedNames = use;
    if (use) return;
    if (gModel != nullptr) {
        gModel->ClearNameList();
        gModel->ClearTeamNameList();
    }
    // The digest goes with the lists just cleared. It is handed to the next import, where it would
    // otherwise still describe names no longer held.
    nameListDigest.clear();
}

void GenericController::SetUseServer(bool useServer) {
    useServer_ = useServer;
    if (!useServer) {
        std::lock_guard<std::mutex> lock(serverNameWarningMutex_);
        // Forgets the name already warned about, so that switching the server on again repeats the
        // warning for the same bad name.
        warnedServerName_.reset();
    } else if (gModel != nullptr) {
        CanReportTo(gModel->GetIpName());
    }
}

bool GenericController::CanReportTo(const std::string& serverName) {
    std::string problem = ServerAddressProblem(serverName);
    {
        std::lock_guard<std::mutex> lock(serverNameWarningMutex_);
        if (problem.empty()) {
            warnedServerName_.reset();
            return true;
        }
        // Each bad name is reported once in a row: a second call with it just returns false. A
        // good name in between clears the memory, and the bad one is then reported again.
        if (warnedServerName_ && *warnedServerName_ == serverName) return false;
        warnedServerName_ = serverName;
    }
    // The lock is released before the message box, which may stay open for long; other callers
    // would otherwise wait on it.
    LogError("Score events are not sent to the tournament server: %s", problem.c_str());
    NotifyUser("Score events are not sent to the tournament server: " + problem +
                   ".\nEnter the tournament server's name in the set-up.",
               kServerNameTitle, wxOK | wxICON_ERROR | wxCENTRE, wxOK);
    return false;
}

void GenericController::SetIpName(const std::string& ipName) {
    if (gModel != nullptr) gModel->SetIpName(ipName);
    // The job queue holds its own copy of the host, apart from the model's, so the two have to be
    // changed together.
    SetJobServerHost(ipName);
}

void GenericController::SetTournamentKey(const std::string& key) {
    if (gModel != nullptr) gModel->SetTournamentKey(key);
}

void GenericController::GenKey4Server() {
    if (gModel != nullptr) GenerateKey4Server(*gModel);
}

bool GenericController::CheckInWithServer() {
    if (gModel == nullptr) {
        LogError("CheckInWithServer without a match model");
        return false;
    }
    // Without a server there is no download to fail, so the step passes as done.
    return FinishCheckIn(IsUseServer() ? DownloadNameList(true) : true);
}

bool GenericController::FinishCheckIn(bool downloaded) {
    if (gModel == nullptr) {
        LogError("CheckInWithServer without a match model");
        return false;
    }
    if (IsUseServer()) {
        if (!downloaded) {
            // A failed download is reported but does not end the check-in; the import below is
            // still tried on the data folder.
            NotifyUser("Unable to contact server", "Server Contact", wxOK | wxCENTRE, wxOK);
        }
    } else if (!useImportedNames) {
        // Neither the server nor imported names are in use, so there is no list to read and the
        // check-in counts as successful.
        return true;
    }
    return ImportNameList(*gModel, GetDataFolder(), &nameListDigest);
}

bool GenericController::DownloadNameList(bool showProgress) {
    if (gModel == nullptr) {
        LogError("DownloadNameList without a match model");
        return false;
    }
    return DownloadNameListFile(gModel->GetIpName(), GetDataFolder(), showProgress);
}

void GenericController::SendPing() {
    if (gModel == nullptr) return;
    ScoreEventIdentity identity = ScoreEventIdentityOf(*gModel);
    std::string url = MakePingUrl(identity, gModel->GetCurrentQuestion(), gVersionString, JobNow(),
                                  GetPendingJobCount(), GetMyIpAddress(identity.host));
    QueueServerRequest(url, false);
}

namespace {

std::mutex gBackgroundPingMutex;
std::condition_variable gBackgroundPingDone;
bool gBackgroundPingBusy = false;

}  // namespace

void GenericController::SendPingInBackground() {
    if (gModel == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(gBackgroundPingMutex);
        if (gBackgroundPingBusy) {
            LogInfo("Ping skipped: the last one is still on its way");
            return;
        }
        // Set under the same lock as the test above, so two callers cannot both start a ping.
        gBackgroundPingBusy = true;
    }
    // What comes from the model is read here on the calling thread and copied into the lambda,
    // which uses neither the model nor the controller. The look-up of this machine's address is
    // left to the thread, so the caller does not wait for it.
    ScoreEventIdentity identity = ScoreEventIdentityOf(*gModel);
    const int question = gModel->GetCurrentQuestion();
    const int64_t now = JobNow();
    const int pending = GetPendingJobCount();
    const std::string version = gVersionString;
    std::thread([identity, question, now, pending, version] {
        QueueServerRequest(
            MakePingUrl(identity, question, version, now, pending, GetMyIpAddress(identity.host)),
            false);
        std::lock_guard<std::mutex> lock(gBackgroundPingMutex);
        gBackgroundPingBusy = false;
        gBackgroundPingDone.notify_all();
    }).detach();
}

void GenericController::WaitForBackgroundPing() {
    std::unique_lock<std::mutex> lock(gBackgroundPingMutex);
    // Waits without a time limit. The flag belongs to the process and not to one controller, so
    // this covers a ping started by another controller too.
    gBackgroundPingDone.wait(lock, [] { return !gBackgroundPingBusy; });
}

void GenericController::SendHelpMessage(const std::string& message) {
    if (gModel == nullptr) return;
    std::string url = MakeHelpMessageUrl(ScoreEventIdentityOf(*gModel),
                                         gModel->GetCurrentQuestion(), message, JobNow());
    QueueServerRequest(url, true);
}

// ---- question recording ----

int GenericController::StartQuestionRecording(int maxMs) {
    // Without a model the recording is filed under question 0.
    int question = gModel != nullptr ? gModel->GetCurrentQuestion() : 0;
    return questionRecording.Start(QuestionRecording::FileFor(GetDataFolder(), question), maxMs);
}

int GenericController::StopQuestionRecording() { return questionRecording.Stop(); }
