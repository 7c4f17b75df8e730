/*
 * Drives one progress dialog at a time, where holding a dialog means that a task is being shown.
 */
#include "utils/wxprogresssink.h"

#include <wx/progdlg.h>

#include <algorithm>

#include "utils/wxtext.h"
#include "views/genericview.h"
#include "views/tournamentview.h"

WxProgressSink::WxProgressSink() = default;

// Defined here, where wxProgressDialog is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
WxProgressSink::~WxProgressSink() { End(); }

void WxProgressSink::Begin(const std::string& title, const std::string& message, int maximum) {
    Open(gMainView, title, message, maximum);
}

void WxProgressSink::BeginOffice(const std::string& title, const std::string& message,
                                 int maximum) {
    Open(gTournamentView != nullptr ? static_cast<wxWindow*>(gTournamentView)
                                    : static_cast<wxWindow*>(gMainView),
         title, message, maximum);
}

void WxProgressSink::Open(wxWindow* parent, const std::string& title, const std::string& message,
                          int maximum) {
    End();
    // A maximum of 0 or less is raised to 1, so the dialog has a usable range.
    dialog_ = std::make_unique<wxProgressDialog>(
        ToWx(title), ToWx(message), std::max(maximum, 1), parent,
        wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
}

bool WxProgressSink::Update(int value, const std::string& message) {
    if (!dialog_) return true;
    // Values outside the dialog's range are pulled in: 105 of 100 shows as 100.
    int clamped = std::clamp(value, 0, dialog_->GetRange());
    return dialog_->Update(clamped, ToWx(message));
}

void WxProgressSink::End() {
    if (!dialog_) return;
    dialog_->Hide();
    dialog_.reset();
}
