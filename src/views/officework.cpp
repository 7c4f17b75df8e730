/*
 * Runs a long piece of work on a second thread while the window thread keeps handling events, with
 * input blocked. The work reports counts through atomics and its progress through a relay; the
 * window thread polls both and alone touches the display. Notices raised by the work are kept and
 * shown at the end. Run returns only when the work is done.
 */
#include "views/officework.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <future>

#include "model/tournamentofficeview.h"
#include "support/usernotifier.h"
#include "weblib/misc.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the window thread looks at the work while it handles its events.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kShowInterval = std::chrono::milliseconds(OfficeWork::kShowIntervalMs);

bool gRunning = false;
OfficeWork::Observer gObserver;

// The work's progress display, shown on the window thread through the installed sink.
class RelayShown {
  public:
    explicit RelayShown(RelayedProgress& relay) : relay_(relay) {}
    ~RelayShown() { Close(); }

    // Compares the relay's counters with those last shown. A new begin count closes the old
    // display and opens a fresh one, unless that progress has already ended, so a very short one
    // never appears.
    void Show() {
        const RelayedProgress::State state = relay_.Take();
        if (state.begins != shownBegins_) {
            Close();
            shownBegins_ = state.begins;
            shownUpdates_ = 0;
            if (!state.ended) Open(state);
        }
        if (!open_) return;
        if (state.updates != shownUpdates_) {
            shownUpdates_ = state.updates;
            // A false from the sink is passed back to the work as an abort request.
            if (!CurrentProgressSink().Update(state.value, state.message)) relay_.Abort();
        }
        if (state.ended) Close();
    }

    void Close() {
        if (!open_) return;
        open_ = false;
        CurrentProgressSink().End();
    }

  private:
    void Open(const RelayedProgress::State& state) {
        ProgressSink& sink = CurrentProgressSink();
        if (state.office) {
            sink.BeginOffice(state.title, state.message, state.maximum);
        } else {
            sink.Begin(state.title, state.message, state.maximum);
        }
        open_ = true;
    }

    RelayedProgress& relay_;
    int shownBegins_ = 0;
    int shownUpdates_ = 0;
    bool open_ = false;
};

}  // namespace

void OfficeWork::Run(const std::string& what, const Work& work) {
    // Work started from within running work is done directly on the calling thread. It gets an
    // empty Report, so work must test it before calling it.
    if (gRunning) {
        work(Report());
        return;
    }
    gRunning = true;
    std::atomic<int> done{0};
    std::atomic<int> total{-1};
    const Observer observer = gObserver;
    const Report report = [&](int doneNow, int totalNow) {
        if (observer) observer(what, doneNow, totalNow);
        total.store(totalNow);
        done.store(doneNow);
    };
    // Messages of the work (a file that cannot be written) are shown once it is done.
    KeptNotices notices;
    RelayedProgress relay;
    std::future<void> result = std::async(std::launch::async, [&] {
        // Both scopes are made inside the thread's function, around the work itself.
        KeptNotices::Scope keep(notices);
        RelayedProgress::Scope relayed(relay);
        work(report);
    });
    {
        wxWindowDisabler noInput;
        wxBusyCursor busy;
        RelayShown progress(relay);
        int shownDone = -1;
        int shownTotal = -1;
        // Set one interval back, so the first pass of the loop shows the status at once.
        Clock::time_point shown = Clock::now() - kShowInterval;
        auto show = [&] {
            shown = Clock::now();
            const int totalNow = total.load();
            const int doneNow = done.load();
            if (totalNow >= 0 && (doneNow != shownDone || totalNow != shownTotal)) {
                shownDone = doneNow;
                shownTotal = totalNow;
                ShowOfficeStatus(kStatusLoading,
                                 FormatText("%s (%d/%d)", what.c_str(), doneNow, totalNow));
            }
            progress.Show();
        };
        while (result.wait_for(kPollInterval) != std::future_status::ready) {
            if (Clock::now() - shown >= kShowInterval) show();
            // Keeps windows painted during the wait; the true makes a nested call return quietly.
            if (wxTheApp != nullptr) wxTheApp->Yield(true);
        }
        progress.Close();
    }
    result.get();
    gRunning = false;
    ShowOfficeStatus(kStatusLoading, what + " Done");
    notices.Show();
}

bool OfficeWork::IsRunning() { return gRunning; }

void OfficeWork::SetObserver(Observer observer) { gObserver = std::move(observer); }
