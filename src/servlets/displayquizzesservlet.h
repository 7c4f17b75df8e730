#pragma once

// "/quizzes" on every machine, room machines and tournament server alike: the games of this
// machine's database with a Resend and an Audit button each; Resend queues every stored event
// of one game again as a score-event request to the tournament server; Audit shows a table of
// one game's events.
//
// Query keys: "cmd" ("resend" or "audit", any case; anything else shows the list), "tdrri"
// (the game, decimal, 0 when absent), and for Resend "tournament", "division", "room" and
// "round", which, when all four are given, name the game instead of "tdrri".
//
// Resend is this machine's own business: its caller is the machine's job thread, which
// forwards the tournament server's re-send command to the machine's own web server. It is
// therefore accepted only from a loopback peer; other peers get status 400. A database that
// cannot be opened also answers 400, so that the job that asked is tried again.
//
// Every text the pages show (names, codes, parameters) is HTML-escaped. The list page, which
// for a tournament of thousands of games is over a megabyte, is built again only when the list
// of games may have changed (support/gamerevisions.h, or another connection wrote to the file),
// and the page kept is the shared body of every reply (HttpServletResponse::setSharedBody): a
// request for it costs the servlet thread a look at the database's version, not a copy.
//
// Threads: the web server runs it on its thread, one request at a time; its scratch table has
// its own lock, and the database is reached through brackets. The match model is read only
// through its getters that other threads may call.

#include <cstdint>
#include <memory>
#include <string>

#include "support/scoretable.h"
#include "weblib/http.h"

class ScoreEvent;

class DisplayQuizzesServlet : public HttpServlet {
  public:
    DisplayQuizzesServlet();

    // Dispatches on "cmd"; without a known one answers the list of games 2 and up.
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
    // Queues the game's events as score-event requests; "Quiz %d resent\n".
    virtual void Resend(HttpServletRequest& request, HttpServletResponse& response);
    // The table of the game's events.
    virtual void Audit(HttpServletRequest& request, HttpServletResponse& response);

    // The game being re-sent, as its games row gives it.
    const std::string& GetKey4Server() const { return key4server_; }
    void SetKey4Server(const std::string& value) { key4server_ = value; }
    const std::string& GetTournament() const { return tournament_; }
    void SetTournament(const std::string& value) { tournament_ = value; }
    const std::string& GetDivision() const { return division_; }
    void SetDivision(const std::string& value) { division_ = value; }
    const std::string& GetRoom() const { return room_; }
    void SetRoom(const std::string& value) { room_ = value; }
    const std::string& GetRound() const { return round_; }
    void SetRound(const std::string& value) { round_ = value; }
    // Stores a copy of the event in the scratch table; returns its slot (-1 when refused).
    int InsertEvent(const ScoreEvent& event);
    // The scratch table's digest.
    std::string ComputeDigest() const;

  private:
    // What the list page was built from: the database file, the revision of its list of games
    // and the kept connection's data version (an empty path: not kept, built every time).
    struct ListKey {
        std::string path;
        uint64_t revision = 0;
        int64_t dataVersion = -1;
        bool operator==(const ListKey&) const = default;
    };

    // The list page of games 2 and up, inside the caller's bracket (no rows when the database
    // could not be opened), built again only when the list of games may have changed since.
    // The page never changes once built: replies still sending it keep it alive.
    std::shared_ptr<const std::string> ListPage(bool databaseOpen);
    // Reads the game's rows of table quiz, in order of question and event number, into the
    // scratch table, calling onRow with the slot of each after it went in. The caller holds a
    // database bracket. Failures are logged; the rows read so far stay.
    void ReadEvents(int tdrri, void (DisplayQuizzesServlet::*onRow)(int slot));
    void ResendEvent(int slot);
    void CollectEvent(int slot);

    ScoreTable events_;
    std::string key4server_;
    std::string tournament_;
    std::string division_;
    std::string room_;
    std::string round_;
    ListKey listKey_;
    std::shared_ptr<const std::string> listPage_;
};

// Makes the match controllers register a DisplayQuizzesServlet at "/quizzes" when the first of
// them is made. Start-up calls it before it makes the controller. Main thread.
void InstallQuizListServlet();
