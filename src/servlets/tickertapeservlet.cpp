/*
 * Writes a room's report into its registry record, and answers 200 even when no record could be
 * had.
 */
#include "servlets/tickertapeservlet.h"

#include "model/tournamentofficeview.h"
#include "servlets/roomcheckin.h"
#include "support/roominfo.h"
#include "weblib/httpservletrequest.h"

TickerTapeServlet::TickerTapeServlet() = default;

void TickerTapeServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void TickerTapeServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    const RoomReport report = RoomReport::Read(request);
    if (RoomInfo* room = FindOrAddRoom(report, request.getRemoteAddr())) {
        CheckInRoom(*room, report, ServerNow());
        // Unlike a score event's check-in, this one passes true, so a changed bldgroom leaves its
        // warning in the status.
        TakeBldgRoom(*room, report, true);
        // Text that does not begin with a number is stored as 0.
        room->SetPendingJobs(ParseRequestNumber(request.getParameter("jp")));
    }
    response.getWriter().println("Ping Msg Rcvd");
    MarkOfficePageDirty(kPageRooms);
    response.setStatus(200);
}
