#pragma once

// The challenges of the coordinators' login page, which the server checks without keeping
// them: a login page costs no session, so no flood of login pages can push a coordinator's
// page out before she has sent it.
//
// A challenge is 32 characters, the base64 text of 24 bytes: 8 random bytes, the second it
// was issued (32 bits, big-endian, of the challenges' clock) and the first 12 bytes of the
// HMAC-SHA1 of those 12 bytes under a secret drawn from the operating system's random source
// when the object is made. Its characters (letters, digits, "+" and "/") all belong to the
// login alphabet. Nobody without the secret can make one; one of an earlier run is refused.
//
// A challenge is good for kLifeSeconds from its issue and for one login attempt: Take uses it
// up. Used challenges are remembered until they expire, at most kMaxRemembered of them; past
// that the expired ones go first, then the oldest one that did not log anybody in (so that a
// good login's form can never be replayed while its challenge lives).
//
// Threads: any thread; one lock guards the used challenges.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class LoginChallenges {
  public:
    static constexpr int64_t kLifeSeconds = 1800;
    static constexpr size_t kMaxRemembered = 4096;
    static constexpr size_t kLength = 32;

    // Milliseconds of a steady clock; null uses the system's steady clock.
    using Clock = std::function<int64_t()>;
    explicit LoginChallenges(Clock clock = nullptr);

    // A new challenge; "" when the random source failed (then or when the secret was drawn).
    std::string Issue();

    enum class Outcome { kGood, kForged, kExpired, kUsed };
    // Checks a posted challenge and, when it is good, uses it up.
    Outcome Take(const std::string& challenge);
    // A challenge that Take found good has logged somebody in: it is kept until it expires.
    void MarkLoggedIn(const std::string& challenge);

  private:
    struct Used {
        int64_t expiresAtSecond = 0;
        uint64_t order = 0;
        bool loggedIn = false;
    };

    std::string Signature(const std::string& body) const;
    void Remember(const std::string& challenge, int64_t expiresAtSecond);

    Clock clock_;
    std::string secret_;  // empty when the random source failed
    std::mutex mutex_;
    std::map<std::string, Used> used_;
    uint64_t nextOrder_ = 0;
};
