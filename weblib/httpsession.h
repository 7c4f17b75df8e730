#pragma once

// What the web server remembers about one browser between requests, and the fixed table of
// 256 sessions.
//
// A browser presents its session id in the cookie "marlosessionid"; the server sets that
// cookie after every servlet call. A session not used for 1800 seconds has expired: lookups no
// longer find it and its entry may be given to a new session, but it keeps its id, host and
// attributes until then (the status page still lists it).
//
// A full table never keeps a newcomer out: the live session that holds no login and was used
// least recently gives up its entry. Sessions that hold a login (HoldLogin) are never given up
// to a newcomer before they expire, so anonymous traffic cannot log anybody out; and one user's
// logins hold at most kLoginSessionsPerUser entries (the user's least recently used login goes
// when a newer one would pass that), so no account, however often it logs in, fills the table
// and keeps another coordinator out.
//
// The id is the whole credential of a session: it is made from cryptographically strong
// random bytes and is never logged or shown whole (ShortSessionId is the shown form).
//
// Thread safety: sessions and the table are used by one thread at a time, the web server's
// servlet thread while the server runs; there is no lock. Other threads see the table only
// through copies that the using thread makes (SummarizeSessions) and ask that thread for
// changes. The table is built on first use.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class HttpSession {
  public:
    static constexpr int32_t kDefaultMaxInactive = 1800;

    // An entry that has never held a session: started once (so it has an id), then dated
    // 0 so that it counts as expired.
    HttpSession();

    // Begins a new session in this entry: new flag set, created = last accessed = now, a
    // fresh id, in-use flag cleared, max inactive 1800, attributes removed; the host stays.
    // Returns false (and logs) when no strong random bytes could be had; the entry is then
    // left expired.
    bool Start();

    // Gives the session a fresh id and keeps everything else (attributes, times, host), so
    // that an id known before a login is worth nothing after it. Returns false (and logs)
    // when no strong random bytes could be had; the session is then ended (invalidate) rather
    // than kept under the old id.
    bool RenewId();

    // Ends the session now: it counts as expired (lookups no longer find it, its entry is
    // free), holds no login and has no attributes; id and host stay for the status page.
    void invalidate();

    // last accessed = now; the session is no longer new.
    void touch();
    const std::string& getId() const { return id_; }
    const std::string& getHost() const { return host_; }
    void setHost(const std::string& host) { host_ = host; }
    bool isNew() const { return new_; }
    int64_t getCreationTime() const { return created_; }
    int64_t getLastAccessedTime() const { return lastAccessed_; }
    void setMaxInactiveInterval(int32_t seconds) { maxInactive_ = seconds; }
    int32_t getMaxInactiveInterval() const { return maxInactive_; }

    // Both move the last-accessed time to now. getAttribute gives "" for a missing name.
    void setAttribute(const std::string& name, const std::string& value);
    std::string getAttribute(const std::string& name);
    // The value or "", leaving the last-accessed time alone (for reports).
    std::string findAttribute(const std::string& name) const;

    // True when now is later than last accessed + max inactive (at exactly that second the
    // session still lives).
    bool isExpired() const;

    // Whether the session holds a login (HoldLogin), and whose. Start and invalidate clear
    // the mark; RenewId keeps it.
    bool holdsLogin() const { return !loginHolder_.empty(); }
    const std::string& getLoginHolder() const { return loginHolder_; }

    // "<host> <max inactive> <last accessed> <created> <short id> <new> <in use>\n".
    std::string describe() const;

  private:
    friend int HoldLogin(HttpSession& session, const std::string& user);

    bool inUse_ = false;
    bool new_ = false;
    std::string loginHolder_;  // the user whose login the session holds, "" for none
    uint64_t loginOrder_ = 0;  // rises with every HoldLogin: which of two logins came later
    std::string id_;
    int64_t created_ = 0;
    int64_t lastAccessed_ = 0;
    int32_t maxInactive_ = kDefaultMaxInactive;
    std::string host_;
    std::map<std::string, std::string> attributes_;
};

constexpr int kSessionCount = 256;
// The most entries that the logins of one user hold at once: a small share of the table.
constexpr int kLoginSessionsPerUser = 8;
// How many leading digits of a session id the log and the status page show.
constexpr size_t kShownSessionIdDigits = 8;

// The first entry (in table order) whose id equals id ignoring letter case, when it has not
// expired; null otherwise.
HttpSession* FindSession(const std::string& id);

// Starts a session in the first expired entry and returns it. With none expired, the live
// entry that holds no login and has the oldest last-accessed time (the first in table order
// among equals) is started anew, its former id no longer found. When every entry holds a live
// login, logs ERROR "Unable to find a free HttpSession\nSessions:\n<the 256 report lines>"
// and returns null.
HttpSession* AllocateSession();

// Marks session as holding a login of user (not empty), which keeps its entry from being given
// to a newcomer while it lives. When the user's live logins would then pass
// kLoginSessionsPerUser, the least recently used of the others are ended (invalidate) and
// INFO "Oldest login of coordinator <user> ended: one user holds at most <n> logins at once"
// is logged. Returns how many were ended.
int HoldLogin(HttpSession& session, const std::string& user);

// The entry at index 0..255, null for any other index.
HttpSession* GetSessionAt(int index);

// One entry of the table as the status page shows it: a copy, which any thread may read.
struct SessionSummary {
    std::string id;    // whole: for matching a presented cookie, never shown
    std::string user;  // the "/Login/User" attribute, "" when none
    std::string host;
    int64_t created = 0;
    int64_t lastAccessed = 0;
    int32_t maxInactive = HttpSession::kDefaultMaxInactive;
};

// Copies of the kSessionCount entries in table order, without touching any. On the thread
// that uses the table.
std::vector<SessionSummary> SummarizeSessions();

// The copy that FindSession would have found for id in the table the copies were made of
// (the first entry whose id equals id ignoring letter case, when it has not expired by the
// session clock now); null otherwise. Any thread.
const SessionSummary* FindSessionSummary(const std::vector<SessionSummary>& summaries,
                                         const std::string& id);

// What a servlet reply does to the session its request presented, for a reply made without
// the table: the live session with that id (FindSession) gets host as its host and is
// touched. Nothing when no live session has the id. On the thread that uses the table.
void TouchSession(const std::string& id, const std::string& host);

// The shown form of a session id: its first kShownSessionIdDigits characters followed by
// "..." when the id is longer.
std::string ShortSessionId(const std::string& id);

// The clock of the session table, seconds since 1970. Tests inject a fixed clock; null puts
// back the system clock. Not for use while the server serves.
using SessionClock = int64_t (*)();
void SetSessionClock(SessionClock clock);
