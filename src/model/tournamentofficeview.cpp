/*
 * Hands status texts, page marks and long work to the window in gOfficeView; without a window the
 * work still runs, at once, and the rest is dropped.
 */
#include "model/tournamentofficeview.h"

#include "weblib/misc.h"

std::atomic<OfficeView*> gOfficeView{nullptr};

void ShowOfficeStatus(int field, const std::string& text) {
    if (OfficeView* view = gOfficeView.load()) view->SetStatus(field, text);
}

void MarkOfficePageDirty(int page) {
    if (OfficeView* view = gOfficeView.load()) view->MarkPageDirty(page);
}

void OfficeView::RunLongWork(const std::string& what, const OfficeTask& work) {
    // The report function refers to what by reference, so the work must not keep it beyond the end
    // of RunLongWork.
    work([this, &what](int done, int total) {
        SetStatus(kStatusLoading, FormatText("%s (%d/%d)", what.c_str(), done, total));
    });
}

void RunOfficeWork(const std::string& what, const OfficeView::OfficeTask& work) {
    if (OfficeView* view = gOfficeView.load()) {
        view->RunLongWork(what, work);
        return;
    }
    work([](int, int) {});
}

void RunOfficeStatisticWork(const std::string& statistic, const std::string& what,
                            const OfficeView::OfficeTask& work) {
    if (OfficeView* view = gOfficeView.load()) {
        view->RunStatisticWork(statistic, what, work);
        return;
    }
    work([](int, int) {});
}
