/*
 * Serves the building coordinator's pages to a logged-in session. GET and POST both end in doPost,
 * which checks the session first and then chooses by path: the coordinator path gives the list of
 * buildings, or one building's page when "bldg" is set, and the handler path gives only the table
 * of rooms. The building's page carries an empty "bldg_area" and the building's name in hidden
 * fields. The table joins two registries: BldgInfo supplies the room names of a building, RoomInfo
 * what the room machines last reported, matched by name without regard to case.
 */
#include "servlets/bldgcoordinatorservlet.h"

#include <arpa/inet.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>

#include "servlets/coordinatorsession.h"
#include "support/bldginfo.h"
#include "support/jobtiming.h"
#include "support/roominfo.h"
#include "support/textcompare.h"
#include "support/urlencode.h"
#include "weblib/httpservletrequest.h"
#include "weblib/mltemplate.h"
#include "weblib/pageframe.h"

namespace {

constexpr char kTemplate[] = "/templates/bldgcoord.html";
constexpr char kCoordPath[] = "/bldgcoord";
constexpr char kHandlerPath[] = "/bldg_handler";
// Seconds since a room's last contact. Both limits are compared with "greater than", so a room
// silent for exactly 3600 seconds is still listed.
constexpr int64_t kForgottenAfterSeconds = 3600;
constexpr int64_t kLateAfterSeconds = 300;
constexpr int kLastQuestion = 21;
constexpr char kStalled[] = "Quiz stalled?? Late??";

// Escapes its text, so callers pass it raw; text escaped beforehand would show its entities.
std::string Cell(const std::string& text) { return "<td>" + EscapeHtml(text) + "</td>"; }

std::string ClockText(int64_t when) {
    time_t seconds = static_cast<time_t>(when);
    struct tm local = {};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%2.2d:%2.2d", local.tm_hour, local.tm_min);
    return text;
}

// The address of a room machine's own pages: its host and the port of this server (the rooms'
// copies of the program listen where this one does), which a URL leaves out when it is 80.
std::string RoomLink(const std::string& host, int port) {
    // A port of 0 or below is left out like 80; 8080 adds ":8080".
    return "http://" + host + (port > 0 && port != 80 ? ":" + std::to_string(port) : "");
}

std::string RoomRow(const RoomInfo& room, int64_t now, int port) {
    std::string status = room.GetStatus();
    // The mark needs all three conditions: a room silent for 301 seconds at question 20 is marked,
    // at question 21 it is not, and a status the room already has is kept rather than overwritten.
    if (now - room.GetLastContact() > kLateAfterSeconds && room.GetQuestion() < kLastQuestion &&
        status.empty()) {
        status = kStalled;
    }
    std::string name = EscapeHtml(room.GetRoom());
    std::string row =
        IsDottedIpv4(room.GetHost())
            ? "<tr><td><a href=\"" + RoomLink(room.GetHost(), port) + "\">" + name + "</a></td>"
            : "<tr><td>" + name + "</td>";
    row += Cell(ClockText(room.GetCheckInTime())) + Cell(room.GetTournament()) +
           Cell(room.GetDivision()) + Cell(room.GetRound()) +
           Cell(std::to_string(room.GetQuestion())) + Cell(std::to_string(room.GetPendingJobs())) +
           Cell(status) + "</tr>";
    return row;
}

// The rows of one room slot's name.
std::string RowsOfRoom(const std::string& roomName, int64_t now, int port) {
    std::string rows;
    bool known = false;
    // Goes through the whole registry without stopping at a match, so two records with the same
    // room name give two rows.
    for (int i = 0;; ++i) {
        std::optional<RoomInfo> room = RoomInfo::GetCopyAt(i);
        if (!room) break;
        if (!EqualsNoCase(room->GetRoom(), roomName)) continue;
        // Set before the age check: a room silent for over an hour gives no row at all, while a
        // name with no record gets the row of question marks.
        known = true;
        if (now - room->GetLastContact() > kForgottenAfterSeconds) continue;
        rows += RoomRow(*room, now, port);
    }
    if (!known) {
        rows += "<tr><td>" + EscapeHtml(roomName) + "</td>";
        // Seven cells after the name fill the eight columns that RoomTable heads; a new column
        // must be added here and in RoomRow as well.
        for (int cell = 0; cell < 7; ++cell) rows += "<td>?? </td>";
        rows += "</tr>";
    }
    return rows;
}

}  // namespace

bool IsDottedIpv4(const std::string& text) {
    int parts = 0;
    size_t pos = 0;
    // The bound includes text.size(), so an empty text or one ending in a dot yields an empty last
    // part and is refused.
    while (pos <= text.size()) {
        size_t end = text.find('.', pos);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(pos, end - pos);
        // Three digits at most also keep std::stoi within range; 256 to 999 are refused after the
        // conversion.
        if (part.empty() || part.size() > 3) return false;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
        }
        if (std::stoi(part) > 255) return false;
        ++parts;
        pos = end + 1;
    }
    return parts == 4;
}

// Passes the function, not its result, so the web root is asked for each time a page is built.
BldgCoordinatorServlet::BldgCoordinatorServlet() : BldgCoordinatorServlet(CoordinatorWebRoot) {}

BldgCoordinatorServlet::BldgCoordinatorServlet(std::function<std::string()> webRoot)
    : webRoot_(std::move(webRoot)) {}

void BldgCoordinatorServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void BldgCoordinatorServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    const std::string path = request.getPath();
    const bool coordPage = EqualsNoCase(path, kCoordPath);
    const bool handler = EqualsNoCase(path, kHandlerPath);
    HttpSession* session = LoggedInCoordinatorSession(request);
    // Nothing about buildings or rooms is written before this check. The handler path answers with
    // a short line of text, and a path that is neither of the two gets no output.
    if (session == nullptr) {
        if (coordPage) {
            SendCoordinatorToLogin(request, response, kCoordPath);
        } else if (handler) {
            response.getWriter().println("<center>Please login</center>");
        }
        return;
    }
    const std::string building = request.getParameter("bldg");
    if (coordPage && building.empty()) {
        BuildingList(response);
    } else if (coordPage) {
        // The name is not looked up here; an unknown building gets its page, and RoomTable is what
        // answers that it was not found.
        CoordinatorPage(building, *session, response);
    } else if (handler) {
        response.getWriter().print(RoomTable(building, request.getLocalPort()));
    }
}

void BldgCoordinatorServlet::BuildingList(HttpServletResponse& response) {
    MLTemplate page(webRoot_() + kTemplate);
    if (BldgInfo::GetAt(0) == nullptr) {
        page.Replace("<!ERRMSG>", "<br><br><center>No buildings are available.</center>");
    }
    std::string list =
        "<center><table border=0><tr><td><a href=\"/bldgcoord?bldg=All\">All</a></td></tr>";
    // The registry has no count here; the first null marks its end.
    for (int i = 0;; ++i) {
        BldgInfo* building = BldgInfo::GetAt(i);
        if (building == nullptr) break;
        const std::string name = building->GetName();
        // Encoded twice for two readers: first for the query string, then for the HTML attribute
        // around it. The visible name needs only the second.
        list += "<tr><td><a href=\"/bldgcoord?bldg=" + EscapeHtml(UrlEncode(name)) + "\">" +
                EscapeHtml(name) + "</a></td></tr>";
    }
    list += "</table></center>";
    page.Replace("<!BLDGNAMES>", list);
    response.getWriter().print(page.GetText());
}

void BldgCoordinatorServlet::CoordinatorPage(const std::string& building, HttpSession& session,
                                             HttpServletResponse& response) {
    // Escaped once for all its uses below, both as heading text and inside double-quoted
    // attributes.
    const std::string name = EscapeHtml(building);
    MLTemplate page(webRoot_() + kTemplate);
    page.Replace("<!BLDGNAMES>", "<center><h2>" + name + "</h2></center>");
    page.Replace(
        "<!BLDGCOORDROOM>",
        "<div class=\"bscrollable\" id=\"bldg_area\"></div><input type=\"hidden\" value=\"" + name +
            "\" name=\"bldg\" id=\"bldg\" />");
    page.Replace("<!CHATAREA>",
                 "<div class=\"scrollable\" id=\"chat_area\"></div><hr/>"
                 "<input type=\"text\" name=\"chat_entry\" id=\"chat_entry\" size=32/>"
                 "<input type=\"hidden\" value=\"" +
                     name +
                     "\" name=\"chat_bldgroom\" id=\"chat_bldgroom\" />"
                     "<input type=\"hidden\" name=\"bldg\" value=\"" +
                     name +
                     "\"><input type=\"submit\" value=\"Send\" name=\"chat_button\" "
                     "id=\"chat_button\" onclick=\"\"/>"
                     // What the page's script sends its messages with (chatservlet.h).
                     "<input type=\"hidden\" name=\"token\" id=\"chat_token\" value=\"" +
                     CoordinatorChatToken(session) + "\" />");
    response.getWriter().print(page.GetText());
}

std::string BldgCoordinatorServlet::RoomTable(const std::string& wanted, int port) {
    // Read once, so every row is judged against the same moment.
    const int64_t now = JobNow();
    std::string table =
        "<center><table border=1><th>Room</th><th>Chkd In</th><th>Tournament</th>"
        "<th>Division</th><th>Round</th><th>Question</th><th>Pending</th><th>Status/Error</th>";
    bool matched = false;
    for (int i = 0;; ++i) {
        BldgInfo* building = BldgInfo::GetAt(i);
        if (building == nullptr) break;
        // "all" in any case takes in each building, which is what the list's "All" link asks for.
        if (!EqualsNoCase(building->GetName(), wanted) && !EqualsNoCase(wanted, "all")) continue;
        matched = true;
        // Slot 0 is passed over, and empty slots give no row.
        for (int slot = 1; slot < BldgInfo::kSlots; ++slot) {
            std::string room = building->GetRoomName(slot);
            if (!room.empty()) table += RowsOfRoom(room, now, port);
        }
    }
    // Tells a wrong name from a building without rooms, which still gets the table with its
    // headings. With no buildings registered, "all" ends here too.
    if (!matched) return "<center>Building not found.</center>";
    return table + "</table></center>";
}
