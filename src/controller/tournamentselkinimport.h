#pragma once

// Taking score events from the online results service (its host is the operator's setting
// "/Tournament/SelkinDNS" and is trusted as such).
//
// While the import is switched on ("/Tournament/SelkinImport"), each minute's timed work runs
// Tick: it downloads the service's name list ("http://<host>/namelist" into the data folder's
// name list, as the rooms do) and then asks for the events since the stored position
// "/Selkin/LastKey" (absent: 0):
//
//   GET http://<host>/getevents?limit=10000&ikey=<position - 1000>
//
// The reply's lines (CR and/or LF separated, empty lines ignored) are "sha1sum=<token>"
// (logged), "LastKey=<token>" (the next position) and event lines in the quiz import's
// layout, each stored through TournamentQuizImport::ImportEventLine in one transaction. The
// position moves to the LastKey only when every event line of the reply was stored and the
// transaction committed; otherwise the next minute asks for the same range again.
//
// The reply must announce its length (Content-Length) and deliver exactly that many bytes; a
// length over the HTTP client's limit is refused before anything is read, and a short reply is
// dropped.
//
// Threads: runs on the background-work thread. The download holds no lock; the import holds
// gStatisticsMutex and one database bracket from the first reply line to the last.

#include <string>

class PropItems;
class TournamentQuizImport;

class TournamentSelkinImport {
  public:
    // Neither is owned; both must outlive this object.
    TournamentSelkinImport(TournamentQuizImport& lineImport, PropItems& properties);

    // The minute's work: nothing while switched off.
    void Tick(bool switchedOn, const std::string& host);
    // Downloads the service's name list; false when it was not replaced.
    bool FetchNameList(const std::string& host);
    // One events request and its import.
    void ImportEvents(const std::string& host);

  private:
    TournamentQuizImport& lineImport_;
    PropItems& properties_;
};

// The property that holds the import position.
inline constexpr char kPropSelkinLastKey[] = "/Selkin/LastKey";
