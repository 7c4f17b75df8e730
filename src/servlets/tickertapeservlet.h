#pragma once

// "/tickertape" on the tournament server: a room update of the ping's form without version,
// address or commands. Brings the room's record up to date (creating it on first contact),
// stores the room's pending job count and answers status 200 "Ping Msg Rcvd\n", also while
// the network is switched off.
//
// Runs on the HTTP server thread; marks the Rooms page for redrawing.

#include "weblib/http.h"

class TickerTapeServlet : public HttpServlet {
  public:
    TickerTapeServlet();

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
    // A room's request: it goes ahead of the pages that wait.
    bool servesRooms() const override { return true; }
};
