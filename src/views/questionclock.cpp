/*
 * Turns irregular window ticks into tenth-of-a-second steps and moves one countdown through them.
 * CatchUp takes the due steps out of the backlog and returns only their number, so the caller must
 * make that many TakeStep calls or the time is lost. The setters rewrite the delay, the countdown
 * and the hold flag, and their effect shows at the next TakeStep.
 */
#include "views/questionclock.h"

int QuestionClock::CatchUp(int64_t nowMs) {
    if (!started_) {
        started_ = true;
        lastMs_ = nowMs;
    }
    backlogMs_ += nowMs - lastMs_;
    lastMs_ = nowMs;
    // A clock held up for long (a suspended machine, a clock set back) does not race.
    if (backlogMs_ < 0 || backlogMs_ > kMaxBacklogMs) backlogMs_ = 0;
    int steps = 0;
    // What is left over carries to the next call: steady ticks of 100 ms give no step at the
    // first, then one each.
    while (backlogMs_ > kStepMs) {
        ++steps;
        backlogMs_ -= kStepMs;
    }
    return steps;
}

QuestionClock::Step QuestionClock::TakeStep() {
    Step step;
    if (delay_ > 0) {
        --delay_;
        return step;
    }
    if (countdown_ == 0) step.beep = true;
    if (countdown_ >= 0 && countdown_ % 10 == 0) {
        step.showSeconds = true;
        step.seconds = countdown_ / 10;
    }
    if (countdown_ == kEnding) {
        step.showSeconds = true;
        step.seconds = 0;
        // The flag is cleared here so that one hold closes only one question. A hold of 50 beeps
        // on its 51st step and closes on the 52nd.
        if (hold_) {
            step.closeNoJump = true;
            hold_ = false;
        }
    }
    if (countdown_ >= kEnding) {
        --countdown_;
        step.restoreNoJumpLabel = true;
    }
    return step;
}

void QuestionClock::Set(int countdown, int delay) {
    countdown_ = countdown;
    delay_ = delay;
}

void QuestionClock::StartAnswer(int delay) {
    delay_ = delay;
    countdown_ = kAnswerLength;
    hold_ = false;
}

void QuestionClock::StartHold() {
    delay_ = 0;
    countdown_ = kHoldLength;
    hold_ = true;
}

void QuestionClock::HoldForNoJump() {
    if (countdown_ > 0) {
        delay_ += kHoldLength;
    } else {
        StartHold();
    }
}

bool QuestionClock::Reset() {
    if (countdown_ <= 0) return false;
    delay_ = 0;
    countdown_ = kEnding;
    hold_ = false;
    return true;
}

void QuestionClock::CycleLength() {
    if (delay_ > 0) {
        delay_ = 0;
    } else if (countdown_ < 280) {
        countdown_ = 300;
    } else if (countdown_ < 430) {
        countdown_ = 450;
    } else {
        countdown_ = 600;
    }
    delay_ = 0;
    hold_ = false;
}

QuestionClock::Setting QuestionClock::JumpDialogTimer(int countdown, int delay) {
    if (delay > 0) return {300, 30};
    if (countdown > 190) return {300, 0};
    if (countdown > 90) return {200, 0};
    if (countdown > 0) return {100, 0};
    return {300, 0};
}

int QuestionClock::TimeOutDialogTimer(int countdown) {
    // Each limit lies 20 below a length, so a press within two seconds of setting 150 moves on to
    // 300, while one at 125 returns to 150.
    if (countdown < 130) return 150;
    if (countdown < 280) return 300;
    if (countdown < 430) return 450;
    if (countdown < 580) return 600;
    return kEnding;
}
