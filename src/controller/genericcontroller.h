#pragma once

// The quiz controller of the room screen: it turns jumps and the quizmaster's rulings into
// score events on the match model and has the rule set rescore the quiz.
//
// One controller exists per process, gController, made at start-up after the match model.
// Main thread only, except IsUseServer, which any thread may call.
//
// The room machine's side of its link with the tournament server lives here too: the two
// switches, the check-in that downloads and imports the tournament's name list and schedule,
// and the recording of each question's audio (controller/questionrecording.h).

#include <atomic>
#include <string>

#include "controller/questionrecording.h"

class GenericController {
  public:
    // Reads "/Tournament/UseServer" and "/UseImportedNames" ("TRUE" in any case switches each
    // on) and gives "/Tournament/Key4Server" to the model (when there is one) as its identity.
    GenericController();
    virtual ~GenericController();
    GenericController(const GenericController&) = delete;
    GenericController& operator=(const GenericController&) = delete;

    // Replays the quiz's events from the event at index from into the model and, with show,
    // redraws the room window. Base: does nothing; the rule sets score.
    virtual void Rescore(int from, bool show);
    // Rescore (from, true).
    virtual void RescoreAndShow(int from);

    // Whether score events, pings and help messages go to the tournament server.
    bool IsUseServer() const { return useServer_; }
    void SetUseServer(bool useServer) { useServer_ = useServer; }

    // ---- room identity and server check-in ----

    // Whether the names of the imported name list are offered. Switching it off empties the
    // model's imported name list and known team names and forgets the digest of the list
    // imported last.
    bool IsUseImportedNames() const { return useImportedNames; }
    void SetUseImportedNames(bool useImportedNames);
    // The tournament server's host: the model's server name and the job queue's current
    // server host (queued jobs for any other host but "localhost" are dropped unsent).
    void SetIpName(const std::string& ipName);
    // The model's tournament key, sent as tk=.
    void SetTournamentKey(const std::string& key);
    // Makes and stores this machine's identity key when the settings hold none
    // (controller/roomidentity.h). Nothing in the program calls it.
    void GenKey4Server();
    // With the server used: downloads the name list (DownloadNameList with progress); when
    // that fails, tells the quizmaster "Unable to contact server" ("Server Contact") and goes
    // on with the list already there. Then imports "namelist.0" of the data folder into the
    // model's lists and the schedule registry unless its digest equals the one imported last
    // (controller/namelistimport.h). With neither the server nor imported names used: true
    // and nothing else. False when the file cannot be opened.
    bool CheckInWithServer();
    // Fetches "http://<model's server name>/namelist" into "namelist.0" of the data folder;
    // true when a complete copy replaced it (controller/namelistdownload.h).
    bool DownloadNameList(bool showProgress);
    // Queues a ping to the tournament server (controller/roomrequests.h) with the room's
    // identity, the current question, the program's version, the time, the number of jobs
    // never tried and, when known, this machine's own address toward the server. The job is
    // not stored: an undelivered ping is lost when the program ends.
    void SendPing();
    // Queues the quizmaster's message to the tournament server as a stored job, so that it is
    // delivered after a restart too.
    void SendHelpMessage(const std::string& message);

    // ---- question recording ----

    // Starts recording the room's sound for at most maxMs milliseconds into "rcds/Q<n>.wav"
    // of the data folder, n being the model's current question. 0, or the error number.
    int StartQuestionRecording(int maxMs);
    // Stops and saves the open recording: 0, -1 when none was open, or the error number.
    int StopQuestionRecording();

  protected:
    bool useImportedNames = false;
    // The MD5 of the name list imported last; "" at start and after imported names are
    // switched off, so the first check-in after a start always imports.
    std::string nameListDigest;
    QuestionRecording questionRecording;

  private:
    std::atomic<bool> useServer_{false};
};

// The process's controller; null until start-up has made it.
extern GenericController* gController;
