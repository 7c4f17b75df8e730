/*
 * Builds the wizard's controls in code and runs each transfer to its end inside the handler of the
 * button pressed. The radios and calendars are read only on demand: GetWindow turns them into one
 * ExportDateWindow, from which the quiz export takes its start and its special end. The transfer
 * and closing handlers share busy_, tested and set before a prompt opens, because a modal prompt
 * goes on dispatching events and could otherwise let a second command start. An early return from
 * a transfer has to clear the flag again, or the wizard would stop answering its buttons.
 */
#include "dialogs/exportdialog.h"

#include <sys/stat.h>
#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include <string>

#include "controller/genericcontroller.h"
#include "support/database.h"
#include "support/exportimportutils.h"
#include "support/gametables.h"
#include "utils/defaultdirectory.h"
#include "utils/prompter.h"
#include "utils/wxtext.h"
#include "weblib/config.h"
#include "weblib/logger.h"

// None of these handlers calls Skip on its event, so wxDialog's own handling of OK and Cancel does
// not run; OnOK and OnCancel must end the modal loop themselves.
wxBEGIN_EVENT_TABLE(ExportDialog, wxDialog)
    EVT_BUTTON(wxID_OK, ExportDialog::OnOK)
    EVT_BUTTON(wxID_APPLY, ExportDialog::OnApply)
    EVT_BUTTON(wxID_CANCEL, ExportDialog::OnCancel)
    EVT_BUTTON(ExportDialog::kExportQuizzesId, ExportDialog::OnExportQuizzes)
    EVT_BUTTON(ExportDialog::kExportNamesId, ExportDialog::OnExportNames)
    EVT_BUTTON(ExportDialog::kImportQuizzesId, ExportDialog::OnImportQuizzes)
    EVT_BUTTON(ExportDialog::kImportNamesId, ExportDialog::OnImportNames)
wxEND_EVENT_TABLE()

namespace {

constexpr int kBorder = 5;
const char kQuizWildcard[] = "Quiz Files (*.csv)|*.csv";
const char kExportQuizzesCaption[] = "Export Quizzes";
const char kImportNamesCaption[] = "Import Names";
constexpr int kMessageStyle = wxOK | wxCENTRE | wxICON_HAND;

// True for whatever stat can reach, a directory included. A failure for another reason, such as a
// parent folder that may not be searched, also counts as missing.
bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

FileRequest Request(FileRequest::Kind kind, const char* message, const std::string& folder,
                    const char* fileName, const char* wildcard) {
    FileRequest request;
    request.kind = kind;
    request.message = message;
    request.folder = folder;
    request.fileName = fileName;
    request.wildcard = wildcard;
    return request;
}

// The folder the file dialog of a command without a remembered folder opens in.
std::string PlainStartFolder() { return FromWx(wxGetHomeDir()); }

}  // namespace

ExportDialog::ExportDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    // Dates.
    auto* datesBox = new wxStaticBox(this, wxID_ANY, _("Select what date(s) to export/import"));
    auto* datesSizer = new wxStaticBoxSizer(datesBox, wxVERTICAL);
    // The sizer fills its 4 rows of 3 cells from left to right: a radio and two fillers in each of
    // the first three rows, then the last radio with the two calendars beside it, 3 * 3 + 3 = 12
    // cells.
    auto* dateGrid = new wxFlexGridSizer(4, 3, 5, 5);
    const char* radioLabels[] = {"Today's", "Yesterday's", "All", "Date Range"};
    int filler = 0;
    // A hidden button still occupies its grid cell, so the controls added after it keep their
    // column. Leaving a filler out would shift them all one cell to the left.
    auto addFiller = [&](wxFlexGridSizer* grid, const wxString& label, int proportion, int flags) {
        auto* button = new wxButton(this, wxID_ANY, label);
        grid->Add(button, proportion, flags, kBorder);
        button->Hide();
        ++filler;
    };
    for (int row = 0; row < 4; ++row) {
        // Only the first radio starts a group; the other three join it, so choosing one clears the
        // rest. The row number must equal the value in ExportDateWindow::Choice, which GetChoice
        // relies on.
        dates_[row] =
            new wxRadioButton(this, wxID_ANY, wxGetTranslation(radioLabels[row]), wxDefaultPosition,
                              wxDefaultSize, row == 0 ? wxRB_GROUP : 0);
        dateGrid->Add(dates_[row], 1, 0, kBorder);
        if (row < 3) {
            addFiller(dateGrid, wxString::Format(_("Dummy%d"), filler + 1), 1, 0);
            addFiller(dateGrid, wxString::Format(_("Dummy%d"), filler + 1), 1, 0);
        }
    }
    // Both calendars begin on the same day, so a Date Range left untouched covers just the day the
    // wizard was opened.
    const wxDateTime today = wxDateTime::Today();
    startDate_ = new wxCalendarCtrl(this, wxID_ANY, today, wxDefaultPosition, wxDefaultSize, 0,
                                    "Start Date");
    endDate_ =
        new wxCalendarCtrl(this, wxID_ANY, today, wxDefaultPosition, wxDefaultSize, 0, "End Date");
    dateGrid->Add(startDate_, 1, 0, kBorder);
    dateGrid->Add(endDate_, 1, 0, kBorder);
    dates_[0]->SetValue(true);
    datesSizer->Add(dateGrid, 0, wxALL | wxALIGN_CENTER, kBorder);

    // Transfers.
    auto* doBox = new wxStaticBox(this, wxID_ANY, _("Select what to do"));
    auto* doSizer = new wxStaticBoxSizer(doBox, wxHORIZONTAL);
    auto* doGrid = new wxFlexGridSizer(2, 3, 5, 5);
    doGrid->Add(new wxButton(this, kExportQuizzesId, _("Export Quizzes")), 0, wxALL, kBorder);
    doGrid->Add(new wxButton(this, kExportNamesId, _("Export Names/Schedules")), 1, wxALL, kBorder);
    addFiller(doGrid, _("dummy"), 1, wxALL);
    doGrid->Add(new wxButton(this, kImportQuizzesId, _("Import Quizzes")), 1, wxALL, kBorder);
    doGrid->Add(new wxButton(this, kImportNamesId, _("Import Names/Schedules")), 1, wxALL, kBorder);
    useImportedNames_ = new wxCheckBox(this, wxID_ANY, _("Use Imported Names"));
    useImportedNames_->SetValue(false);
    // Without a settings file the box stays unticked. The comparison ignores case, so "true" ticks
    // it as well, and any other text leaves it clear.
    if (gConfig != nullptr) {
        useImportedNames_->SetValue(
            ToWx(gConfig->Get(kConfigUseImportedNames)).IsSameAs("TRUE", false));
    }
    doGrid->Add(useImportedNames_, 1, wxALL, kBorder);
    doSizer->Add(doGrid, 1, wxALL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    ok_ = new wxButton(this, wxID_OK, _("OK"));
    buttons->Add(ok_, 1, wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Ca&ncel")), 1, wxALL, kBorder);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(datesSizer, 0, wxALL | wxEXPAND, kBorder);
    column->Add(doSizer, 0, wxALL | wxEXPAND, kBorder);
    column->Add(buttons, 0, wxALL | wxEXPAND, kBorder);
    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    // Centred last, because the position depends on the size the sizer has just given the window.
    Centre(wxBOTH);
}

ExportDialog::~ExportDialog() = default;

// The index of the set radio is the choice itself: the third radio, index 2, gives kAll. If none
// is set, the answer is Today's.
ExportDateWindow::Choice ExportDialog::GetChoice() const {
    for (int i = 0; i < 4; ++i) {
        if (dates_[i]->GetValue()) return static_cast<ExportDateWindow::Choice>(i);
    }
    return ExportDateWindow::kToday;
}

// Computed afresh from the clock at each call, so a caller needing both ends should take them from
// one window, as OnExportQuizzes does. wxDateTime counts months from 0 while DayStart expects 1 to
// 12, hence the + 1: March is 2 there and 3 here. The calendar days matter to Make only for a Date
// Range.
ExportDateWindow ExportDialog::GetWindow() const {
    auto day = [](const wxCalendarCtrl* calendar) {
        const wxDateTime date = calendar->GetDate();
        return ExportDateWindow::DayStart(date.GetYear(), date.GetMonth() + 1, date.GetDay());
    };
    return ExportDateWindow::Make(GetChoice(), std::time(nullptr), day(startDate_), day(endDate_));
}

time_t ExportDialog::GetStartTime() const { return GetWindow().start; }
time_t ExportDialog::GetEndTime() const { return GetWindow().end; }

void ExportDialog::OnExportQuizzes(wxCommandEvent& /*event*/) {
    // The window is fixed when the button is pressed.
    const ExportDateWindow window = GetWindow();
    if (busy_) return;
    busy_ = true;
    Prompter& prompter = CurrentPrompter();
    const FileAnswer answer =
        prompter.ChooseFile(this, Request(FileRequest::kSave, "Exporting Quizzes to file",
                                          DefaultDirectory(), "Quizzes", kQuizWildcard));
    if (!answer.chosen) {
        busy_ = false;
        return;
    }
    // Remembered as soon as a file is chosen, even if the user then declines to create it.
    RememberDefaultDirectory(answer.folder);
    LogInfo("Exporting Quizzes: %s", answer.path.c_str());
    // The question appears only for a missing file, and any answer but Yes abandons the export.
    if (!FileExists(answer.path) &&
        prompter.ShowMessage(
            nullptr, FromWx(wxString::Format("%s doesn't exist. Create?", ToWx(answer.path))),
            kExportQuizzesCaption, wxYES_NO | wxCENTRE | wxICON_HAND) != wxID_YES) {
        busy_ = false;
        return;
    }
    int copied = 0;
    time_t began = 0;
    time_t ended = 0;
    {
        // The inner block ends the busy cursor before the result message is shown. The clock is
        // read inside it, so the seconds reported leave out the time spent in prompts.
        wxBusyCursor busyCursor;
        began = std::time(nullptr);
        // Passes exportEndDay, not end, because the export adds 86400 seconds itself. For Today's
        // that sum is exactly the coming midnight; with end, 23:59:59, it would take in nearly all
        // of tomorrow.
        copied = ExportQuizzes(GetDatabasePath(), answer.path, window.start, window.exportEndDay);
        ended = std::time(nullptr);
    }
    prompter.ShowMessage(
        nullptr,
        FromWx(wxString::Format("%d quizzes were copied to %s in %d seconds", copied,
                                ToWx(answer.path), static_cast<int>(ended - began))),
        kExportQuizzesCaption, kMessageStyle);
    SetFocus();
    busy_ = false;
}

// The date window plays no part here: the whole file is imported.
void ExportDialog::OnImportNames(wxCommandEvent& /*event*/) {
    if (busy_) return;
    busy_ = true;
    Prompter& prompter = CurrentPrompter();
    const FileAnswer answer = prompter.ChooseFile(
        this, Request(FileRequest::kOpen, "Select the file of names to import", DefaultDirectory(),
                      "names", "Name Files (*.csv)|*.csv|All Files (*.*)|*.*"));
    if (!answer.chosen) {
        busy_ = false;
        return;
    }
    wxBusyCursor busyCursor;
    RememberDefaultDirectory(answer.folder);
    LogInfo("Importing Names: %s", answer.path.c_str());
    // A missing file gets its own message and never reaches ImportNameListFile, so the failure
    // text further down stands for the other causes.
    if (!FileExists(answer.path)) {
        prompter.ShowMessage(nullptr,
                             FromWx(wxString::Format("%s doesn't exist.", ToWx(answer.path))),
                             kImportNamesCaption, kMessageStyle);
        busy_ = false;
        return;
    }
    const time_t began = std::time(nullptr);
    const bool imported = ImportNameListFile(GetDataFolder(), answer.path);
    const time_t ended = std::time(nullptr);
    const std::string message =
        imported ? FromWx(wxString::Format("Name/Schedule file was imported in %d seconds",
                                           static_cast<int>(ended - began)))
                 : std::string("Failed to import name/sched file");
    prompter.ShowMessage(nullptr, message, kImportNamesCaption, kMessageStyle);
    SetFocus();
    busy_ = false;
}

// logFormat must hold exactly one %s, since the chosen path is the only argument passed with it.
// The folder chosen is not remembered; each call starts in the home folder again.
void ExportDialog::ChooseAndLog(bool save, const char* message, const char* fileName,
                                const char* wildcard, const char* logFormat) {
    if (busy_) return;
    busy_ = true;
    const FileAnswer answer = CurrentPrompter().ChooseFile(
        this, Request(save ? FileRequest::kSave : FileRequest::kOpen, message, PlainStartFolder(),
                      fileName, wildcard));
    if (answer.chosen) {
        LogInfo(logFormat, answer.path.c_str());
        SetFocus();
    }
    busy_ = false;
}

void ExportDialog::OnExportNames(wxCommandEvent& /*event*/) {
    ChooseAndLog(true, "Export Names to file", "names", "Name Files (*.csv)|*.csv",
                 "Exporting Names: %s");
}

void ExportDialog::OnImportQuizzes(wxCommandEvent& /*event*/) {
    ChooseAndLog(false, "Import Quizzes from file", "quizzes", "Quiz Files (*.sdb)|*.sdb",
                 "Importing Quizzes: %s");
}

// Does not test busy_: OnOK has already set it when it calls here, so a test would keep OK from
// storing anything. Settings and controller are checked separately, so either can be absent.
void ExportDialog::OnApply(wxCommandEvent& /*event*/) {
    const bool use = useImportedNames_->GetValue();
    if (gConfig != nullptr) gConfig->Set(kConfigUseImportedNames, use ? "TRUE" : "FALSE");
    if (gController != nullptr) gController->SetUseImportedNames(use);
    if (gConfig != nullptr) gConfig->Save();
}

// The flag stays set after EndModal, so a second click arriving before the loop ends is ignored.
// For the same reason each showing needs a new ExportDialog.
void ExportDialog::OnOK(wxCommandEvent& event) {
    if (busy_) return;
    busy_ = true;
    OnApply(event);
    EndModal(wxID_OK);
}

void ExportDialog::OnCancel(wxCommandEvent& /*event*/) {
    if (busy_) return;
    busy_ = true;
    EndModal(wxID_CANCEL);
}
