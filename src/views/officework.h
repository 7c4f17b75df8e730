#pragma once

// Long office work (loading a tournament's schedule and games, computing standings from every
// game, exporting them) on a thread of its own, while the window thread goes on handling its
// events: timers tick, posted events are handled and windows repaint, and the room machines'
// requests are served meanwhile (the work holds the database only in short brackets). No window
// takes input until the work is done (every top-level window is disabled), and the office's idle
// rotation waits (IsRunning), so that no second piece of office work starts under the first.
//
// The work reports how far it is; the tournament window shows it in its status field 3 as
// "<what> (<done>/<total>)", and "<what> Done" at the end. A progress display the work opens
// (CurrentProgressSink on its thread is a RelayedProgress) is shown by the window thread through
// the installed progress sink, an office task's over the tournament window, and its abort button
// reaches the work. Both are brought up to date at most every kShowIntervalMs, however often
// the work reports.
//
// Message boxes the work asks for (NotifyUser) are shown, in order, once it is done. The work
// must not touch windows or gModel. Whatever the window shows of the data the work
// writes (a statistic's standings) is taken off the window before Run.
//
// Main thread only; Run returns when the work is done. A Run while work runs (it cannot come
// from input) does its work at once on the calling thread.

#include <functional>
#include <string>

class OfficeWork {
  public:
    using Report = std::function<void(int done, int total)>;
    using Work = std::function<void(const Report& report)>;

    // The least time between two showings of the work's progress.
    static constexpr int kShowIntervalMs = 100;

    static void Run(const std::string& what, const Work& work);
    // True while Run waits for its work (main thread).
    static bool IsRunning();

    // Tests: called on the working thread with every report before it is shown, with the
    // work's name; empty for none. Set on the main thread before Run.
    using Observer = std::function<void(const std::string& what, int done, int total)>;
    static void SetObserver(Observer observer);
};
