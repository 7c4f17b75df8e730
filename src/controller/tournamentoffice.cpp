/*
 * Carries out edits to statistics, buildings and rooms, and audits, re-send requests, renames and
 * membership checks on stored games. Adding a statistic, building or room writes the table row
 * first and touches the in-memory registry only if that succeeded, so a refused row leaves no
 * record behind. Work on a stored game goes through the one model in replay_: each load puts
 * another game in it, so a method reads what it needs before loading again. An audit writes its
 * results to the game's registry record and then files the game by its schedule entry. The rename
 * and the membership check first take the statistics mutex.
 */
#include "controller/tournamentoffice.h"

#include <wx/defs.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamentreplay.h"
#include "controller/tournamenttiming.h"
#include "model/genericmodel.h"
#include "support/bldginfo.h"
#include "support/gametables.h"
#include "support/registrytables.h"
#include "support/roominfo.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/textcompare.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/mutexguard.h"

namespace {

// Seats are numbered from 0, so the seat loops below run from 0 to 4 for each team.
constexpr int kSeats = 5;
// Slots 1 .. 99 of a building hold its rooms.
constexpr int kRoomSlots = BldgInfo::kSlots - 1;

void ShowError(const std::string& text) {
    NotifyOffice(text, "Error", wxOK | wxCENTRE | wxICON_ERROR, wxOK);
}

// The schedule entry of the game, its four names compared without regard to case.
ScheduleInfo* FindScheduled(const std::string& tournament, const std::string& division,
                            const std::string& room, const std::string& round) {
    // The registry gives no count here; a null entry marks its end. The first matching entry wins.
    for (int i = 0;; ++i) {
        ScheduleInfo* entry = ScheduleInfo::GetAt(i);
        if (entry == nullptr) return nullptr;
        if (EqualsNoCase(entry->GetTournament(), tournament) &&
            EqualsNoCase(entry->GetDivision(), division) && EqualsNoCase(entry->GetRoom(), room) &&
            EqualsNoCase(entry->GetRound(), round)) {
            return entry;
        }
    }
}

constexpr char kCountsInNoStatistic[] = "Counts in no statistic: ";

// Why a quiz that the schedule does not hold counts nowhere. A schedule quiz that differs in
// one of the four names only (a room's typo) is named with it: first one of the quiz's own room,
// whose machine names the room it stands in, else one of another room.
std::string NotInSchedule(const std::string& tournament, const std::string& division,
                          const std::string& room, const std::string& round) {
    // kWhat, names and scheduled must keep the same order, because one index serves all three;
    // kRoom is the room's place in it.
    static const char* const kWhat[] = {"tournament", "division", "room", "round"};
    constexpr int kRoom = 2;
    const std::string names[] = {tournament, division, room, round};
    // Index of the one differing name in the best near miss so far, or -1 while there is none.
    int differs = -1;
    std::string there;
    for (int i = 0;; ++i) {
        ScheduleInfo* entry = ScheduleInfo::GetAt(i);
        if (entry == nullptr) break;
        const std::string scheduled[] = {entry->GetTournament(), entry->GetDivision(),
                                         entry->GetRoom(), entry->GetRound()};
        int name = -1;
        int differences = 0;
        for (int k = 0; k < 4; ++k) {
            if (EqualsNoCase(names[k], scheduled[k])) continue;
            name = k;
            ++differences;
        }
        // Only entries with exactly one difference qualify. Once a candidate is held, a further
        // room difference is passed over, so the first such entry stays, yet a difference in
        // another name can still replace it: with differs at 2, an entry differing only in round
        // sets it to 3.
        if (differences != 1 || (differs >= 0 && name == kRoom)) continue;
        differs = name;
        there = scheduled[name];
        // A difference outside the room means the entry is in the quiz's own room, the preferred
        // kind, so the search ends. A room difference keeps it going.
        if (differs != kRoom) break;
    }
    if (differs < 0) {
        return "not in the schedule (no quiz there has its tournament, division, room and round)";
    }
    // A quiz in room "Rom 1" with a scheduled twin in "Room 1" gives: not in the schedule; its
    // room "Rom 1" is "Room 1" there.
    return FormatText("not in the schedule; its %s \"%s\" is \"%s\" there", kWhat[differs],
                      names[differs].c_str(), there.c_str());
}

// Why a scheduled quiz counts nowhere: its schedule row names no statistic, or only statistics
// that do not exist (unknown).
std::string NoStatisticOfSchedule(const std::vector<std::string>& unknown) {
    // The audit asks only when no statistic took the game. A name that was found would have
    // counted it, so an empty list means the entry named none.
    if (unknown.empty()) return "its quiz in the schedule names no statistic";
    std::string names;
    for (const std::string& name : unknown) {
        if (!names.empty()) names += ",";
        names += "\"" + name + "\"";
    }
    return "the statistics its quiz in the schedule names do not exist: " + names;
}

// The building of that name, compared without regard to case.
BldgInfo* FindBuilding(const std::string& name) {
    for (int i = 0;; ++i) {
        BldgInfo* building = BldgInfo::GetAt(i);
        // One return serves both ends of the search: null when the list runs out, the record on a
        // match.
        if (building == nullptr || EqualsNoCase(building->GetName(), name)) return building;
    }
}

bool Counts(const StatInfo& statistic, int32_t tdrri) {
    // Held in a local so that begin and end belong to the same vector.
    const std::vector<int32_t> games = statistic.GetGames();
    return std::find(games.begin(), games.end(), tdrri) != games.end();
}

// The guard is the caller's, so the lock outlasts this call. On false the failure is already
// logged and the caller must stop without touching the statistics.
bool LockStatistics(MutexGuard& guard) {
    if (guard.Lock(GetTournamentTiming().statisticsLockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("StatInfo deadlock");
        return false;
    }
    return true;
}

}  // namespace

TournamentOffice::TournamentOffice() : replay_(std::make_unique<TournamentReplay>()) {}

// Defined here, where TournamentReplay is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TournamentOffice::~TournamentOffice() = default;

void TournamentOffice::AddStatistic(const std::string& name) {
    // Game number -1 makes this the row of the statistic itself; the audit uses the same function
    // with a real game number to file a game.
    if (!InsertStatItem(name, -1)) {
        ShowError("Unable to add statistic.  Duplicate?");
        return;
    }
    StatInfo::Add(new StatInfo(name));
}

void TournamentOffice::DeleteStatistic(const std::string& name, int32_t tdrri) {
    DeleteStatItem(name, tdrri);
    StatInfo::RemoveByName(name);
}

void TournamentOffice::AddBuilding(const std::string& name) {
    // A name already registered, in whatever case, is left alone without a message; the error box
    // is for a row the table refuses.
    if (FindBuilding(name) != nullptr) return;
    // A building's own row carries its name as both building and room. DeleteBuilding relies on
    // the same pair.
    if (!InsertBldgRoom(name, name)) {
        ShowError("Unable to add building.  Duplicate?");
        return;
    }
    BldgInfo::Add(new BldgInfo(name));
}

void TournamentOffice::DeleteBuilding(const std::string& name) {
    BldgInfo* record = FindBuilding(name);
    // The registered spelling is preferred over the caller's, so "hall a" deletes the row stored
    // as "Hall A". Without a record the given name is used, so a row lacking one can still be
    // deleted.
    const std::string stored = record != nullptr ? record->GetName() : name;
    DeleteBldgRoom(stored, stored);
    BldgInfo::RemoveByName(stored);
}

void TournamentOffice::AddRoom(const std::string& building, const std::string& room) {
    BldgInfo* record = FindBuilding(building);
    if (record == nullptr) return;
    int used = 0;
    // All slots are visited, since empty ones may lie between used ones. The same pass looks for a
    // duplicate and counts the rooms.
    for (int slot = 1; slot <= kRoomSlots; ++slot) {
        const std::string name = record->GetRoomName(slot);
        if (name.empty()) continue;
        if (EqualsNoCase(name, room)) {
            ShowError("Unable to add building/room.  Duplicate?");
            return;
        }
        ++used;
    }
    // Tested before the insert, so no row is written for a room that has no slot: with 98 used the
    // room goes in, with 99 it is refused.
    if (used >= kRoomSlots) {
        ShowError(FormatText("Unable to add room: building %s has %d rooms already.",
                             building.c_str(), kRoomSlots));
        return;
    }
    if (!InsertBldgRoom(record->GetName(), room)) {
        ShowError("Unable to add building/room.  Duplicate?");
        return;
    }
    record->AddRoom(room);
}

void TournamentOffice::DeleteRoom(const std::string& building, const std::string& room) {
    BldgInfo* record = FindBuilding(building);
    if (record == nullptr) return;
    // The table goes first: if its delete fails, the registry keeps the room and both still agree.
    if (!DeleteBldgRoom(record->GetName(), room)) {
        ShowError(
            FormatText("Unable to remove room %s of building %s.", room.c_str(), building.c_str()));
        return;
    }
    for (int slot = 1; slot <= kRoomSlots; ++slot) {
        const std::string name = record->GetRoomName(slot);
        // The slot's own spelling is passed on, not the caller's, and the loop runs on so that
        // every slot matching the name is cleared.
        if (!name.empty() && EqualsNoCase(name, room)) record->RemoveRoom(name);
    }
}

void TournamentOffice::AuditQuiz(const std::string& tournament, const std::string& division,
                                 const std::string& room, const std::string& round) {
    if (TDRRInfo* game = TDRRInfo::FindByTDRR(tournament, division, room, round)) {
        AuditQuizByTdrri(game->GetTdrri());
    }
}

void TournamentOffice::AuditQuizByTdrri(int32_t tdrri) {
    TDRRInfo* game = TDRRInfo::FindByTdrri(tdrri);
    if (game == nullptr) return;
    // Must come before everything below, which reads this game's state from the model.
    replay_->Load(tdrri);
    GenericModel& model = replay_->Model();
    game->SetQuestion(model.GetCurrentQuestion());
    game->SetDone(replay_->AuditQuiz());
    game->SetDataOk(model.AuditQuiz());

    // Becomes true if a statistic already holds the game or if the schedule names one that exists;
    // only when neither holds is a reason written.
    bool counted = false;
    for (int i = 0;; ++i) {
        StatInfo* statistic = StatInfo::GetAt(i);
        if (statistic == nullptr) break;
        if (Counts(*statistic, tdrri)) {
            // The loop does not stop at the first hit, as several statistics may hold the same
            // game and each needs the mark.
            statistic->SetDirty(true);
            counted = true;
        }
    }

    // Looked up by the names in the replayed game, not those in the registry record.
    ScheduleInfo* scheduled = FindScheduled(model.GetTournament(), model.GetDivision(),
                                            model.GetRoom(), model.GetRound());
    std::vector<std::string> unknown;
    if (scheduled != nullptr) {
        for (const std::string& name : scheduled->GetStats()) {
            StatInfo* statistic = StatInfo::FindByName(name);
            if (statistic == nullptr) {
                unknown.push_back(name);
                continue;
            }
            counted = true;
            // Skipping a statistic that already holds the game keeps a repeated audit from adding
            // it, and its row, a second time.
            if (Counts(*statistic, tdrri)) continue;
            statistic->AddGame(tdrri);
            InsertStatItem(statistic->GetName(), tdrri);
        }
    }
    // A quiz whose events are whole but that no statistic takes would look like one that
    // counts: the director is told why it counts nowhere, before what else it lacks.
    std::string information = model.GetAuditReport();
    if (!counted) {
        const std::string why = scheduled != nullptr
                                    ? NoStatisticOfSchedule(unknown)
                                    : NotInSchedule(model.GetTournament(), model.GetDivision(),
                                                    model.GetRoom(), model.GetRound());
        information = kCountsInNoStatistic + why + (information.empty() ? "" : "; " + information);
    }
    game->SetInformation(information);
}

void TournamentOffice::RequestResend(const std::string& tournament, const std::string& division,
                                     const std::string& room, const std::string& round) {
    // Under the registry's lock: the web server's thread may drop a record meanwhile.
    RoomInfo::QueueResendForRoom(tournament, division, room, round);
}

void TournamentOffice::ResendQuizByTdrri(int32_t tdrri) {
    // The replay serves only to turn the game number into the four names that the request needs.
    replay_->Load(tdrri);
    GenericModel& model = replay_->Model();
    RequestResend(model.GetTournament(), model.GetDivision(), model.GetRoom(), model.GetRound());
}

void TournamentOffice::RenameTeamOrQuizzer(const std::string& statisticName,
                                           const std::string& oldTeam,
                                           const std::string& oldQuizzer,
                                           const std::string& newTeam,
                                           const std::string& newQuizzer) {
    MutexGuard guard(&gStatisticsMutex, 0);
    if (!LockStatistics(guard)) return;
    ProgressSink& progress = CurrentProgressSink();
    progress.Begin("Searching Quizzes", "Rename searching Quizzes", 100);
    // Ends the progress display on every way out, early returns included. Declared after the
    // guard, it is destroyed first, so the display closes before the guard goes.
    struct EndProgress {
        ProgressSink& sink;
        ~EndProgress() { sink.End(); }
    } endProgress{progress};

    // Both team names are required even for a quizzer rename, where the old one selects the team
    // and the new one is not otherwise used.
    if (oldTeam.empty() || newTeam.empty()) {
        LogError("Rename failed. OldTeam='%s' NewTeam='%s'", oldTeam.c_str(), newTeam.c_str());
        return;
    }
    const bool quizzerRename = !oldQuizzer.empty() && !newQuizzer.empty();
    StatInfo* statistic = StatInfo::FindByName(statisticName);
    if (statistic == nullptr) {
        LogError("Statistic %s not found", statisticName.c_str());
        return;
    }
    const std::vector<int32_t> games = statistic->GetGames();
    const int count = static_cast<int>(games.size());
    for (int k = 0; k < count; ++k) {
        // With 8 games, the fourth (k = 3) shows 37 percent; an empty list never enters the loop,
        // so count is not 0 here. A cancel stops before the next game, and nothing here undoes the
        // games already renamed.
        if (!progress.Update(k * 100 / count, "")) break;
        const int32_t tdrri = games[k];
        // The statistic may list a game that is no longer registered; it is passed over.
        if (TDRRInfo::FindByTdrri(tdrri) == nullptr) continue;
        replay_->Load(tdrri);
        GenericModel& model = replay_->Model();
        const int teams = model.GetTeamCount();
        for (int team = 0; team < teams; ++team) {
            if (!EqualsNoCase(model.GetTeamName(team), oldTeam)) continue;
            if (!quizzerRename) {
                // The stored rows hold the name as the room wrote it.
                if (!RenameTeamInEvents(tdrri, model.GetTeamName(team), newTeam)) return;
                continue;
            }
            for (int seat = 0; seat < kSeats; ++seat) {
                const std::string quizzer = model.GetQuizzerName(team, seat);
                if (!EqualsNoCase(quizzer, oldQuizzer)) continue;
                // The team is given by its index and the quizzer by the spelling found in the
                // model. The seat loop goes on after a match, and a failed store ends the whole
                // rename.
                if (!RenameQuizzerInEvents(tdrri, team, quizzer, newQuizzer)) return;
            }
        }
    }
}

bool TournamentOffice::QuizHasTeamOrQuizzer(int32_t tdrri, const std::string& team,
                                            const std::string& quizzer) {
    MutexGuard guard(&gStatisticsMutex, 0);
    // False therefore also stands for a lock that was not obtained, not only for a team or quizzer
    // that was not found.
    if (!LockStatistics(guard)) return false;
    replay_->Load(tdrri);
    GenericModel& model = replay_->Model();
    const int teams = model.GetTeamCount();
    for (int t = 0; t < teams; ++t) {
        if (!EqualsNoCase(model.GetTeamName(t), team)) continue;
        // With no quizzer given, the team's presence alone decides.
        if (quizzer.empty()) return true;
        for (int seat = 0; seat < kSeats; ++seat) {
            // If no seat matches, the search moves on to the next team, in case it bears the same
            // name.
            if (EqualsNoCase(model.GetQuizzerName(t, seat), quizzer)) return true;
        }
    }
    return false;
}
