#pragma once

// "/helpmsg" on the tournament server: a quizmaster's call for help. The room's record is
// brought up to date (created on first contact) and takes the message as its status text,
// the help sounds are asked for (rate-limited, played on their own thread), and the answer is
// status 200 "Help Msg Rcvd\n" — or, while the network is switched off, status 400 with an
// empty body after the message has been stored and sounded, so that the room sends it again.
//
// Runs on the HTTP server thread and never waits for a sound; marks the Rooms page for
// redrawing.

#include "weblib/http.h"

class HelpSounds;

class HelpMsgServlet : public HttpServlet {
  public:
    // Plays through HelpSounds::Shared().
    HelpMsgServlet();
    // Plays through sounds, which must outlive the servlet.
    explicit HelpMsgServlet(HelpSounds& sounds);

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
    // A room's request: it goes ahead of the pages that wait.
    bool servesRooms() const override { return true; }

  private:
    HelpSounds* sounds_;
};
