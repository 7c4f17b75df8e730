#pragma once

// The quiz room's question clock, without a window: the countdown with the delay that runs
// before it, the five-second no-jump hold, the catch-up with real time, and the lengths the
// room window's and the dialogs' Timer buttons step through. Counts are tenths of a second;
// a countdown of -1 ends at the next step and -2 (or less) is off.
//
// States: off (countdown -2 or less; steps only use up a pending delay); delayed (delay above
// 0; each step takes one tenth off the delay and nothing else); running (countdown 0 or more,
// no delay; each step takes one tenth off, whole seconds show on multiples of ten, the beep
// sounds at 0 and the step after (-1) shows "0", closes a hold as "No Jump" and turns the
// clock off).
//
// The window owns one clock and asks it on every tick how many steps real time allows
// (CatchUp), then takes them (TakeStep) and does what each step says. Plain data; the room
// window uses it on the main thread only.

#include <cstdint>

class QuestionClock {
  public:
    static constexpr int kOff = -2;
    static constexpr int kEnding = -1;
    // The no-jump hold and the pause No Jump adds to a running clock.
    static constexpr int kHoldLength = 50;
    // The answer clock of a ruling.
    static constexpr int kAnswerLength = 300;
    // One clock step, and the largest backlog caught up (a longer one is dropped).
    static constexpr int kStepMs = 100;
    static constexpr int kMaxBacklogMs = 30000;

    // What one step asks the window to do.
    struct Step {
        bool beep = false;                // the countdown reached 0
        bool showSeconds = false;         // the clock label shows `seconds`
        int seconds = 0;                  // whole seconds left ("0" at the end)
        bool closeNoJump = false;         // a hold ran out: the question is closed as "No Jump"
        bool restoreNoJumpLabel = false;  // the No Jump button gets its normal label back
    };

    // How many steps real time allows now. The first call only notes the time. Each call adds
    // the milliseconds since the previous one to the backlog; a negative backlog or one above
    // kMaxBacklogMs is dropped. Then every full step of more than kStepMs is taken off: a tick
    // 250 ms after the last one gives 2 and keeps 50, one exactly 100 ms after gives none.
    int CatchUp(int64_t nowMs);
    // The milliseconds noted but not yet turned into steps.
    int64_t Backlog() const { return backlogMs_; }

    // One tenth of a second.
    Step TakeStep();

    // Sets the countdown and the delay; the hold flag is left as it is.
    void Set(int countdown, int delay);
    int Countdown() const { return countdown_; }
    int Delay() const { return delay_; }
    bool IsHold() const { return hold_; }
    bool IsRunning() const { return countdown_ >= 0; }

    // The answer clock of a ruling: `delay` first, then 30 seconds; no hold.
    void StartAnswer(int delay);
    // The five-second no-jump hold: no delay, countdown 50, hold on.
    void StartHold();
    // No Jump and Hold: a countdown above 0 pauses five seconds more (50 added to the delay);
    // otherwise the hold starts.
    void HoldForNoJump();
    // Reset Timer: when the countdown is above 0 it ends at the next step (delay 0, countdown
    // -1, hold off) and true is returned; otherwise nothing changes.
    bool Reset();
    // The end of a ruling, and arming the seats: the countdown ends at the next step, and no
    // hold is left to close the next question as "No Jump".
    void Stop() {
        countdown_ = kEnding;
        hold_ = false;
    }
    void ClearHold() { hold_ = false; }
    // The time-out dialog's length cycling: a pending delay is dropped and the countdown
    // stays; otherwise 300 below 280, 450 below 430 and 600 above. Then no delay, no hold.
    void CycleLength();

    // The jump dialog's Timer: the new (countdown, delay) for the present ones. While a delay
    // runs: 30 s after 3 s; above 19 s: 30 s; 9.1 to 19 s: 20 s; 0.1 to 9 s: 10 s; off: 30 s.
    struct Setting {
        int countdown;
        int delay;
    };
    static Setting JumpDialogTimer(int countdown, int delay);
    // The challenge and time-out dialogs' Timer (no delay): off or below 13 s: 15 s; below
    // 28 s: 30 s; below 43 s: 45 s; below 58 s: 60 s; from 58 s on: off (-1).
    static int TimeOutDialogTimer(int countdown);

  private:
    bool started_ = false;
    int64_t lastMs_ = 0;
    int64_t backlogMs_ = 0;
    int delay_ = 0;
    int countdown_ = kOff;
    bool hold_ = false;
};
