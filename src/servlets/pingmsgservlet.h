#pragma once

// "/pingmsg" on the tournament server: the periodic ping of a room machine. It brings the
// room's record up to date (creating it on first contact) and answers status 200 with the
// room's pending commands, each followed by "\n", then one more "\n"; it answers also while
// the network is switched off.
//
// The pending commands (re-send requests of the tournament office) are handed out only to a
// ping whose peer address is the one the room's last accepted score event came from; a ping
// from anywhere else gets "\n" and the commands stay queued. The room's "myip" becomes the
// host of a new record only when it is a dotted IPv4 address; otherwise the peer address is
// taken.
//
// Runs on the HTTP server thread; marks the Rooms page for redrawing.

#include "weblib/http.h"

class PingMsgServlet : public HttpServlet {
  public:
    PingMsgServlet();

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
    // A room's request: it goes ahead of the pages that wait.
    bool servesRooms() const override { return true; }
};
