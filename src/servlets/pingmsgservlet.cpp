#include "servlets/pingmsgservlet.h"

#include "model/tournamentofficeview.h"
#include "servlets/roomcheckin.h"
#include "support/roominfo.h"
#include "weblib/httpservletrequest.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"

PingMsgServlet::PingMsgServlet() = default;

void PingMsgServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void PingMsgServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    const RoomReport report = RoomReport::Read(request);
    const int32_t pendingJobs = ParseRequestNumber(request.getParameter("jp"));
    const std::string version = request.getParameter("rhv");
    const std::string myIp = request.getParameter("myip");
    const std::string peer = request.getRemoteAddr();
    std::string host = peer;
    if (!myIp.empty()) {
        if (IsDottedIPv4(myIp)) {
            host = myIp;
        } else {
            LogInfo("Ping with an address that is not dotted IPv4 ignored from %s", peer.c_str());
        }
    }
    // The identity and tournament keys stay out of the log, as in the request log, and what
    // the room wrote is cut as the request's line is.
    LogInfo(
        "PingEvent: BldgRoom: %s, Key: ***, Tk: ***, TN: %s, DN: %s, Room: %s, Round: %s, "
        "Question: %d",
        CutForLog(report.bldgRoom).c_str(), CutForLog(report.tournament).c_str(),
        CutForLog(report.division).c_str(), CutForLog(report.room).c_str(),
        CutForLog(report.round).c_str(), report.question);
    RoomInfo* room = FindOrAddRoom(report, host);
    if (room == nullptr) {
        response.getWriter().print("\n");
        response.setStatus(200);
        return;
    }
    CheckInRoom(*room, report, ServerNow());
    TakeBldgRoom(*room, report, true);
    room->SetPendingJobs(pendingJobs);
    room->SetVersion(version);

    // Commands act on the room machine; only the machine that proved itself with a score
    // event (now or before a restart) may take them.
    std::string commands;
    const std::string verified = VerifiedHostOf(*room);
    if (!verified.empty() && verified == peer) {
        // The machine proved itself from here (maybe before a restart): its record is kept as
        // a proven room's.
        FindOrAddRoom(report, host, RoomInfo::Origin::kProven);
        commands = room->TakePendingCommands();
    }
    response.getWriter().print(commands);
    response.getWriter().print("\n");
    MarkOfficePageDirty(kPageRooms);
    response.setStatus(200);
}
