#pragma once

// The tournament server put together. This is the one place where the server is wired: the
// program's start-up, the benchmarks and the server tests all make it, so that what they
// measure and test is what runs.
//
// The constructor, in the order of the program's start-up:
//  1. the database: the tournament file at databasePath becomes the program's database, is
//     checked (created from the blank database when missing, replaced by it when unusable:
//     CheckDatabase with create) and its connection is kept from then on
//     (KeepDatabaseConnection): every later use of the file goes through that one connection;
//  2. the office: the TournamentModel (the match model, statistics, buildings, the property
//     store and the settings); when keptEventsFile is given, the room's score events that the
//     database cannot take are kept there from now on and those an earlier run kept there are
//     written (GenericModel::KeepEventsIn; KeptEvents tells what became of them); then the
//     TournamentController (the rule set's controller and the servlets, each registered unless
//     its path has one already);
//  3. openWindows, when given: the program opens its windows here, before anything is served;
//  4. the servers: the commit group (score events that wait together are stored with one
//     commit), the web server on port (0: a free one; GetHttpServerPort tells which), the job
//     handler with its pages and the background work;
//  5. the tournament: the schedules and games (TournamentController::LoadTournament); then, when
//     the check of step 1 did not take the file as it was (damaged, or no tournament database),
//     the director is told so, and where the file is kept (NotifyOffice).
// Failures along the way are logged by the parts themselves; the server is made all the same.
//
// The program makes one and keeps it until the process ends. The destructor (tests and
// benchmarks) stops the background work, the job handler and the web server, removes the
// commit group, destroys the office and lets go of the kept connection.
//
// Main thread; one at a time per process.

#include <functional>
#include <memory>
#include <string>

#include "model/eventspool.h"
#include "support/databasecommitgroup.h"

class BackGroundWork;
class TournamentController;
class TournamentModel;

struct TournamentServerSetup {
    std::string databasePath;
    int port = 0;
    std::function<void()> openWindows;
    std::string keptEventsFile;
};

class TournamentServer {
  public:
    explicit TournamentServer(const TournamentServerSetup& setup);
    ~TournamentServer();
    TournamentServer(const TournamentServer&) = delete;
    TournamentServer& operator=(const TournamentServer&) = delete;

    TournamentModel& Model() { return *model_; }
    TournamentController& Controller() { return *controller_; }
    // The score events found in the kept file at start-up and what became of them.
    const EventSpool::Restored& KeptEvents() const { return keptEvents_; }

  private:
    EventSpool::Restored keptEvents_;
    std::unique_ptr<TournamentModel> model_;
    std::unique_ptr<TournamentController> controller_;
    DatabaseCommitGroup commitGroup_;
    std::unique_ptr<BackGroundWork> background_;
};
