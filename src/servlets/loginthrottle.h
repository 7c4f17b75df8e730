#pragma once

// Slows password guessing at "/login".
//
// Failed logins are counted in streaks of three kinds: one per user name and client address
// together, one per client address (whatever the user) and one per user name (from every
// address). The first few failures of a streak cost nothing (a coordinator mistyping); from
// then on each failure makes the next try that the streak covers wait: the first wait is short
// and each further failure doubles it, up to a cap of tens of seconds.
//
// The user's own streak counts the failures of all addresses and allows far more of them, and
// it slows only tries from addresses that have failed logins themselves: guessing one password
// from any number of addresses stays slow (each address gets a try or two of its own, then
// waits with the others), while the coordinator at an address without failures is never kept
// out by somebody else's guessing.
//
// A try that comes while it must still wait is not weighed at all (the login servlet answers
// it at once with "try again later"), so a guesser gets one answer per wait however fast it
// asks, and the server's thread never sleeps. A good login ends the streaks of its address and
// of its user at that address (the user's own streak stays, so that a login between guesses
// does not make them fast again); a streak without a failure for a quarter of an hour is
// forgotten.
//
// At most kMaxStreaks streaks of each kind are kept; past that the streaks forgotten by time
// go first, then the one whose last failure is oldest.
//
// Threads: any thread; one lock guards the streaks.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

struct LoginThrottleTiming {
    // Failures of one user from one address that do not slow the next try.
    int freeFailures = 3;
    // Failures from one address, of any users, that do not slow its next try.
    int addressFreeFailures = 10;
    // Failures of one user from all addresses that do not slow that user's next try from an
    // address that has failures of its own.
    int userFreeFailures = 30;
    // The wait after the first failure past the free ones; doubled by each further one.
    int64_t firstDelayMs = 1000;
    int64_t maxDelayMs = 30000;
    // A streak with no failure for this long is over.
    int64_t forgetAfterMs = 15 * 60 * 1000;
};

// The timing every throttle uses, read at each decision. Tests shorten it; the program keeps
// the defaults. Any thread.
LoginThrottleTiming GetLoginThrottleTiming();
void SetLoginThrottleTiming(const LoginThrottleTiming& timing);

class LoginThrottle {
  public:
    static constexpr size_t kMaxStreaks = 4096;

    // Milliseconds of a steady clock; null uses the system's steady clock.
    using Clock = std::function<int64_t()>;
    explicit LoginThrottle(Clock clock = nullptr);

    // How many milliseconds a try of user from address must still wait; 0 when it may be
    // weighed now.
    int64_t WaitBeforeTry(const std::string& user, const std::string& address);
    // The streaks a failure counts in, as bits of RecordFailure's result.
    static constexpr int kUserAtAddress = 1;
    static constexpr int kAddress = 2;
    static constexpr int kUser = 4;
    // A try that was weighed and failed (unknown user or wrong password). The bits of the
    // streaks for which this failure is the first to slow the next try (the moment to tell the
    // operator, once per streak); 0 for none.
    int RecordFailure(const std::string& user, const std::string& address);
    // A good login: the streaks of the address and of the user at that address are over.
    void RecordSuccess(const std::string& user, const std::string& address);

  private:
    struct Streak {
        int failures = 0;
        int64_t lastFailureMs = 0;
        int64_t waitUntilMs = 0;
        bool warned = false;
    };
    using Streaks = std::map<std::string, Streak>;

    // The live streak of key, or null; a forgotten one is dropped on the way.
    Streak* Find(Streaks& streaks, const std::string& key, int64_t now,
                 const LoginThrottleTiming& timing);
    // Counts one failure in the streak of key (made when missing), of which freeFailures cost
    // nothing. True when this failure is the first slowed one of the streak.
    bool Count(Streaks& streaks, const std::string& key, int freeFailures, int64_t now,
               const LoginThrottleTiming& timing);

    Clock clock_;
    std::mutex mutex_;
    Streaks users_;
    Streaks addresses_;
    Streaks pairs_;  // by user, "\n" and address
};
