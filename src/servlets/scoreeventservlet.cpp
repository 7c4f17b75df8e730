#include "servlets/scoreeventservlet.h"

#include <cstdint>
#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "model/genericmodel.h"
#include "model/scoreeventrequest.h"
#include "model/tournamentofficeview.h"
#include "servlets/roomcheckin.h"
#include "support/appendfile.h"
#include "support/database.h"
#include "support/dbsavepoint.h"
#include "support/gametables.h"
#include "support/quiztimestamp.h"
#include "support/roominfo.h"
#include "support/scoreevent.h"
#include "support/scoretable.h"
#include "support/sqlstatement.h"
#include "support/tdrrinfo.h"
#include "weblib/httpservletrequest.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"
#include "weblib/misc.h"
#include "weblib/programglobals.h"

namespace {

constexpr char kEventLogName[] = "eventlog";
// Game 1 is the sample game; a tournament's games are numbered from here.
constexpr int kFirstTournamentGame = 2;
constexpr char kNotIgnored[] = "N";

constexpr char kStatusNetworkOff[] = "Network is OFF";
constexpr char kStatusBadDigest[] = "Data corrupted during transmission shas don't match";
constexpr char kStatusKnownGameFailed[] = "Unable to write/update scoring event";
constexpr char kStatusNewGameFailed[] = "Unable to write/update Score Event";
constexpr char kStatusDbOpenFailed[] = "DB open failed";
constexpr char kStatusGameFailed[] = "Saving of game data failed";
constexpr char kStatusOutsideTable[] = "Score event outside the score table";

// One request's values as received.
struct EventRequest {
    RoomReport room;
    std::string eventNumberText, name, teamText, quizzerText, code, parm1, parm2;
    std::string md5, nonce, s1s;
    std::string peer;
    int32_t eventNumber = 0, team = 0, quizzer = 0;
};

EventRequest ReadRequest(const HttpServletRequest& request) {
    EventRequest in;
    in.room = RoomReport::Read(request);
    in.eventNumberText = request.getParameter("e");
    in.name = request.getParameter("n");
    in.teamText = request.getParameter("t");
    in.quizzerText = request.getParameter("q");
    in.code = request.getParameter("ec");
    in.parm1 = request.getParameter("p1");
    in.parm2 = request.getParameter("p2");
    in.md5 = request.getParameter("md5");
    in.nonce = request.getParameter("nonce");
    in.s1s = request.getParameter("s1s");
    in.peer = request.getRemoteHost();
    in.eventNumber = ParseRequestNumber(in.eventNumberText);
    in.team = ParseRequestNumber(in.teamText);
    in.quizzer = ParseRequestNumber(in.quizzerText);
    return in;
}

// The check value over the texts exactly as they arrived.
std::string ComputeCheckValue(const EventRequest& in) {
    const RoomReport& r = in.room;
    return ScoreEventRequest::CheckValueOfTexts(
        in.nonce, ScoreEventRequest::SharedKey(),
        {r.bldgRoom, r.key, r.tournamentKey, r.tournament, r.division, r.room, r.round,
         r.questionText, in.eventNumberText, in.name, in.teamText, in.quizzerText, in.code,
         in.parm1, in.parm2});
}

// Opened at the first event and kept open: the data folder does not move while the program
// runs.
AppendFile& EventLog() {
    static AppendFile* log = new AppendFile(GetDataFolder() + kEventLogName);
    return *log;
}

void AppendEventLog(const EventRequest& in) {
    QuizLineFields line;
    line.key4server = in.room.key;
    line.tournament = in.room.tournament;
    line.division = in.room.division;
    line.room = in.room.room;
    line.round = in.room.round;
    line.question = in.room.question;
    line.eventnum = in.eventNumber;
    line.name = in.name;
    line.team = in.team;
    line.quizzer = in.quizzer;
    line.event = in.code;
    line.parm1 = in.parm1;
    line.parm2 = in.parm2;
    line.timeText = QuizTimestampText(ServerNow());
    EventLog().Append(QuizExportLine(line));
}

// Whether table quiz holds the event's row with every value the event carries, inside the
// caller's bracket: a room that sends an event again (its reply was lost, or the office asked
// for a resend) then changes nothing and logs nothing of a write.
bool SameEventStored(int tdrri, const ScoreEvent& event) {
    SqlStatement row(
        "select count(*) as n from quiz where tdrri = ? and question = ? and eventnum = ? and "
        "name = ? and team = ? and quizzer = ? and event = ? and parm1 = ? and parm2 = ? and "
        "ts = ? and md5digest = ?");
    BindQuizRow(row, tdrri, event, QuizTimestampText(event.getTimestamp()));
    return row.Next() && row.GetInt("n") == 1;
}

// Whether table quiz holds the event's row now, inside the caller's bracket.
bool EventRowStored(int tdrri, const ScoreEvent& event) {
    SqlStatement row(
        "select count(*) as n from quiz where tdrri = ? and question = ? and "
        "eventnum = ?");
    row.Bind(1, tdrri);
    row.Bind(2, event.getQuestion());
    row.Bind(3, event.getEventNumber());
    return row.Next() && row.GetInt("n") == 1;
}

// Where the game of an event stands before the registry learns about it.
struct GameChoice {
    int tdrri = -1;
    bool listed = false;  // the registry knows it
    std::string tournament, division, room, round;
};

// Finds the game of the event, or inserts its games row with a new number, inside the
// caller's bracket. False, with the room status in failure, when no game could be had.
bool ChooseGame(const EventRequest& in, GameChoice& game, std::string& failure) {
    const RoomReport& r = in.room;
    game.tournament = r.tournament;
    game.division = r.division;
    game.room = r.room;
    game.round = r.round;
    if (TDRRInfo* listed = TDRRInfo::FindByTDRR(r.tournament, r.division, r.room, r.round)) {
        game.tdrri = listed->GetTdrri();
        game.listed = true;
        return true;
    }
    const std::string path = GetDatabasePath();
    const int stored = FindGame(path, r.tournament, r.division, r.room, r.round);
    if (stored >= kFirstTournamentGame) {
        std::string ignore, key4server;
        if (GetGame(path, stored, game.tournament, game.division, game.room, game.round, ignore,
                    key4server)) {
            LogInfo("Server and client running on the same machine! BAD");
        }
        game.tdrri = stored;
        return true;
    }
    // The number is taken while this transaction holds the database, so no other writer can
    // take it between the look-up and the insert.
    const int highest = GetMaxGameTdrri(path);
    game.tdrri = highest + 1 < kFirstTournamentGame ? kFirstTournamentGame : highest + 1;
    std::string errorText;
    if (!InsertGame(path, game.tdrri, r.tournament, r.division, r.room, r.round, kNotIgnored, r.key,
                    errorText)) {
        failure = kStatusGameFailed;
        return false;
    }
    return true;
}

// Stores the event (insert, else update of the stored row) and commits, unless the bracket
// is the inner one of a commit group, which commits later. On success fills game and
// inserted; on failure takes back this event's writes alone and gives the room status.
bool StoreEvent(const EventRequest& in, const ScoreEvent& event, GameChoice& game, bool& inserted,
                std::string& failure) {
    GenericModel* model = gModel;
    if (model == nullptr) {
        LogError("No match model to store score events");
        failure = kStatusKnownGameFailed;
        return false;
    }
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        failure = kStatusDbOpenFailed;
        return false;
    }
    {
        // The other events of a commit group keep their writes when this one is refused.
        DbSavepoint mine;
        if (!mine.IsOpen()) {
            failure = kStatusKnownGameFailed;
            return false;
        }
        if (!ChooseGame(in, game, failure)) return false;
        // The model's own brackets join this one, so the event lands in the same transaction.
        // A row of the same game, question and event number is updated rather than refused
        // by an insert (which would log the table's refusal as an error), and an event that is
        // stored already as it is needs no write at all.
        ScoreEvent copy = event;
        bool stored = SameEventStored(game.tdrri, event);
        if (!stored) {
            const bool present = EventRowStored(game.tdrri, event);
            inserted = !present && model->InsertEvent(game.tdrri, event, false);
            stored = inserted || model->UpdateEvent(game.tdrri, copy, false);
            // An update that matched no row also reports success; only a row that is there
            // counts.
            stored = stored && EventRowStored(game.tdrri, event);
        }
        if (!stored || !mine.Release()) {
            LogInfo("write/update of scoring event failed");
            failure = game.listed ? kStatusKnownGameFailed : kStatusNewGameFailed;
            return false;
        }
    }
    if (!db.Close()) {
        LogError("Score event of %s not committed", CutForLog(in.room.bldgRoom).c_str());
        failure = game.listed ? kStatusKnownGameFailed : kStatusNewGameFailed;
        return false;
    }
    return true;
}

void Refuse(HttpServletResponse& response) {
    response.setStatus(400);
    MarkOfficePageDirty(kPageRooms);
}

// A request refused before it proved itself, or with values no quiz has: the room's record
// (when the room has none, one made as a ping makes it, among the few recent refusals the
// registry keeps) shows the reason and the time of the call, and nothing else of it changes;
// its verified host stays as it was.
void Refuse(const RoomReport& report, const std::string& peer, const char* reason,
            HttpServletResponse& response) {
    if (RoomInfo* room = FindOrAddRoom(report, peer, RoomInfo::Origin::kRefusal)) {
        room->SetLastContact(ServerNow());
        room->SetStatus(reason);
    }
    Refuse(response);
}

// Whether the quiz's score table and the match model can hold the event: every number of the
// request arrived within 32 bits (a longer one would be read cut to its low bits), the
// question, event number, team and seat are ones a quiz has, and the time is one that the
// table's time-stamp text holds (a clock past 2038 is stored as it is; a time beyond the year
// 9999, or a number beyond 64 bits, would be stored as another time).
bool FitsScoreTable(const EventRequest& in, const ScoreEvent& event) {
    for (const std::string* number :
         {&in.room.questionText, &in.eventNumberText, &in.teamText, &in.quizzerText}) {
        if (!RequestNumberFits(*number)) return false;
    }
    if (!in.room.timeFits || !QuizTimestampHolds(in.room.checkInTime)) return false;
    return ScoreTable::Holds(event.getQuestion(), event.getEventNumber()) &&
           GenericModel::FitsMatch(event);
}

// What follows a stored event once its commit is known: the registry learns of a new game,
// the audit is asked for and the room gets its answer; a commit that failed turns the answer
// into a refusal, so that the room sends the event again. The room's record is found again:
// the other requests of the commit group may have made the registry drop it meanwhile.
void FinishEvent(bool stored, const EventRequest& in, const GameChoice& game, bool inserted,
                 HttpServletResponse& response) {
    RoomInfo* room = RoomInfo::FindByKey(in.room.key);
    if (!stored) {
        LogError("Score event of %s not committed", CutForLog(in.room.bldgRoom).c_str());
        if (room != nullptr) {
            room->SetStatus(game.listed ? kStatusKnownGameFailed : kStatusNewGameFailed);
        }
        Refuse(response);
        return;
    }
    // An earlier event of the same commit group, or the loading of the file, may have listed
    // the game already.
    TDRRInfo* listed = TDRRInfo::FindByTdrri(game.tdrri);
    if (listed == nullptr) {
        listed = TDRRInfo::FindOrAdd(game.tournament, game.division, game.room, game.round,
                                     in.room.key, game.tdrri, nullptr);
    }
    if (inserted && listed != nullptr) listed->SetQuestion(in.room.question);
    if (TournamentController* office = gTournamentController) office->RequestAudit(true);

    response.getWriter().print("sha1sum=");
    response.getWriter().println(
        ScoreEventRequest::ExpectedAnswer(in.nonce, ScoreEventRequest::SharedKey()));
    if (room != nullptr) room->SetStatus("");
    response.setStatus(200);
    MarkOfficePageDirty(kPageRooms);
}

}  // namespace

ScoreEventServlet::ScoreEventServlet() = default;

bool ScoreEventServlet::joinsCommitGroup() const { return true; }

void ScoreEventServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void ScoreEventServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    const EventRequest in = ReadRequest(request);
    const RoomReport& r = in.room;

    // Nothing is stored before the request has proved where it comes from; the Rooms page
    // only learns that the room called and why its event was refused.
    if (gNetworkOff.load()) {
        Refuse(r, in.peer, kStatusNetworkOff, response);
        return;
    }
    if (!EqualsInConstantTime(in.s1s, ComputeCheckValue(in))) {
        // The value that would have matched is never written anywhere; the one sent is cut as
        // the request's line is.
        LogInfo("Invalid shas (expected value withheld)\n%s", CutForLog(in.s1s).c_str());
        Refuse(r, in.peer, kStatusBadDigest, response);
        return;
    }
    // The built-in key is in every copy of the program, so a matching check value does not
    // make the values sound: an event that no quiz can hold is stored nowhere, where the
    // audit would refuse it again at every pass.
    const ScoreEvent event(r.question, in.eventNumber, in.name, in.team, in.quizzer, in.code,
                           in.parm1, in.parm2, r.checkInTime, in.md5);
    if (!FitsScoreTable(in, event)) {
        LogInfo("Score event of %s refused: question %s, event %s, team %s, quizzer %s, time %s",
                CutForLog(r.bldgRoom).c_str(), CutForLog(r.questionText).c_str(),
                CutForLog(in.eventNumberText).c_str(), CutForLog(in.teamText).c_str(),
                CutForLog(in.quizzerText).c_str(), CutForLog(r.timeText).c_str());
        Refuse(r, in.peer, kStatusOutsideTable, response);
        return;
    }

    // The event log holds the event; the program's log has the request's own line (written
    // by the web server), and nothing more of an event that is stored.
    AppendEventLog(in);
    // The room has proved itself: no request that has not can push its record out.
    RoomInfo* room = FindOrAddRoom(r, in.peer, RoomInfo::Origin::kProven);
    if (room == nullptr) {
        Refuse(response);
        return;
    }
    CheckInRoom(*room, r, ServerNow());
    TakeBldgRoom(*room, r, false);
    RememberVerifiedHost(*room, in.peer);

    GameChoice game;
    bool inserted = false;
    std::string failure;
    if (!StoreEvent(in, event, game, inserted, failure)) {
        room->SetStatus(failure);
        Refuse(response);
        return;
    }
    response.setCommitAction([in, game, inserted](bool stored, HttpServletResponse& reply) {
        FinishEvent(stored, in, game, inserted, reply);
    });
}
