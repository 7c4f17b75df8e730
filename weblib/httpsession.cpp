/*
 * Keeps browser sessions in one fixed table and reuses its entries rather than creating and
 * freeing them. An entry is free when its last access lies too far back by gClock: AllocateSession
 * restarts such an entry with Start, and invalidate frees one by setting its dates to 0. Callers
 * get plain pointers into the table, so the same address may later stand for another session.
 * HoldLogin marks an entry and AllocateSession then passes over it while it lives.
 */
#include "weblib/httpsession.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/osrandom.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/programglobals.h"

namespace {

int64_t SystemClock() { return static_cast<int64_t>(time(nullptr)); }

SessionClock gClock = SystemClock;

int64_t Now() { return gClock(); }

// A session lives until the second maxInactive after its last access has passed.
bool ExpiredNow(int64_t lastAccessed, int32_t maxInactive) {
    // With a last access at 1000 and 1800 seconds allowed, the session lives at 2800 and has
    // expired at 2801.
    return Now() > lastAccessed + maxInactive;
}

// Raised once per started session, the 256 starts of the table included.
uint32_t gSessionCounter = 0;

// The table is made on first use: its entries take random bytes and the program globals,
// which need not be ready during static initialisation.
HttpSession* Table() {
    // Building the array runs the constructor for each entry, so the first call asks for 256 times
    // 16, or 4096, random bytes.
    static HttpSession* sessions = new HttpSession[kSessionCount];  // lives until exit
    return sessions;
}

constexpr size_t kRandomBytes = 16;

// The MD5 of the tag, the start time, the counter and 16 strong random bytes: unique within
// the run through the counter, unguessable through the random bytes.
bool MakeSessionId(std::string& id) {
    unsigned char random[kRandomBytes];
    if (!OsRandomBytes(random, sizeof random)) return false;
    char text[128];
    uint64_t start = static_cast<uint64_t>(gStartTime);
    // The text always fits: three hex fields of at most 8 digits, a counter of at most 10 and 32
    // digits for the random bytes make 66 characters.
    int used =
        snprintf(text, sizeof text, "%4.4x%8.8x%8.8x%u", static_cast<unsigned>(gSessionIdTag),
                 static_cast<unsigned>(start & 0xffffffffu), static_cast<unsigned>(start >> 32),
                 gSessionCounter);
    for (unsigned char byte : random) {
        used += snprintf(text + used, sizeof text - used, "%02x", byte);
    }
    id = MD5Hex(std::string(text, used));
    return true;
}

}  // namespace

HttpSession::HttpSession() {
    Start();
    // Start dated the entry now; with dates of 0 it counts as expired, so AllocateSession can take
    // it.
    created_ = 0;
    lastAccessed_ = 0;
}

bool HttpSession::Start() {
    new_ = true;
    created_ = Now();
    std::string id;
    bool made = MakeSessionId(id);
    ++gSessionCounter;
    if (made) {
        id_ = id;
    } else {
        LogError("Unable to read random bytes for a session id");
        // The former id stays in id_, so this 0, copied to lastAccessed_ below, is what keeps
        // FindSession from returning the entry.
        created_ = 0;
    }
    lastAccessed_ = created_;
    inUse_ = false;
    loginHolder_.clear();
    maxInactive_ = kDefaultMaxInactive;
    attributes_.clear();
    return made;
}

bool HttpSession::RenewId() {
    std::string id;
    bool made = MakeSessionId(id);
    ++gSessionCounter;
    if (!made) {
        LogError("Unable to read random bytes for a session id");
        invalidate();
        return false;
    }
    id_ = id;
    return true;
}

void HttpSession::invalidate() {
    attributes_.clear();
    loginHolder_.clear();
    created_ = 0;
    lastAccessed_ = 0;
}

void HttpSession::touch() {
    lastAccessed_ = Now();
    new_ = false;
}

void HttpSession::setAttribute(const std::string& name, const std::string& value) {
    lastAccessed_ = Now();
    attributes_[name] = value;
}

std::string HttpSession::getAttribute(const std::string& name) {
    lastAccessed_ = Now();
    return findAttribute(name);
}

std::string HttpSession::findAttribute(const std::string& name) const {
    auto found = attributes_.find(name);
    return found == attributes_.end() ? std::string() : found->second;
}

bool HttpSession::isExpired() const { return ExpiredNow(lastAccessed_, maxInactive_); }

std::string HttpSession::describe() const {
    char line[512];
    snprintf(line, sizeof line, "%s %d %lld %lld %s %d %d\n", host_.c_str(), maxInactive_,
             static_cast<long long>(lastAccessed_), static_cast<long long>(created_),
             ShortSessionId(id_).c_str(), new_ ? 1 : 0, inUse_ ? 1 : 0);
    return line;
}

HttpSession* FindSession(const std::string& id) {
    HttpSession* table = Table();
    for (int i = 0; i < kSessionCount; ++i) {
        if (strcasecmp(table[i].getId().c_str(), id.c_str()) == 0) {
            return table[i].isExpired() ? nullptr : &table[i];
        }
    }
    return nullptr;
}

HttpSession* AllocateSession() {
    HttpSession* table = Table();
    HttpSession* leastRecent = nullptr;
    for (int i = 0; i < kSessionCount; ++i) {
        HttpSession& entry = table[i];
        // The first expired entry is taken at once, so a live session is given up only after the
        // whole table was searched. A failed Start ends the search with null.
        if (entry.isExpired()) return entry.Start() ? &entry : nullptr;
        // The strict comparison keeps the earlier entry on a tie: with last accesses 500, 300 and
        // 300 the second entry is chosen.
        if (!entry.holdsLogin() &&
            (leastRecent == nullptr ||
             entry.getLastAccessedTime() < leastRecent->getLastAccessedTime())) {
            leastRecent = &entry;
        }
    }
    if (leastRecent != nullptr) return leastRecent->Start() ? leastRecent : nullptr;
    std::string lines;
    for (int i = 0; i < kSessionCount; ++i) lines += table[i].describe();
    LogError("Unable to find a free HttpSession\nSessions:\n%s", lines.c_str());
    return nullptr;
}

int HoldLogin(HttpSession& session, const std::string& user) {
    static uint64_t loginCounter = 0;
    session.loginHolder_ = user;
    session.loginOrder_ = ++loginCounter;
    HttpSession* table = Table();
    std::vector<HttpSession*> others;
    for (int i = 0; i < kSessionCount; ++i) {
        HttpSession& entry = table[i];
        // The session itself is left out, so the login just made is never the one ended. Expiry by
        // time does not clear loginHolder_, so expired entries must be skipped or they would use
        // up places.
        if (&entry != &session && entry.loginHolder_ == user && !entry.isExpired()) {
            others.push_back(&entry);
        }
    }
    // One place belongs to the session itself, which leaves 7. With 9 others, indices 7 and 8 of
    // the sorted list are ended and 2 is returned.
    const size_t keep = kLoginSessionsPerUser - 1;
    if (others.size() <= keep) return 0;
    // The most recently used of the others stay; of those used in the same second, the later
    // logins.
    std::sort(others.begin(), others.end(), [](const HttpSession* a, const HttpSession* b) {
        if (a->getLastAccessedTime() != b->getLastAccessedTime()) {
            return a->getLastAccessedTime() > b->getLastAccessedTime();
        }
        return a->loginOrder_ > b->loginOrder_;
    });
    const int ended = static_cast<int>(others.size() - keep);
    for (size_t i = keep; i < others.size(); ++i) others[i]->invalidate();
    LogInfo("Oldest login of coordinator %s ended: one user holds at most %d logins at once",
            user.c_str(), kLoginSessionsPerUser);
    return ended;
}

HttpSession* GetSessionAt(int index) {
    if (index < 0 || index >= kSessionCount) return nullptr;
    return &Table()[index];
}

std::vector<SessionSummary> SummarizeSessions() {
    HttpSession* table = Table();
    std::vector<SessionSummary> summaries(kSessionCount);
    for (int i = 0; i < kSessionCount; ++i) {
        SessionSummary& summary = summaries[i];
        summary.id = table[i].getId();
        // getAttribute would set the last access to now and so bring expired entries back to life.
        summary.user = table[i].findAttribute("/Login/User");
        summary.host = table[i].getHost();
        summary.created = table[i].getCreationTime();
        summary.lastAccessed = table[i].getLastAccessedTime();
        summary.maxInactive = table[i].getMaxInactiveInterval();
    }
    return summaries;
}

const SessionSummary* FindSessionSummary(const std::vector<SessionSummary>& summaries,
                                         const std::string& id) {
    for (const SessionSummary& summary : summaries) {
        if (strcasecmp(summary.id.c_str(), id.c_str()) == 0) {
            // The pointer leads into the caller's vector and holds only while that vector is
            // neither changed nor destroyed.
            return ExpiredNow(summary.lastAccessed, summary.maxInactive) ? nullptr : &summary;
        }
    }
    return nullptr;
}

void TouchSession(const std::string& id, const std::string& host) {
    // touch would revive an expired entry, so only a session that FindSession still finds live
    // gets there.
    HttpSession* session = FindSession(id);
    if (session == nullptr) return;
    session->setHost(host);
    session->touch();
}

std::string ShortSessionId(const std::string& id) {
    if (id.size() <= kShownSessionIdDigits) return id;
    return id.substr(0, kShownSessionIdDigits) + "...";
}

void SetSessionClock(SessionClock clock) { gClock = clock ? clock : SystemClock; }
