/*
 * Builds the quiz-room frame for the configured rule set and passes what happens around the window
 * on to the controller. Seat reports, bound in the constructor, and drive arrivals both end in
 * gController and are dropped while it is null. The two switches are read from gConfig once,
 * during construction, so the settings have to be loaded before the window is made; otherwise both
 * start as false.
 */
#include "views/genericview.h"

#include "controller/genericcontroller.h"
#include "dialogs/genericmsgdialog.h"
#include "dialogs/newcaptaindialog.h"
#include "interfaces/hardwarereport.h"
#include "interfaces/jumpreport.h"
#include "interfaces/seateventid.h"
#include "support/textcompare.h"
#include "utils/wxtext.h"
#include "views/nazareneview.h"
#include "views/wesleyanview.h"
#include "weblib/config.h"
#include "weblib/logger.h"

GenericView* gMainView = nullptr;

namespace {

bool ConfigIs(const char* key, const char* expected) {
    return gConfig != nullptr && EqualsNoCase(gConfig->Get(key), expected);
}

}  // namespace

GenericView::GenericView() = default;

GenericView* GenericView::CreateView() {
    const wxString title = "RallyHall";
    const wxPoint position(10, 10);
    const wxSize size(600, 400);
    std::optional<std::string> line = GetConfigLine(kConfigLineMainView);
    // With no line, ruleSet is already "Nazarene", so the settings stay untouched; only a value
    // that matches neither name is overwritten and saved below.
    std::string ruleSet = line ? *line : std::string("Nazarene");
    if (EqualsNoCase(ruleSet, "Wesleyan")) return new WesleyanView(title, position, size);
    if (!EqualsNoCase(ruleSet, "Nazarene") && gConfig != nullptr) {
        gConfig->Set(kConfigMainView, "Nazarene");
        gConfig->Save();
    }
    return new NazareneView(title, position, size);
}

GenericView::GenericView(wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size)
    : wxFrame(nullptr, id, title, pos, size, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN, "frame") {
    demoMode_ = ConfigIs(kConfigDemoMode, "TRUE");
    systemSpeakerBeep_ = ConfigIs(kConfigUseSystemSpeakerBeep, "true");
    CheckSpeakerBeepDefault();
    // Both handlers are bound to kSeatEventId, so a report posted under another id does not reach
    // them.
    Bind(wxEVT_JUMP_REPORT, &GenericView::OnJumpReport, this, kSeatEventId);
    Bind(wxEVT_HARDWARE_REPORT, &GenericView::OnHardwareReport, this, kSeatEventId);
    // Published last, once the switches and handlers are in place. The derived part is not built
    // yet, so a virtual call through gRoomView still reaches the base version until this
    // constructor returns.
    gRoomView.store(this);
}

GenericView::~GenericView() {
    RoomView* self = this;
    // Clears gRoomView only if it still points here, so a frame that was never installed, or has
    // been replaced, leaves the other window's pointer alone. A failed exchange writes the value
    // found into self, hence the local copy.
    gRoomView.compare_exchange_strong(self, nullptr);
    if (gMainView == this) gMainView = nullptr;
}

void GenericView::OnSize(wxSizeEvent& event) { event.Skip(); }

void GenericView::SetDemoMode(bool on) { demoMode_ = on; }

// The developer machines' rule of the Windows build (speaker forced on from Windows 6.1) has
// no counterpart here, so the configured value stands.
bool GenericView::CheckSpeakerBeepDefault() { return systemSpeakerBeep_; }

void GenericView::SetUseSystemSpeakerBeep(bool on) {
    systemSpeakerBeep_ = on;
    // The switch has already changed by now, so without settings it still holds for this run.
    if (gConfig == nullptr) return;
    gConfig->Set(kConfigUseSystemSpeakerBeep, on ? "true" : "false");
    gConfig->Save();
}

void GenericView::OnJumpReport(JumpReport& report) {
    if (gController != nullptr) gController->OnJumpReport(report);
}

void GenericView::OnHardwareReport(HardwareReport& report) {
    if (gController != nullptr) gController->OnHardwareReport(report);
}

void GenericView::OnDriveArrival(const std::string& mountPath) {
    LogInfo("Drive %s: arrived\n", mountPath.c_str());
    if (gController != nullptr) gController->OnDriveArrived(mountPath);
}

void GenericView::OnDriveRemoval(const std::string& mountPath) {
    LogInfo("Drive %s: was removed\n", mountPath.c_str());
}

int GenericView::SelectNewCaptain(int team) {
    NewCaptainDialog dialog(team, this, wxID_ANY, "Select a new Captain", wxDefaultPosition,
                            wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    return dialog.ShowModal();
}

void GenericView::Repaint() { Refresh(); }

void GenericView::ShowLoadedQuiz() {
    RefreshNames();
    RefreshAll();
    // The fonts are fitted to the texts just read, and the columns follow the team count.
    wxSizeEvent size(GetSize());
    // Called directly, so the derived class's layout runs before Refresh although the window's
    // size has not changed.
    OnSize(size);
    Refresh();
}

// Destroy defers deleting a top-level window until pending events are handled, so a handler of
// this window may call it and still return.
void GenericView::CloseWindow() { Destroy(); }

void GenericView::ShowLargeMessage(const std::string& title, const std::string& text,
                                   const wxColour& colour) {
    GenericMsgDialog dialog(this, wxID_ANY, ToWx(title), ToWx(text), colour, wxDefaultPosition,
                            GetSize(), wxDOUBLE_BORDER);
    dialog.ShowModal();
}
