#pragma once

// Slows password guessing at "/login".
//
// Failed logins are counted in streaks, one per user name and one per client address. The
// first few failures of a streak cost nothing (a coordinator mistyping); from then on each
// failure makes the next try of that user, and the next try from that address, wait: the
// first wait is short and each further failure doubles it, up to a cap of tens of seconds.
// A try that comes while it must still wait is not weighed at all (the login servlet answers
// it at once with "try again later"), so a guesser gets one answer per wait however fast it
// asks, and the server's thread never sleeps. A good login ends the streaks of its user and
// of its address; a streak without a failure for a quarter of an hour is forgotten.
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
    // Failures of a streak that do not slow the next try.
    int freeFailures = 3;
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
    // A try that was weighed and failed (unknown user or wrong password). True when this
    // failure is the first of its user's or its address's streak to slow the next try (the
    // moment to tell the operator, once per streak).
    bool RecordFailure(const std::string& user, const std::string& address);
    // A good login: the user's and the address's streaks are over.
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
    // Counts one failure in the streak of key (made when missing). True when this failure
    // is the first slowed one of the streak.
    bool Count(Streaks& streaks, const std::string& key, int64_t now,
               const LoginThrottleTiming& timing);

    Clock clock_;
    std::mutex mutex_;
    Streaks users_;
    Streaks addresses_;
};
