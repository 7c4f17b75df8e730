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

// How often the window thread looks at the work while it handles its events.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

bool gRunning = false;
OfficeWork::Report gObserver;

}  // namespace

void OfficeWork::Run(const std::string& what, const Work& work) {
    if (gRunning) {
        work(Report());
        return;
    }
    gRunning = true;
    std::atomic<int> done{0};
    std::atomic<int> total{-1};
    const Report observer = gObserver;
    const Report report = [&](int doneNow, int totalNow) {
        if (observer) observer(doneNow, totalNow);
        total.store(totalNow);
        done.store(doneNow);
    };
    // Messages of the work (a file that cannot be written) are shown once it is done.
    KeptNotices notices;
    std::future<void> result = std::async(std::launch::async, [&] {
        KeptNotices::Scope keep(notices);
        work(report);
    });
    {
        wxWindowDisabler noInput;
        wxBusyCursor busy;
        int shownDone = -1;
        int shownTotal = -1;
        while (result.wait_for(kPollInterval) != std::future_status::ready) {
            const int totalNow = total.load();
            const int doneNow = done.load();
            if (totalNow >= 0 && (doneNow != shownDone || totalNow != shownTotal)) {
                shownDone = doneNow;
                shownTotal = totalNow;
                ShowOfficeStatus(kStatusLoading,
                                 FormatText("%s (%d/%d)", what.c_str(), doneNow, totalNow));
            }
            if (wxTheApp != nullptr) wxTheApp->Yield(true);
        }
    }
    result.get();
    gRunning = false;
    ShowOfficeStatus(kStatusLoading, what + " Done");
    notices.Show();
}

bool OfficeWork::IsRunning() { return gRunning; }

void OfficeWork::SetObserver(Report observer) { gObserver = std::move(observer); }
