/*
 * Takes a room's call for help: the request is read into a RoomReport, the room's record is found
 * or added from it and checked in before it takes the message as its status, then the sounds and
 * the office page are told.
 */
#include "servlets/helpmsgservlet.h"

#include "model/tournamentofficeview.h"
#include "servlets/helpsounds.h"
#include "servlets/roomcheckin.h"
#include "support/roominfo.h"
#include "weblib/httpservletrequest.h"
#include "weblib/programglobals.h"

HelpMsgServlet::HelpMsgServlet() : sounds_(&HelpSounds::Shared()) {}

HelpMsgServlet::HelpMsgServlet(HelpSounds& sounds) : sounds_(&sounds) {}

void HelpMsgServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void HelpMsgServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    const RoomReport report = RoomReport::Read(request);
    // A null room skips only the record keeping; sounds, page mark and answer follow all the same.
    if (RoomInfo* room = FindOrAddRoom(report, request.getRemoteAddr())) {
        CheckInRoom(*room, report, ServerNow());
        TakeBldgRoom(*room, report, false);
        room->SetStatus(request.getParameter("msg"));
    }
    sounds_->Request();
    MarkOfficePageDirty(kPageRooms);
    if (gNetworkOff.load()) {
        response.setStatus(400);
        return;
    }
    response.getWriter().println("Help Msg Rcvd");
    response.setStatus(200);
}
