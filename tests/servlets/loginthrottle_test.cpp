#include "servlets/loginthrottle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class LoginThrottleTest : public testing::Test {
  protected:
    void SetUp() override { SetLoginThrottleTiming(LoginThrottleTiming()); }
    void TearDown() override { SetLoginThrottleTiming(LoginThrottleTiming()); }

    int64_t now_ = 1000000;
    LoginThrottle throttle_{[this] { return now_; }};
};

TEST_F(LoginThrottleTest, WaitGrowsWithEachFailureUpToTheCap) {
    // The wait that each failure of one streak leaves before the next try.
    const int64_t expected[] = {0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int64_t wait : expected) {
        ASSERT_EQ(0, throttle_.WaitBeforeTry("ann", "10.0.0.1"));
        throttle_.RecordFailure("ann", "10.0.0.1");
        EXPECT_EQ(wait, throttle_.WaitBeforeTry("ann", "10.0.0.1"));
        now_ += wait / 2;
        EXPECT_EQ(wait - wait / 2, throttle_.WaitBeforeTry("ann", "10.0.0.1"));
        now_ += wait - wait / 2;
    }
}

TEST_F(LoginThrottleTest, StreaksAreKeptPerUserAtAddressPerAddressAndPerUser) {
    struct {
        const char* what;
        std::string user;
        std::string address;
        bool waits;
    } cases[] = {
        {"same user, same address", "ann", "10.0.0.1", true},
        {"same user, an address without failures", "ann", "10.0.0.9", false},
        {"another user, same address", "bo", "10.0.0.1", false},
        {"another user, another address", "bo", "10.0.0.9", false},
    };
    for (const auto& c : cases) {
        LoginThrottle throttle([this] { return now_; });
        for (int i = 0; i < 4; ++i) throttle.RecordFailure("ann", "10.0.0.1");
        EXPECT_EQ(c.waits, throttle.WaitBeforeTry(c.user, c.address) > 0) << c.what;
    }
    // Failures spread over many users from one address add up for the address.
    for (int i = 0; i < 10; ++i) throttle_.RecordFailure("user" + std::to_string(i), "10.0.0.2");
    EXPECT_EQ(0, throttle_.WaitBeforeTry("someone", "10.0.0.2"));
    throttle_.RecordFailure("user10", "10.0.0.2");
    EXPECT_EQ(1000, throttle_.WaitBeforeTry("someone", "10.0.0.2"));
    // And over many addresses for one user, for every address that failed.
    for (int i = 0; i < 31; ++i) throttle_.RecordFailure("cy", "10.0.1." + std::to_string(i));
    EXPECT_EQ(1000, throttle_.WaitBeforeTry("cy", "10.0.1.7"));
    EXPECT_EQ(0, throttle_.WaitBeforeTry("cy", "10.0.2.1"));
}

// A guesser at one address, however long and patiently it guesses, keeps the coordinator at an
// address without failures out of nothing; guessers at many addresses do only once the user's
// failures spread over addresses pass their mark (hundreds), and only while they go on.
TEST_F(LoginThrottleTest, OnlyManyGuessersKeepOutAnAddressWithoutFailures) {
    const LoginThrottleTiming timing;
    // A day of one guesser that tries whenever it may, and after each slowed streak keeps quiet
    // until its streaks are forgotten, to start afresh.
    int weighed = 0;
    for (const int64_t end = now_ + 24LL * 3600 * 1000; now_ < end;) {
        const int64_t wait = throttle_.WaitBeforeTry("ann", "127.0.0.66");
        if (wait >= timing.maxDelayMs) {
            now_ += timing.forgetAfterMs + 1000;
        } else if (wait > 0) {
            now_ += wait;
        } else {
            throttle_.RecordFailure("ann", "127.0.0.66");
            ++weighed;
            now_ += 50;
        }
        ASSERT_EQ(0, throttle_.WaitBeforeTry("ann", "127.0.0.77")) << weighed;
    }
    EXPECT_GT(weighed, timing.spreadFreeFailures) << "it guessed long enough to pass the mark";

    LoginThrottle throttle([this] { return now_; });
    for (int i = 0; i < timing.spreadFreeFailures; ++i) {
        const std::string address =
            "10.7." + std::to_string(i / 100) + "." + std::to_string(i % 100);
        ASSERT_EQ(0, throttle.WaitBeforeTry("ann", address)) << "a first try of its own";
        EXPECT_EQ(0, throttle.RecordFailure("ann", address) & LoginThrottle::kUserEverywhere);
        // Past the user's few free failures an address with a failure waits for the others.
        EXPECT_EQ(i >= timing.userFreeFailures, throttle.WaitBeforeTry("ann", address) > 0)
            << address;
        now_ += 50;
    }
    EXPECT_EQ(0, throttle.WaitBeforeTry("ann", "127.0.0.77")) << "at the mark";
    EXPECT_EQ(LoginThrottle::kUserEverywhere,
              throttle.RecordFailure("ann", "10.7.9.9") & LoginThrottle::kUserEverywhere);
    const int64_t wait = throttle.WaitBeforeTry("ann", "127.0.0.77");
    EXPECT_EQ(timing.maxDelayMs, wait) << "past the mark every address waits with the others";
    EXPECT_EQ(wait, throttle.WaitBeforeTry("ann", "10.8.0.1"));
    EXPECT_EQ(0, throttle.WaitBeforeTry("bo", "127.0.0.77")) << "other users are not slowed";
    // Once the guessing stops, the coordinator waits out the last wait only.
    now_ += wait;
    EXPECT_EQ(0, throttle.WaitBeforeTry("ann", "127.0.0.77"));
    // The spread drains: a failure after that long counts as one of few again.
    now_ += 2 * timing.spreadDrainMs;
    throttle.RecordFailure("ann", "10.9.0.1");
    EXPECT_EQ(0, throttle.WaitBeforeTry("ann", "127.0.0.77"));
    // And once the coordinator's own address has failed, she waits with the others.
    throttle.RecordFailure("ann", "127.0.0.77");
    EXPECT_GT(throttle.WaitBeforeTry("ann", "127.0.0.77"), 0);
}

// Guesses of one user's password from addresses (each trying at most triesEach times), a
// request every stepMs for durationMs of the throttle's clock, round the addresses in turn as
// a guesser with many addresses does: a try that must wait is answered at once and tried again
// on the address's next turn. The number of guesses weighed.
int WeighedGuesses(LoginThrottle& throttle, int64_t& now, int addresses, int triesEach,
                   int64_t durationMs, int64_t stepMs) {
    std::vector<int> left(addresses, triesEach);
    std::vector<int> active(addresses);
    for (int i = 0; i < addresses; ++i) active[i] = i;
    const int64_t end = now + durationMs;
    size_t turn = 0;
    int weighed = 0;
    for (; now < end && !active.empty(); now += stepMs) {
        turn %= active.size();
        const int index = active[turn];
        const std::string address = "10." + std::to_string(64 + index / 65536) + "." +
                                    std::to_string(index / 256 % 256) + "." +
                                    std::to_string(index % 256);
        if (throttle.WaitBeforeTry("ann", address) == 0) {
            throttle.RecordFailure("ann", address);
            ++weighed;
            if (--left[index] == 0) {
                active.erase(active.begin() + static_cast<long>(turn));
                continue;
            }
        }
        ++turn;
    }
    return weighed;
}

// However many addresses the guesses come from, and however many tries each makes, the
// guesses weighed are at most the free ones (the user's free failures across addresses, and
// the few of each address before its own streak slows it) and then about one per longest wait.
TEST_F(LoginThrottleTest, GuessingStaysSlowFromAnyNumberOfAddresses) {
    const LoginThrottleTiming timing;
    constexpr int64_t kMinutes = 10;
    constexpr int64_t kDurationMs = kMinutes * 60 * 1000;
    // A request every 5 ms: about the rate one client got from the server.
    constexpr int64_t kStepMs = 5;
    const struct {
        int addresses;
        int triesEach;
    } cases[] = {{1, 100000}, {10, 10000}, {100, 1000}, {300, 10},
                 {1000, 2},   {5000, 1},   {20000, 1},  {3000, 100}};
    const int64_t bound = timing.spreadFreeFailures + timing.userFreeFailures +
                          2 * kDurationMs / timing.maxDelayMs + 10;
    for (const auto& c : cases) {
        LoginThrottle throttle([this] { return now_; });
        const int weighed =
            WeighedGuesses(throttle, now_, c.addresses, c.triesEach, kDurationMs, kStepMs);
        std::printf("%5d addresses x %6d tries: %d guesses weighed in %lld minutes\n", c.addresses,
                    c.triesEach, weighed, static_cast<long long>(kMinutes));
        EXPECT_LE(weighed, bound) << c.addresses << " addresses, " << c.triesEach << " tries each";
    }
}

TEST_F(LoginThrottleTest, FirstSlowedFailureOfAStreakIsReportedOnce) {
    int reported[12];
    for (int& r : reported) r = throttle_.RecordFailure("ann", "10.0.0.1");
    const int expected[12] = {0, 0, 0, LoginThrottle::kUserAtAddress, 0, 0, 0,
                              0, 0, 0, LoginThrottle::kAddress,       0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(expected[i], reported[i]) << i;
    // The address's own streak starts slowing with other users' failures: reported for it.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(0, throttle_.RecordFailure("user" + std::to_string(i), "10.0.0.5")) << i;
    }
    EXPECT_EQ(LoginThrottle::kAddress, throttle_.RecordFailure("dee", "10.0.0.5"));
    // And the user's own with failures from many addresses.
    for (int i = 0; i < 30 - 12; ++i) {
        EXPECT_EQ(0, throttle_.RecordFailure("ann", "10.0.3." + std::to_string(i))) << i;
    }
    EXPECT_EQ(LoginThrottle::kUser, throttle_.RecordFailure("ann", "10.0.4.1"));
}

TEST_F(LoginThrottleTest, SuccessOrAQuietQuarterHourEndsTheStreak) {
    for (int i = 0; i < 6; ++i) throttle_.RecordFailure("ann", "10.0.0.1");
    ASSERT_GT(throttle_.WaitBeforeTry("ann", "10.0.0.1"), 0);
    throttle_.RecordSuccess("ann", "10.0.0.1");
    EXPECT_EQ(0, throttle_.WaitBeforeTry("ann", "10.0.0.1"));
    for (int i = 0; i < 3; ++i) throttle_.RecordFailure("ann", "10.0.0.1");
    EXPECT_EQ(0, throttle_.WaitBeforeTry("ann", "10.0.0.1")) << "a new streak starts free";

    for (int i = 0; i < 3; ++i) throttle_.RecordFailure("bo", "10.0.0.2");
    now_ += 15 * 60 * 1000;
    throttle_.RecordFailure("bo", "10.0.0.2");
    EXPECT_GT(throttle_.WaitBeforeTry("bo", "10.0.0.2"), 0) << "still the same streak";
    now_ += 15 * 60 * 1000 + 1;
    throttle_.RecordFailure("bo", "10.0.0.2");
    EXPECT_EQ(0, throttle_.WaitBeforeTry("bo", "10.0.0.2")) << "forgotten, counted afresh";
}

TEST_F(LoginThrottleTest, ManyNamesKeepTheTablesBoundedAndDropTheOldestStreak) {
    for (int i = 0; i < 9; ++i) throttle_.RecordFailure("early", "10.0.0.3");
    ASSERT_EQ(30000, throttle_.WaitBeforeTry("early", "10.0.0.3"));
    for (size_t i = 0; i < 2 * LoginThrottle::kMaxStreaks; ++i) {
        now_ += 1;
        // The guessed user keeps failing now and then, so hers is never the oldest streak.
        if (i % 500 == 0) throttle_.RecordFailure("ann", "10.0.0.1");
        throttle_.RecordFailure("name" + std::to_string(i),
                                "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250));
    }
    EXPECT_GT(throttle_.WaitBeforeTry("ann", "10.0.0.1"), 0);
    EXPECT_GT(throttle_.WaitBeforeTry("nobody", "10.0.0.1"), 0);
    // Still within its 30 s, but the oldest streaks gave way to the newcomers.
    EXPECT_EQ(0, throttle_.WaitBeforeTry("early", "10.0.0.3"));
    EXPECT_EQ(0, throttle_.WaitBeforeTry("nobody", "10.0.0.3"));
}

TEST_F(LoginThrottleTest, TimingIsReadAtEachDecision) {
    LoginThrottleTiming timing;
    timing.freeFailures = 1;
    timing.firstDelayMs = 250;
    timing.maxDelayMs = 500;
    SetLoginThrottleTiming(timing);
    const int64_t expected[] = {0, 250, 500, 500};
    for (int64_t wait : expected) {
        throttle_.RecordFailure("ann", "10.0.0.1");
        EXPECT_EQ(wait, throttle_.WaitBeforeTry("ann", "10.0.0.1"));
        now_ += wait;
    }
}

}  // namespace
