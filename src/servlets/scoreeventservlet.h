#pragma once

// "/scoreevent" on the tournament server: receives one score event of a room machine, stores
// it once, and proves to the room that it holds the same shared key.
//
// A request is checked before it stores anything: while the network is switched off, or
// when its check value "s1s" does not match (model/scoreeventrequest.h, compared in constant
// time), it is refused with status 400 and an empty body; the refusal writes no event-log
// line and no event, and the room's record (made from the request as a ping makes one, when
// the room key has none) gets the reason as its status text and the time as its last
// contact, so that the Rooms page shows the refused room and why; nothing else of the record
// changes, its verified host least of all.
//
// An accepted request appends its line to the event log ("eventlog" in the data folder,
// quoted like the quiz export), brings the room's record up to date (remembering the peer
// address as the room's verified host), and stores the game and the event in one database
// transaction: a game unknown to the registry and the database gets the next free number, at
// least 2, chosen inside that transaction. Score events that wait together share one commit
// (the server's commit group): each event's writes sit in a savepoint of their own, so a
// refused event takes back only itself. Only after the commit does the room get status 200
// and "sha1sum=<digest>\n", and only then does the games registry learn of a new game; any
// failure (database busy past its wait, cannot be opened, a row refused, the commit) takes the
// event's writes back, leaves the registries as they were and answers 400, so that the room
// sends the event again. A repeated event updates its stored row. Every outcome marks the
// Rooms page of the tournament window for redrawing.
//
// Runs on the web server's servlet thread, one request at a time; writes through gModel, which
// must be the server-side model. Failures are logged, never shown in a box.

#include <string>

#include "weblib/http.h"

class ScoreEventServlet : public HttpServlet {
  public:
    ScoreEventServlet();

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
    bool joinsCommitGroup() const override;
    // A room's request: it goes ahead of the pages that wait.
    bool servesRooms() const override { return true; }
};
