/*
 * Checks the quiz clock with made-up times and step counts, so no test waits for real time to
 * pass. CatchUp turns elapsed milliseconds into a number of 100 ms steps, and TakeStep performs
 * one step and reports what to show, sound or close. Countdown and delay are both counted in these
 * tenths of a second, and a delay is spent before the countdown moves. The last two tests cover
 * the rules that pick a new length from the time left.
 */
#include "views/questionclock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One clock runs through all the rows, so each row starts from the backlog the row before it left.
// A step is taken only while more than 100 ms are waiting: 250 gives two steps and leaves 50, the
// next 50 makes exactly 100 and gives none, and 1 more makes 101, which gives one step and leaves
// 1.
TEST(QuestionClock, CatchesUpWithRealTimeInWholeSteps) {
    struct Case {
        int64_t gapMs;  // since the previous tick
        int steps;
        int64_t backlog;
    };
    // The first tick only notes the time.
    const Case cases[] = {
        {0, 0, 0},        {250, 2, 50}, {50, 0, 100},                 // exactly 100 ms: no step yet
        {1, 1, 1},        {100, 1, 1},  {99, 0, 100}, {30001, 0, 0},  // a long gap is dropped
        {-500, 0, 0},  // a clock set back drops the backlog too
        {29999, 299, 99},
    };
    QuestionClock clock;
    int64_t now = 1000000;
    for (const Case& c : cases) {
        now += c.gapMs;
        EXPECT_EQ(c.steps, clock.CatchUp(now)) << "gap " << c.gapMs;
        EXPECT_EQ(c.backlog, clock.Backlog()) << "gap " << c.gapMs;
    }
}

// The label texts a run of steps shows, "!" marking the beep.
std::string RunSteps(QuestionClock& clock, int steps) {
    std::string shown;
    for (int i = 0; i < steps; ++i) {
        QuestionClock::Step step = clock.TakeStep();
        // The seconds go in before the mark, so a step that does both reads "0 ! ".
        if (step.showSeconds) shown += std::to_string(step.seconds) + " ";
        if (step.beep) shown += "! ";
    }
    return shown;
}

// StartAnswer(30) sets 30 steps of delay and 300 of countdown. The label is shown once in ten
// steps, so 300 steps yield the 30 texts from 30 to 1 and leave the countdown at 0. Zero is not
// yet off: one more step beeps and another reaches kOff.
TEST(QuestionClock, AnswerClockWaitsOutItsDelayThenCountsDownWithABeepAtZero) {
    QuestionClock clock;
    clock.StartAnswer(30);
    EXPECT_EQ("", RunSteps(clock, 30)) << "three seconds of delay change nothing";
    EXPECT_EQ(0, clock.Delay());
    std::string expected;
    for (int s = 30; s >= 1; --s) expected += std::to_string(s) + " ";
    EXPECT_EQ(expected, RunSteps(clock, 300));
    EXPECT_EQ(0, clock.Countdown());
    EXPECT_EQ("0 ! 0 ", RunSteps(clock, 2)) << "the beep at 0, then 0 again as the clock goes off";
    EXPECT_EQ(QuestionClock::kOff, clock.Countdown());
    EXPECT_EQ("", RunSteps(clock, 50)) << "an off clock shows nothing";
    EXPECT_EQ(QuestionClock::kOff, clock.Countdown());
}

TEST(QuestionClock, AHoldThatRunsOutClosesTheQuestionOnce) {
    QuestionClock clock;
    clock.StartHold();
    int closed = 0;
    int restored = 0;
    for (int i = 0; i < 200; ++i) {
        QuestionClock::Step step = clock.TakeStep();
        closed += step.closeNoJump ? 1 : 0;
        restored += step.restoreNoJumpLabel ? 1 : 0;
        if (step.closeNoJump) EXPECT_EQ(51, i) << "50 tenths, the beep at 0, then the close";
    }
    EXPECT_EQ(1, closed);
    // 52 matches one restore for each step of the hold: 50 that count down, one for the beep and
    // one for the close.
    EXPECT_EQ(52, restored);
    EXPECT_FALSE(clock.IsHold());

    // The end of a ruling leaves no hold behind.
    clock.StartHold();
    clock.Stop();
    // Sixty steps are more than the 52 a hold takes, so a hold that outlived Stop would show its
    // close here.
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(clock.TakeStep().closeNoJump);
}

TEST(QuestionClock, NoJumpPausesARunningClockAndStartsAHoldOtherwise) {
    QuestionClock clock;
    clock.Set(123, 0);
    clock.HoldForNoJump();
    EXPECT_EQ(50, clock.Delay());
    EXPECT_FALSE(clock.IsHold());
    RunSteps(clock, 50);
    EXPECT_EQ(123, clock.Countdown()) << "counting resumes where it stopped";

    clock.Set(QuestionClock::kOff, 0);
    clock.HoldForNoJump();
    EXPECT_EQ(50, clock.Countdown());
    EXPECT_TRUE(clock.IsHold());
}

TEST(QuestionClock, ResetEndsOnlyARunningCountdown) {
    QuestionClock clock;
    clock.StartHold();
    EXPECT_TRUE(clock.Reset());
    EXPECT_EQ(QuestionClock::kEnding, clock.Countdown());
    EXPECT_FALSE(clock.IsHold());
    // A countdown of 0 does not count as running, so Reset returns false and leaves the delay of 7
    // alone.
    clock.Set(0, 7);
    EXPECT_FALSE(clock.Reset());
    EXPECT_EQ(7, clock.Delay());
}

TEST(QuestionClock, TimeOutLengthCycling) {
    struct Case {
        int countdown, delay, expected;
    };
    const Case cases[] = {{QuestionClock::kOff, 0, 300},
                          {279, 0, 300},
                          {285, 0, 450},
                          {429, 0, 450},
                          {440, 0, 600},
                          {600, 0, 600},
                          {150, 20, 150}};  // a running delay is dropped, the countdown kept
    for (const Case& c : cases) {
        QuestionClock clock;
        clock.Set(c.countdown, c.delay);
        clock.CycleLength();
        EXPECT_EQ(c.expected, clock.Countdown()) << c.countdown << "/" << c.delay;
        EXPECT_EQ(0, clock.Delay());
    }
}

TEST(QuestionClock, DialogTimerTables) {
    struct JumpCase {
        int countdown, delay, newCountdown, newDelay;
    };
    const JumpCase jump[] = {{150, 5, 300, 30}, {191, 0, 300, 0}, {190, 0, 200, 0},
                             {91, 0, 200, 0},   {90, 0, 100, 0},  {1, 0, 100, 0},
                             {0, 0, 300, 0},    {-2, 0, 300, 0}};
    for (const JumpCase& c : jump) {
        QuestionClock::Setting s = QuestionClock::JumpDialogTimer(c.countdown, c.delay);
        EXPECT_EQ(c.newCountdown, s.countdown) << c.countdown << "/" << c.delay;
        EXPECT_EQ(c.newDelay, s.delay) << c.countdown << "/" << c.delay;
    }
    // Each limit lies 20 tenths below a length: 130, 280, 430 and 580 for 150, 300, 450 and 600. A
    // clock at 140 has barely left 150 and so moves on to 300, while one at 129 goes back to 150.
    // From 580 up the answer is -1 instead of a length.
    const int timeOut[][2] = {{-2, 150},  {0, 150},   {120, 150}, {129, 150}, {130, 300},
                              {140, 300}, {279, 300}, {280, 450}, {429, 450}, {430, 600},
                              {579, 600}, {580, -1},  {600, -1}};
    for (const auto& c : timeOut) {
        EXPECT_EQ(c[1], QuestionClock::TimeOutDialogTimer(c[0])) << c[0];
    }
}

}  // namespace
