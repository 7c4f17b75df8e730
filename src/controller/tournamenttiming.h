#pragma once

// The clock, the pause and the waits of the tournament office's timed work, in one place so
// that tests move the clock and skip the pauses instead of sleeping for minutes. The program
// keeps the defaults.
//
// Thread safety: any thread may read; the setters are meant for start-up and tests (values
// are read under a lock, so a change is seen whole at the next read).

#include <atomic>
#include <cstdint>

struct TournamentTiming {
    // The rhythm of the background work: one tick per minute.
    int tickMs = 60000;
    // The longest wait for the statistics lock.
    int statisticsLockWaitMs = 300000;
    // How long one step of the office's work on the window thread goes on before it gives the
    // window, and the database, back: the web build writes pages and the quiz import stores
    // lines until this much time has passed, always at least one. 0: one page or line a step.
    int officeStepMs = 50;
};

TournamentTiming GetTournamentTiming();
void SetTournamentTiming(const TournamentTiming& timing);

// Seconds since 1970 from the office clock (the system's unless a test installed another).
int64_t TournamentNow();
// Installs a clock; nullptr restores the system clock.
void SetTournamentClock(int64_t (*clock)());

// Pauses the calling thread for ms milliseconds (through the installed pause, if any). The
// real pause does not begin, or ends early, once cancel (when given) is set and
// WakeTournamentSleepers has been called after setting it.
void TournamentSleepMs(int ms, const std::atomic<bool>* cancel = nullptr);
// Makes every real pause under way look at its cancel flag again.
void WakeTournamentSleepers();
// Installs a pause; nullptr restores the real one.
void SetTournamentSleep(void (*sleep)(int ms));
