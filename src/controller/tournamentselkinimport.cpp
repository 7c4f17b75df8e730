/*
 * Polls a results service over HTTP: a tick refreshes the name list, then requests events from a
 * little before the stored position. The reply is gathered whole before it is split into lines, so
 * no lock or database bracket is held while the network is slow. Event lines then go to the quiz
 * import inside one bracket, and the stored position advances only after that bracket has closed
 * successfully.
 */
#include "controller/tournamentselkinimport.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controller/namelistdownload.h"
#include "controller/tournamentcontroller.h"
#include "controller/tournamentquizimport.h"
#include "controller/tournamenttiming.h"
#include "support/database.h"
#include "support/gametables.h"
#include "support/httpfile.h"
#include "support/propitems.h"
#include "support/tdrrinfo.h"
#include "weblib/logger.h"
#include "weblib/mutexguard.h"

namespace {

constexpr int kPieceBytes = 65536;
// Each request asks again for the events of the last keys before the stored position.
constexpr long long kOverlapKeys = 1000;

// The text after "<prefix>" up to the first blank or line end, when line starts with it.
bool Token(const std::string& line, const std::string& prefix, std::string& token) {
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    const size_t end = line.find_first_of(" \t\r\n", prefix.size());
    // The token ends at the first blank, so "LastKey=4711 x" gives "4711". A prefix with nothing
    // after it returns false, and ImportEvents then handles the line as an event line.
    token = line.substr(prefix.size(),
                        end == std::string::npos ? std::string::npos : end - prefix.size());
    return !token.empty();
}

std::vector<std::string> ReplyLines(const std::string& body) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find_first_of("\r\n", start);
        if (end == std::string::npos) end = body.size();
        // CR and LF each end a line, so "a\r\nb" yields an empty stretch between them, which is
        // dropped here.
        if (end > start) lines.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

TournamentSelkinImport::TournamentSelkinImport(TournamentQuizImport& lineImport,
                                               PropItems& properties)
    : lineImport_(lineImport), properties_(properties) {}

void TournamentSelkinImport::Tick(bool switchedOn, const std::string& host) {
    if (!switchedOn) return;
    // The result is ignored: events are requested even when the name list was not replaced.
    FetchNameList(host);
    ImportEvents(host);
}

bool TournamentSelkinImport::FetchNameList(const std::string& host) {
    return DownloadNameListFile(host, GetDataFolder(), false);
}

void TournamentSelkinImport::ImportEvents(const std::string& host) {
    const long long position = std::atoll(properties_.Get(kPropSelkinLastKey).c_str());
    // A stored position of 5000 asks from 4000; with nothing stored, atoll gives 0 and the request
    // carries -1000.
    const std::string url =
        "http://" + host + "/getevents?limit=10000&ikey=" + std::to_string(position - kOverlapKeys);

    HttpFile reply;
    if (reply.Open(url) != 0) {
        LogError("Unable to open url %s", url.c_str());
        return;
    }
    const int64_t length = reply.GetContentLength();
    LogInfo("File Download Starting: %s\nFile size: %lld\nStarting to download...", url.c_str(),
            static_cast<long long>(length));
    std::string body;
    std::vector<char> piece(kPieceBytes + 1);
    while (static_cast<int64_t>(body.size()) < length) {
        int got = reply.Read(piece.data(), static_cast<int>(piece.size()));
        if (got <= 0) break;
        // Bytes beyond the announced length are cut off. For 70000 bytes, a first read of 65537
        // leaves room for 4463.
        const int64_t room = length - static_cast<int64_t>(body.size());
        body.append(piece.data(), static_cast<size_t>(std::min<int64_t>(got, room)));
    }
    reply.Close();
    // A negative length also ends here, since the loop never ran and the body is empty.
    if (static_cast<int64_t>(body.size()) != length) return;

    MutexGuard guard(&gStatisticsMutex, 0);
    if (guard.Lock(GetTournamentTiming().statisticsLockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("StatInfo deadlock");
        return;
    }
    const std::string path = GetDatabasePath();
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) return;
    int highestGame = GetMaxGameTdrri(path);
    int quizzesMet = 0;
    int eventsStored = 0;
    int eventLines = 0;
    long long next = -1;
    std::string nextText;
    std::vector<int> newGames;
    for (const std::string& line : ReplyLines(body)) {
        std::string token;
        if (Token(line, "sha1sum=", token)) {
            LogError("Sha1sum = %s", token.c_str());
        } else if (Token(line, "LastKey=", token)) {
            next = std::atoll(token.c_str());
            nextText = token;
            LogInfo("Lastkey = %s", token.c_str());
        } else {
            ++eventLines;
            lineImport_.ImportEventLine(line, quizzesMet, highestGame, path, eventsStored,
                                        &newGames);
        }
    }
    if (!db.Close()) {
        // The rolled-back games must leave the registry too, or it would list games that the
        // database does not hold.
        for (int tdrri : newGames) TDRRInfo::RemoveByTdrri(tdrri);
        LogError("Online results import not committed; the position stays at %lld", position);
        return;
    }
    // Repeated events from the overlap count as well, so one line not counted as stored holds the
    // position. A reply without a LastKey leaves next at -1 and changes nothing.
    if (eventsStored == eventLines && next > 0) {
        properties_.Set(kPropSelkinLastKey, std::to_string(next), true);
    }
}
