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
// it slows tries from addresses that have failed logins themselves. Tries from addresses
// without failures wait with the others only once the user's failures spread over many
// addresses: each address's first few failures (those before its own streak slows it) fill a
// level that drains by one a minute, and past a high mark (hundreds) every try for that user
// waits for the user's streak. So guessing one password stays slow from any number of
// addresses (a fresh address is worth a few tries, and only until the level is full), while
// one guesser, whose own streak slows it long before it could fill the level, never keeps the
// coordinator at an address without failures out; many guessers do only after hundreds of
// failures, and only while their failures go on.
//
// A browser in which the user has logged in before (knowndevices.h) is never held by the
// user's streak: guessers elsewhere cannot make her wait there. Its address's own streaks
// still hold it, as they hold any browser at that address.
//
// A try that comes while it must still wait is not weighed at all (the login servlet answers
// it at once with "try again later"), so a guesser gets one answer per wait however fast it
// asks, and the server's thread never sleeps. A good login ends the streaks of its address and
// of its user at that address (the user's own streak stays, so that a login between guesses
// does not make them fast again); a streak without a failure for a quarter of an hour is
// forgotten.
//
// At most kMaxStreaks streaks (and levels) of each kind are kept; past that the streaks
// forgotten by time (the levels drained) go first, then the one whose last failure is oldest
// (the lowest level).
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
    // The level of one user's failures spread over addresses (each address's failures while
    // its own streak with the user is within freeFailures) above which tries from every
    // address, also one without failures, wait for the user's streak.
    int spreadFreeFailures = 200;
    // The level drains by one failure this often.
    int64_t spreadDrainMs = 60 * 1000;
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
    // weighed now. knownBrowser: the try comes from a browser where the user logged in before.
    int64_t WaitBeforeTry(const std::string& user, const std::string& address,
                          bool knownBrowser = false);
    // The streaks a failure counts in, as bits of RecordFailure's result.
    static constexpr int kUserAtAddress = 1;
    static constexpr int kAddress = 2;
    static constexpr int kUser = 4;
    static constexpr int kUserEverywhere = 8;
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
    // A user's failures spread over addresses: a level that drains with time.
    struct Spread {
        int level = 0;
        int64_t drainedAtMs = 0;  // the level is as of this moment
        bool warned = false;
        // Lowers the level by what drained away until now.
        void DrainTo(int64_t now, const LoginThrottleTiming& timing);
    };
    using Spreads = std::map<std::string, Spread>;

    // The live streak of key, or null; a forgotten one is dropped on the way.
    Streak* Find(Streaks& streaks, const std::string& key, int64_t now,
                 const LoginThrottleTiming& timing);
    // Counts one failure in the streak of key (made when missing), of which freeFailures cost
    // nothing. True when this failure is the first slowed one of the streak.
    bool Count(Streaks& streaks, const std::string& key, int freeFailures, int64_t now,
               const LoginThrottleTiming& timing);
    // The spread of user's failures drained to now, or null when it is empty (dropped on the
    // way).
    Spread* FindSpread(const std::string& user, int64_t now, const LoginThrottleTiming& timing);
    // Whether the spread of user's failures is above its mark now.
    bool SpreadOver(const std::string& user, int64_t now, const LoginThrottleTiming& timing);
    // Counts one failure in user's spread. True when it takes the level above its mark for the
    // first time since the level was last below it.
    bool CountSpread(const std::string& user, int64_t now, const LoginThrottleTiming& timing);

    Clock clock_;
    std::mutex mutex_;
    Streaks users_;
    Streaks addresses_;
    Streaks pairs_;  // by user, "\n" and address
    Spreads spreads_;
};
