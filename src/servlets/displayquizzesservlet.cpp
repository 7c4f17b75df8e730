/*
 * Serves the list of stored games and, for one game, either a table of its events or a re-send of
 * them to the server. The "cmd" parameter picks the path, and anything but "resend" or "audit"
 * gets the list. Both game commands clear the shared event table and refill it from the database
 * through one reader, which calls a chosen method after each stored row. Re-sending depends on
 * that step-by-step filling, since each event's digest covers the table as it stands at that
 * moment. The list page is kept between requests and rebuilt when its key changes.
 */
#include "servlets/displayquizzesservlet.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "model/scoreeventrequest.h"
#include "support/database.h"
#include "support/gamerevisions.h"
#include "support/gametables.h"
#include "support/jobinfo.h"
#include "support/myipaddress.h"
#include "support/quiztimestamp.h"
#include "support/scoreevent.h"
#include "support/sqlstatement.h"
#include "support/textcompare.h"
#include "weblib/httpservletrequest.h"
#include "weblib/localpeer.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"
#include "weblib/misc.h"
#include "weblib/pageframe.h"

namespace {

constexpr int kFirstListedGame = 2;
// Re-sent events are tried again this often until the server takes them.
constexpr int kResendWaitSeconds = 61;
// The order matters beyond display: ResendEvent digests the events read so far, so another order
// would give other digests.
constexpr char kEventsQuery[] =
    "select * from quiz where tdrri = ? order by question asc,eventnum asc";
// Every listed game in one pass; of rows that share a number, the last one stored counts.
constexpr char kListQuery[] =
    "select tdrri, tournament, division, room, round from games where tdrri >= ? and rowid in "
    "(select max(rowid) from games group by tdrri) order by tdrri";

// One list or audit cell: the escaped text, or "&nbsp;" for an empty parameter.
std::string Cell(const std::string& text) { return "<td>" + EscapeHtml(text) + "</td>"; }
std::string ParmCell(const std::string& text) {
    return text.empty() ? std::string("<td>&nbsp;</td>") : Cell(text);
}
std::string NumberCell(long long value) { return "<td>" + std::to_string(value) + "</td>"; }

// The command is both the button's label and the "cmd" value sent; doPost compares without regard
// to case, so "Resend" matches "resend".
std::string GameButton(int tdrri, const char* command) {
    return "<td><form action=\"/quizzes\" name=\"quizzes\" method=\"GET\">"
           "<input type=hidden name=\"tdrri\" value=\"" +
           std::to_string(tdrri) + "\"><input type=submit name=\"cmd\" value=\"" + command +
           "\"></form></td>";
}

// Formats in the server's local time. tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5
// at 9:07:02 become "2024-03-05-09:07:02".
std::string AuditTimeText(int64_t when) {
    time_t seconds = static_cast<time_t>(when);
    struct tm local = {};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d-%2.2d:%2.2d:%2.2d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The rows of the list page, from one query, inside the caller's bracket.
void AppendGameRows(std::string& body) {
    SqlStatement games(kListQuery);
    games.Bind(1, kFirstListedGame);
    while (games.Next()) {
        const int tdrri = games.GetInt("tdrri");
        body += "<tr>" + NumberCell(tdrri) + Cell(games.GetText("tournament")) +
                Cell(games.GetText("division")) + Cell(games.GetText("room")) +
                Cell(games.GetText("round")) + "\n" + GameButton(tdrri, "Resend") + "\n" +
                GameButton(tdrri, "Audit") + "</tr>\n";
    }
}

void Answer(HttpServletResponse& response, int status, const std::string& body) {
    response.setStatus(status);
    response.getWriter().print(body);
}

}  // namespace

DisplayQuizzesServlet::DisplayQuizzesServlet() = default;

void DisplayQuizzesServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void DisplayQuizzesServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    const std::string command = request.getParameter("cmd");
    if (EqualsNoCase(command, "resend")) {
        Resend(request, response);
        return;
    }
    if (EqualsNoCase(command, "audit")) {
        Audit(request, response);
        return;
    }
    // The bracket stays open until the method returns, as ListPage needs it around both its
    // version check and its query. If the database does not open, the answer is still status 200,
    // with a table of headings only.
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) LogError("Unable to open db %s", GetDatabasePath().c_str());
    response.setStatus(200);
    response.setSharedBody(ListPage(db.IsOpen()));
}

std::shared_ptr<const std::string> DisplayQuizzesServlet::ListPage(bool databaseOpen) {
    // Inside the caller's bracket no other writer of this program is at work: every change it
    // made to the games is noted in the list's revision, and a change by another connection
    // moves the kept connection's data version. On a connection not kept, the version tells
    // nothing, and the page is built every time.
    ListKey key;
    // Otherwise the key's path stays empty, which the test below takes as "do not reuse".
    if (databaseOpen && IsKeptDatabaseFile(GetDatabasePath())) {
        key.path = GetDatabasePath();
        key.revision = GameRevisions::OfList();
        SqlStatement version("pragma data_version");
        // -1 marks a version that could not be read and likewise forces a rebuild.
        key.dataVersion = version.Next() ? version.GetInt64("data_version") : -1;
    }
    if (listPage_ && !key.path.empty() && key.dataVersion >= 0 && listKey_ == key) {
        return listPage_;
    }
    std::string page =
        "<table border=1><th>TDRRI</th><th>Tournament</th><th>Division</th><th>Room</th>"
        "<th>Round</th><th>Resend</th><th>Audit</th>\n";
    if (databaseOpen) AppendGameRows(page);
    page += "</table>\n\n";
    // Puts a new string in place instead of changing the old one, so a response still holding the
    // previous page through its shared pointer keeps it intact.
    listPage_ = std::make_shared<const std::string>(std::move(page));
    listKey_ = key;
    return listPage_;
}

void DisplayQuizzesServlet::Audit(HttpServletRequest& request, HttpServletResponse& response) {
    // Missing or non-numeric text gives 0, which is looked up like any other number.
    const int tdrri = std::atoi(request.getParameter("tdrri").c_str());
    {
        DbBracket db(__FILE__, __LINE__);
        if (!db.IsOpen()) {
            LogError("Unable to open db %s", GetDatabasePath().c_str());
            Answer(response, 400, "");
            return;
        }
        // The table is a member that Resend and InsertEvent fill too, so leftovers of an earlier
        // request must go first. Once the rows are read the bracket closes, and the page is built
        // from memory.
        events_.clear();
        ReadEvents(tdrri, &DisplayQuizzesServlet::CollectEvent);
    }
    std::string body =
        "<table border=1><th>Question</th><th>EventNum</th><th>Name</th><th>Team</th>"
        "<th>Quizzer</th><th>Event</th><th>Parm1</th><th>Parm2</th><th>Timestamp</th>"
        "<th>md5digest</th>";
    for (int slot = 0; slot < ScoreTable::kSlotCount; ++slot) {
        std::optional<ScoreEvent> event = events_.getEventCopy(slot);
        // The first empty slot is taken as the end of the events.
        if (!event) break;
        body += "<tr>" + NumberCell(event->getQuestion()) + NumberCell(event->getEventNumber()) +
                Cell(event->getName()) + NumberCell(event->getTeam()) +
                NumberCell(event->getQuizzer()) + Cell(event->getEventCode()) +
                ParmCell(event->getParm1()) + ParmCell(event->getParm2()) +
                Cell(AuditTimeText(event->getTimestamp())) + Cell(event->getMd5()) + "</tr>";
    }
    body += "</table>";
    Answer(response, 200, body + "\n");
}

// Reads one game's rows into events_ and calls onRow straight after each insert, before the next
// row is read. At that moment the table holds this event and those before it, but none that
// follow. The caller must have opened the database and cleared events_.
void DisplayQuizzesServlet::ReadEvents(int tdrri, void (DisplayQuizzesServlet::*onRow)(int)) {
    SqlStatement rows(kEventsQuery);
    rows.Bind(1, tdrri);
    while (rows.Next()) {
        ScoreEvent event(rows.GetInt("question"), rows.GetInt("eventnum"), rows.GetText("name"),
                         rows.GetInt("team"), rows.GetInt("quizzer"), rows.GetText("event"),
                         rows.GetText("parm1"), rows.GetText("parm2"),
                         ParseQuizTimestamp(rows.GetText("ts")), std::string());
        // A negative slot means there is no stored event to hand on, so onRow is skipped for that
        // row.
        const int slot = events_.insertEvent(event);
        if (slot >= 0) (this->*onRow)(slot);
    }
}

// Does nothing because Audit needs the table only once it is full; ReadEvents has already stored
// the event.
void DisplayQuizzesServlet::CollectEvent(int /*slot*/) {}

void DisplayQuizzesServlet::Resend(HttpServletRequest& request, HttpServletResponse& response) {
    // Only this machine's own job thread forwards the server's re-send command.
    if (!IsLocalPeer(request.getRemoteAddr())) {
        LogWarning("Resend refused from %s", request.getRemoteAddr().c_str());
        Answer(response, 400, "");
        return;
    }
    int tdrri = std::atoi(request.getParameter("tdrri").c_str());
    const std::string tournament = request.getParameter("tournament");
    const std::string division = request.getParameter("division");
    const std::string room = request.getParameter("room");
    const std::string round = request.getParameter("round");

    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Unable to open db %s", GetDatabasePath().c_str());
        Answer(response, 400, "");
        return;
    }
    const std::string path = GetDatabasePath();
    // The four names together override "tdrri"; if even one is empty, the number from the request
    // is used as it stands.
    if (!tournament.empty() && !division.empty() && !room.empty() && !round.empty()) {
        tdrri = FindGame(path, tournament, division, room, round);
        if (tdrri == -1) {
            Answer(response, 400, "");
            return;
        }
    }
    std::string ignore;
    // Fills the members from which ResendEvent builds each event's identity, so it has to succeed
    // before ReadEvents starts.
    if (!GetGame(path, tdrri, tournament_, division_, room_, round_, ignore, key4server_)) {
        Answer(response, 400, "");
        return;
    }
    events_.clear();
    if (key4server_.empty()) LogInfo("Bad key4server %s", key4server_.c_str());
    ReadEvents(tdrri, &DisplayQuizzesServlet::ResendEvent);
    (void)db.Close();  // nothing was written
    // Reports that the events were queued, not that the server took them; a game without events
    // gets the same answer.
    Answer(response, 200, "Quiz " + std::to_string(tdrri) + " resent\n");
}

// Each event goes out as the room sent it first: with the digest of the game's events up to
// and including it.
void DisplayQuizzesServlet::ResendEvent(int slot) {
    std::optional<ScoreEvent> event = events_.getEventCopy(slot);
    if (!event) return;
    ScoreEventIdentity identity;
    // Starts from the running program's identity, then overwrites the game's own fields with the
    // stored ones, so an old event goes out under its own game and not under the one gModel holds
    // now.
    if (gModel != nullptr) identity = ScoreEventIdentityOf(*gModel);
    identity.key4Server = key4server_;
    identity.tournament = tournament_;
    identity.division = division_;
    identity.room = room_;
    identity.round = round_;
    if (key4server_.empty()) LogError("bad key4server %s", key4server_.c_str());
    const std::string key = ScoreEventRequest::SharedKey();
    // computeDigest runs here, between two inserts: for the third event it covers events one to
    // three. Collecting all rows first would give every event the digest of the full table.
    const std::string url =
        ScoreEventRequest::BuildUrl(identity, *event, events_.computeDigest(),
                                    GetMyIpAddress(identity.host), RandomDigitString(), key);
    auto* job = new JobInfo();
    job->SetParm(0, url);
    // The URL is logged only through the mask because it is built with the shared key and the
    // game's key.
    LogInfo("Job Parm: %d->%s", 0, MaskSecretsForLog(url).c_str());
    job->SetWait(kResendWaitSeconds);
    job->SetOrdered(true);
    // The queue owns the job from here on.
    job->Enqueue(false, true);
}

// Works on the same table as the requests, so a later Audit or Resend that reaches its read
// discards what was inserted here.
int DisplayQuizzesServlet::InsertEvent(const ScoreEvent& event) {
    return events_.insertEvent(event);
}

std::string DisplayQuizzesServlet::ComputeDigest() const { return events_.computeDigest(); }

// Registers a maker function, so GenericController can create this servlet without naming its
// class; each call of the maker returns a new object with its own event table and kept page.
void InstallQuizListServlet() {
    GenericController::SetQuizListServletMaker(
        []() -> HttpServlet* { return new DisplayQuizzesServlet(); });
}
