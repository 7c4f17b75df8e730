/*
 * Builds a tabbed settings dialog from the tournament model's GeneralSettings and writes the
 * edited values back in one step. Each page is filled from its own reading of the model, and from
 * then on the controls alone hold the edits. StoreSettings, shared by OK and Generate Now,
 * collects the controls of every page, has the addresses checked and only then changes the model.
 * The check-box handlers just enable or grey out dependent controls. gTournamentModel must exist
 * for as long as the dialog does, since it is dereferenced without a test; gTournamentController
 * may be null.
 */
#include "dialogs/generalproperties.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controller/tournamentcontroller.h"
#include "dialogs/generalsettings.h"
#include "dialogs/selkinservercheck.h"
#include "model/tournamentmodel.h"
#include "support/statinfo.h"
#include "utils/prompter.h"
#include "utils/wxtext.h"
#include "weblib/programglobals.h"

// Cancel has no entry, so wxDialog's default handling closes the dialog. Edits are then dropped,
// because nothing but StoreSettings writes to the model.
wxBEGIN_EVENT_TABLE(GeneralProperties, wxPropertySheetDialog)
    EVT_BUTTON(wxID_OK, GeneralProperties::OnOK)
    EVT_CHECKBOX(GeneralProperties::kAutoExportId, GeneralProperties::OnAutoExportCheck)
    EVT_CHECKBOX(GeneralProperties::kSelkinImportId, GeneralProperties::OnSelkinImportCheck)
    EVT_BUTTON(GeneralProperties::kBrowseExportDirId, GeneralProperties::OnBrowseExportDir)
    EVT_CHECKBOX(GeneralProperties::kWebSiteId, GeneralProperties::OnWebSiteCheck)
    EVT_BUTTON(GeneralProperties::kBrowseWebRootId, GeneralProperties::OnBrowseWebRoot)
    EVT_BUTTON(GeneralProperties::kGenerateNowId, GeneralProperties::OnGenerateNow)
    EVT_BUTTON(GeneralProperties::kTestSelkinServerId, GeneralProperties::OnTestSelkinServer)
wxEND_EVENT_TABLE()

namespace {

constexpr int kBorder = 5;
// Upper limit, in minutes, of both period boxes; the lower limit is 0.
constexpr int kPeriodMax = 100;
constexpr char kCreateBlankWebDirTip[] =
    "Not available: start-up copies the site shipped with the program into the data folder's "
    "\"web\" folder whenever that folder is missing.";

// The page is a child of the book, which therefore destroys it. wxTAB_TRAVERSAL lets the Tab key
// move between the page's controls.
wxPanel* NewPage(wxBookCtrlBase* book) {
    return new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxTAB_TRAVERSAL | wxNO_BORDER);
}

// Call this once the column holds all its rows: Fit and SetSizeHints measure what is there at that
// moment and make it the page's smallest size. The order of these calls also decides the page's
// index in the book, which StoreSettings uses to turn to a page.
void FinishPage(wxBookCtrlBase* book, wxPanel* page, wxSizer* column, const char* title) {
    page->SetAutoLayout(true);
    page->SetSizer(column);
    column->Fit(page);
    column->SetSizeHints(page);
    book->AddPage(page, title, false);
}

// The names of every registered statistic, in registry order.
std::vector<std::string> StatisticNames() {
    // The first null ends the list, so the registry is taken to have no gaps: with three
    // statistics, GetAt(0) to GetAt(2) give names and GetAt(3) stops the loop.
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        StatInfo* statistic = StatInfo::GetAt(i);
        if (statistic == nullptr) break;
        names.push_back(statistic->GetName());
    }
    return names;
}

// A multiple-choice list of the names with the chosen ones selected.
wxListBox* NewStatList(wxWindow* parent, int id, const std::vector<std::string>& names,
                       const std::vector<std::string>& chosen) {
    wxArrayString items;
    for (const std::string& name : names) items.Add(ToWx(name));
    // The list is not sorted by the control, so a row's position equals the name's index in names.
    // Both the selecting below and the reading back in SelectedNames depend on that.
    auto* list = new wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, items, wxLB_MULTIPLE);
    // In a multiple-choice list SetSelection adds to the selection rather than replacing it, so
    // every position found stays selected.
    for (int position : GeneralSettings::SelectedPositions(names, chosen)) {
        list->SetSelection(position);
    }
    return list;
}

// The way back from NewStatList. The names must be the very list the box was filled with, in the
// same order, because the box reports only row positions.
std::vector<std::string> SelectedNames(wxListBox* list, const std::vector<std::string>& names) {
    wxArrayInt selections;
    list->GetSelections(selections);
    return GeneralSettings::NamesAt(names, std::vector<int>(selections.begin(), selections.end()));
}

// The value is given twice, as the text shown at first and as the control's initial number, and
// the two must agree.
wxSpinCtrl* NewPeriodSpin(wxWindow* parent, int minutes) {
    return new wxSpinCtrl(parent, wxID_ANY, wxString::Format("%d", minutes), wxDefaultPosition,
                          wxDefaultSize, wxSP_ARROW_KEYS, 0, kPeriodMax, minutes);
}

}  // namespace

GeneralProperties::GeneralProperties(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style) {
    // Create has to come first because it makes the book control that the page functions fetch
    // with GetBookCtrl.
    Create(parent, id, title, pos, size, style, "dialog");
    CreateButtons(wxOK | wxCANCEL);
    // The order of these four calls fixes the page indexes. kGeneralPage and kSelkinPage must
    // follow it, or a rejected address would bring up the wrong page.
    CreateGeneralPage();
    CreateSelkinPage();
    CreateAutoExportPage();
    CreateWebSitePage();
    // Comes last, since it fits the dialog around the finished pages and buttons and then centres
    // it both ways.
    LayoutDialog(wxBOTH);
}

GeneralProperties::~GeneralProperties() = default;

void GeneralProperties::CreateGeneralPage() {
    // Read from the model again for each page, so no page depends on another having been built
    // before it.
    const GeneralSettings settings = GeneralSettings::Read(*gTournamentModel);
    wxBookCtrlBase* book = GetBookCtrl();
    wxPanel* page = NewPage(book);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(page, wxID_ANY, "Welcome to RHServer - Quizzing Statistics"), 0,
                wxALL, kBorder);
    column->Add(
        new wxStaticText(page, wxID_ANY, wxString::Format("Version: %s", ToWx(gVersionString))), 0,
        wxALL, kBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(page, wxID_ANY, "SMTP Host:"), 0, wxALL, kBorder);
    smtpHost_ = new wxTextCtrl(page, wxID_ANY, ToWx(settings.smtpHost));
    row->Add(smtpHost_, 0, wxALL, kBorder);
    column->Add(row, 0, wxALL, kBorder);
    FinishPage(book, page, column, "General");
}

void GeneralProperties::CreateSelkinPage() {
    const GeneralSettings settings = GeneralSettings::Read(*gTournamentModel);
    wxBookCtrlBase* book = GetBookCtrl();
    wxPanel* page = NewPage(book);
    auto* column = new wxBoxSizer(wxVERTICAL);
    selkinImport_ = new wxCheckBox(page, kSelkinImportId, "Import from Selkin");
    selkinImport_->SetValue(settings.selkinImport);
    column->Add(selkinImport_, 0, wxALL, kBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(page, wxID_ANY, "Selkin's IP/DNS"), 2, wxALL, kBorder);
    selkinAddress_ = new wxTextCtrl(page, wxID_ANY, ToWx(settings.selkinDNS));
    row->Add(selkinAddress_, 0, wxALL, kBorder);
    column->Add(row, 0, wxALL, kBorder);
    testSelkin_ = new wxButton(page, kTestSelkinServerId, "Test Selkin Server");
    column->Add(testSelkin_, 0, wxALL, kBorder);
    FinishPage(book, page, column, "Selkin");
    // SetValue sends no check-box event, so the handler is called directly to bring the dependent
    // controls into line with the stored setting. An empty event will do because the handler never
    // looks at it.
    wxCommandEvent apply;
    OnSelkinImportCheck(apply);
}

void GeneralProperties::CreateAutoExportPage() {
    const GeneralSettings settings = GeneralSettings::Read(*gTournamentModel);
    wxBookCtrlBase* book = GetBookCtrl();
    wxPanel* page = NewPage(book);
    auto* column = new wxBoxSizer(wxVERTICAL);
    autoExport_ =
        new wxCheckBox(page, kAutoExportId, "Export scoresheets automatically every 'x' minutes.");
    autoExport_->SetValue(settings.autoExport);
    column->Add(autoExport_, 0, wxALL, kBorder);

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->Add(new wxStaticText(page, wxID_ANY, "Select the List of Scoresheets to export"), 0,
                 wxALL, kBorder);
    // Kept in a member because the selected rows are turned back into names only when the dialog
    // stores its settings.
    exportStatNames_ = StatisticNames();
    exportStats_ = NewStatList(page, kExportStatsId, exportStatNames_, settings.exportStats);
    listRow->Add(exportStats_, 0, wxALL, kBorder);
    column->Add(listRow, 0, wxALL, kBorder);

    auto* dataRow = new wxBoxSizer(wxHORIZONTAL);
    exportQuizData_ = new wxCheckBox(page, kAutoExportId, "Export QuizData");
    exportQuizData_->SetValue(settings.exportQuizData);
    exportScoreSheets_ = new wxCheckBox(page, kAutoExportId, "Export ScoreSheets");
    exportScoreSheets_->SetValue(settings.exportScoreSheets);
    dataRow->Add(exportQuizData_, 3, wxALL, kBorder);
    dataRow->Add(exportScoreSheets_, 3, wxALL, kBorder);
    column->Add(dataRow, 0, wxALL, kBorder);

    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    exportDir_ = new wxTextCtrl(page, wxID_ANY, ToWx(settings.exportDirectory));
    exportBrowse_ = new wxButton(page, kAutoExportId, "Browse");
    folderRow->Add(exportDir_, 3, wxALL, kBorder);
    folderRow->Add(exportBrowse_, 1, wxALL, kBorder);
    column->Add(folderRow, 0, wxALL, kBorder);

    auto* periodRow = new wxBoxSizer(wxHORIZONTAL);
    exportPeriod_ = NewPeriodSpin(page, settings.exportTimer);
    periodRow->Add(exportPeriod_, 1, wxALL, kBorder);
    periodRow->Add(new wxStaticText(page, wxID_ANY, "Number of minutes between exports"), 2, wxALL,
                   kBorder);
    column->Add(periodRow, 0, wxALL, kBorder);
    FinishPage(book, page, column, "Auto Exporting");
    wxCommandEvent apply;
    // Must follow the creation of the folder box, its button, the period and the list, as the
    // handler uses all four pointers without a test.
    OnAutoExportCheck(apply);
}

void GeneralProperties::CreateWebSitePage() {
    const GeneralSettings settings = GeneralSettings::Read(*gTournamentModel);
    wxBookCtrlBase* book = GetBookCtrl();
    wxPanel* page = NewPage(book);
    auto* column = new wxBoxSizer(wxVERTICAL);
    webSite_ = new wxCheckBox(page, kWebSiteId, "Web Site uses files from this directory.");
    webSite_->SetValue(settings.autoUpdateWeb);
    column->Add(webSite_, 0, wxALL, kBorder);

    auto* rootRow = new wxBoxSizer(wxHORIZONTAL);
    webRoot_ = new wxTextCtrl(page, wxID_ANY, ToWx(settings.webRoot));
    webBrowse_ = new wxButton(page, kBrowseWebRootId, "Browse");
    rootRow->Add(webRoot_, 3, wxALL, kBorder);
    rootRow->Add(webBrowse_, 1, wxALL, kBorder);
    column->Add(rootRow, 0, wxALL, kBorder);

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->Add(new wxStaticText(page, wxID_ANY, "Select the List of Stats for web site"), 0,
                 wxALL, kBorder);
    // A list of its own for this page, so that each list box is always read back against the names
    // it was filled with.
    webStatNames_ = StatisticNames();
    webStats_ = NewStatList(page, kWebStatsId, webStatNames_, settings.webStats);
    listRow->Add(webStats_, 0, wxALL, kBorder);
    column->Add(listRow, 0, wxALL, kBorder);

    auto* periodRow = new wxBoxSizer(wxHORIZONTAL);
    periodRow->Add(new wxStaticText(page, wxID_ANY, "Minutes between web updates: "), 0, wxALL,
                   kBorder);
    webPeriod_ = NewPeriodSpin(page, settings.webTimer);
    periodRow->Add(webPeriod_, 0, wxALL, kBorder);
    column->Add(periodRow, 0, wxALL, kBorder);

    // Not tied to the check box above: the button stays enabled whether or not the web site option
    // is on.
    column->Add(new wxButton(page, kGenerateNowId, "Generate Now"), 0, wxALL, kBorder);
    // What a blank web directory would hold is not settled and the operation behind the button
    // has no effect, so the button is shown greyed out rather than doing nothing when pressed.
    // The data folder's web site gets its first content at start-up.
    auto* createBlank = new wxButton(page, kCreateBlankWebDirId, "Create Blank Web directory");
    createBlank->SetToolTip(kCreateBlankWebDirTip);
    createBlank->Disable();
    column->Add(createBlank, 0, wxALL, kBorder);
    FinishPage(book, page, column, "Web Site");
    wxCommandEvent apply;
    OnWebSiteCheck(apply);
}

// Asks the check box itself for its state instead of the event, which carries none when the
// constructor's page function calls here. Greyed controls keep their contents, so switching the
// option off and on again loses nothing.
void GeneralProperties::OnAutoExportCheck(wxCommandEvent& /*event*/) {
    const bool on = autoExport_->GetValue();
    exportDir_->Enable(on);
    exportBrowse_->Enable(on);
    exportPeriod_->Enable(on);
    exportStats_->Enable(on);
}

// The list of statistics is left alone and can be changed in either state.
void GeneralProperties::OnWebSiteCheck(wxCommandEvent& /*event*/) {
    const bool on = webSite_->GetValue();
    webRoot_->Enable(on);
    webBrowse_->Enable(on);
    webPeriod_->Enable(on);
}

// The test button follows the address box, so a connection can be tried only while the import is
// switched on.
void GeneralProperties::OnSelkinImportCheck(wxCommandEvent& /*event*/) {
    const bool on = selkinImport_->GetValue();
    selkinAddress_->Enable(on);
    testSelkin_->Enable(on);
}

void GeneralProperties::OnBrowseExportDir(wxCommandEvent& /*event*/) {}

void GeneralProperties::OnBrowseWebRoot(wxCommandEvent& /*event*/) {}

// Returns false, with the model untouched, if an address is refused. Disabled controls are read
// like the others, so the folder and period of a switched-off export are still stored. The
// settings start from their defaults, not from the model: a field added to GeneralSettings must be
// copied here too, or Store receives its default.
bool GeneralProperties::StoreSettings() {
    GeneralSettings settings;
    settings.smtpHost = FromWx(smtpHost_->GetValue());
    settings.autoExport = autoExport_->GetValue();
    settings.exportDirectory = FromWx(exportDir_->GetValue());
    settings.exportScoreSheets = exportScoreSheets_->GetValue();
    settings.exportQuizData = exportQuizData_->GetValue();
    settings.exportTimer = exportPeriod_->GetValue();
    settings.exportStats = SelectedNames(exportStats_, exportStatNames_);
    settings.autoUpdateWeb = webSite_->GetValue();
    settings.webRoot = FromWx(webRoot_->GetValue());
    settings.webTimer = webPeriod_->GetValue();
    settings.webStats = SelectedNames(webStats_, webStatNames_);
    settings.selkinImport = selkinImport_->GetValue();
    settings.selkinDNS = FromWx(selkinAddress_->GetValue());
    // Starts at the SMTP field, so the user is taken to the General page unless AddressProblem
    // names another field.
    int field = GeneralSettings::kSmtpHostField;
    const std::string problem = settings.AddressProblem(&field);
    if (!problem.empty()) {
        CurrentPrompter().ShowMessage(this, problem, "General Properties",
                                      wxOK | wxICON_ERROR | wxCENTRE);
        const bool smtp = field == GeneralSettings::kSmtpHostField;
        // The page is turned before the focus is set, because a control on a hidden page cannot
        // usefully take the focus. The user lands in the box that holds the refused address.
        GetBookCtrl()->SetSelection(smtp ? kGeneralPage : kSelkinPage);
        (smtp ? smtpHost_ : selkinAddress_)->SetFocus();
        return false;
    }
    // Reached only after the check, so the values of all four pages go to the model together or
    // not at all.
    settings.Store(*gTournamentModel);
    return true;
}

// After a refused address the dialog stays open with everything typed still in place.
void GeneralProperties::OnOK(wxCommandEvent& /*event*/) {
    if (StoreSettings()) EndModal(wxID_OK);
}

// The settings are stored before the build starts, so the build can work from what was just typed
// rather than from the earlier values. A refused address stops both the closing and the build.
void GeneralProperties::OnGenerateNow(wxCommandEvent& /*event*/) {
    if (!StoreSettings()) return;
    // EndModal only tells the modal loop to finish; the handler runs on, so the build is requested
    // before the code that opened the dialog continues.
    EndModal(wxID_OK);
    if (gTournamentController != nullptr) gTournamentController->StartWebBuild();
}

void GeneralProperties::OnTestSelkinServer(wxCommandEvent& /*event*/) {
    // A scratch object holding just the address now in the box. The test therefore covers what is
    // typed, stored or not, ignores entries on the other pages and leaves the model as it was.
    GeneralSettings typed;
    typed.selkinDNS = FromWx(selkinAddress_->GetValue());
    const std::string problem = typed.AddressProblem();
    if (!problem.empty()) {
        CurrentPrompter().ShowMessage(this, problem, "Check in with Selkin",
                                      wxOK | wxICON_ERROR | wxCENTRE);
        return;
    }
    // Runs inside the handler, so the dialog does not respond until the check returns. The result
    // is a plain yes or no, which is why the failure message can only suggest a cause.
    const bool reached = CheckSelkinServer(typed.selkinDNS);
    CurrentPrompter().ShowMessage(
        this,
        reached ? "Selkin Check In Successful" : "Something failed? Check Selkin's name/address",
        "Check in with Selkin", wxOK | wxCENTRE);
}
