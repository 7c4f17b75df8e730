#include "servlets/loginthrottle.h"

#include <gtest/gtest.h>

#include <string>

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

// A guesser at one address, or at two hundred, keeps the coordinator at an address without
// failures out of nothing, and guesses slowly wherever it guesses from.
TEST_F(LoginThrottleTest, GuessingElsewhereNeverKeepsOutAnAddressWithoutFailures) {
    for (int i = 0; i < 100; ++i) {
        throttle_.RecordFailure("ann", "127.0.0.66");
        now_ += 50;
    }
    EXPECT_EQ(30000 - 50, throttle_.WaitBeforeTry("ann", "127.0.0.66"));
    EXPECT_EQ(0, throttle_.WaitBeforeTry("ann", "127.0.0.77"));

    for (int i = 0; i < 200; ++i) {
        const std::string address =
            "10.7." + std::to_string(i / 100) + "." + std::to_string(i % 100);
        ASSERT_EQ(0, throttle_.WaitBeforeTry("ann", address)) << "a first try of its own";
        throttle_.RecordFailure("ann", address);
        EXPECT_GT(throttle_.WaitBeforeTry("ann", address), 0) << address;
        now_ += 50;
    }
    EXPECT_EQ(0, throttle_.WaitBeforeTry("ann", "127.0.0.77"));
    // Once the coordinator's own address has failed, she waits with the others.
    throttle_.RecordFailure("ann", "127.0.0.77");
    EXPECT_GT(throttle_.WaitBeforeTry("ann", "127.0.0.77"), 0);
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
