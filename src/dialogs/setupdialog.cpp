/*
 * Builds the set-up notebook and carries its values into the running program and the stored
 * settings. The constructor makes the pages from a table of builder methods, which fill the
 * controls from gConfig and the live global objects and accept that any of these may be null.
 * Editing a control enables Apply but applies nothing; ApplySettings, shared by OK and Apply,
 * checks the server address first and then hands over the values in a fixed order. Buttons such as
 * Change Resolution or the rule options act at once, so Cancel does not take their effect back.
 */
#include "dialogs/setupdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/font.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>

#include "controller/genericcontroller.h"
#include "controller/namelistdownload.h"
#include "dialogs/dropseatdialog.h"
#include "dialogs/exportdialog.h"
#include "dialogs/resolutionstep.h"
#include "dialogs/ruleoptionsdialog.h"
#include "dialogs/rulesmethodchoices.h"
#include "dialogs/setupchoices.h"
#include "interfaces/interfacetype.h"
#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/httpget.h"
#include "support/textcompare.h"
#include "utils/displayarea.h"
#include "utils/softwareupdate.h"
#include "utils/wxtext.h"
#include "views/genericview.h"
#include "weblib/config.h"
#include "weblib/logger.h"
#include "weblib/programglobals.h"

namespace {

// The last question at which the rules method of a running quiz may change.
constexpr int kLastQuestionForMethodChange = 20;
// ApplySettings compares the selected organization with this, so it must stay equal, apart from
// case, to the entry at kNazareneOrganization.
constexpr char kNazarene[] = "Nazarene";
constexpr char kTrue[] = "TRUE";
constexpr char kFalse[] = "FALSE";
constexpr int kBorder = 5;

// Shown under "Use the Server: " while it is ticked: this console belongs to the server.
constexpr char kOwnConsoleNotice[] =
    "This console is the tournament server's own: its quizzes are recorded here, in this "
    "server's database, and are sent nowhere. Room machines send their score events to this "
    "server.";

// The form in which the check boxes are written to the settings.
const char* TrueFalse(bool on) { return on ? kTrue : kFalse; }

// The problem text comes from ServerAddressProblem and gets its full stop here. ApplySettings and
// OnServerCheckIn share the message under different captions.
wxString ServerAddressMessage(const std::string& problem) {
    return "The tournament server's address must be a host name or an IP address, optionally "
           "followed by \":port\" (for example 192.168.2.1:8080).\n" +
           ToWx(problem) + ".";
}

// The combo starts with no entry selected; the caller chooses one with SelectEntry.
wxComboBox* MakeReadOnlyCombo(wxWindow* parent, int id, const wxArrayString& choices) {
    return new wxComboBox(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, choices,
                          wxCB_READONLY);
}

// Selects the entry equal to text, or none.
void SelectEntry(wxComboBox* combo, const std::string& text) {
    // The search respects case, so callers pass the list's own spelling, as
    // OrganizationForMainView and GetRulesMethodChoices return it. A text that is not in the list
    // clears the selection.
    combo->SetSelection(text.empty() ? wxNOT_FOUND : combo->FindString(ToWx(text), true));
}

// Without a configuration every setting reads as empty, and the pages open with their fallback
// values.
std::string Setting(const char* key) {
    return gConfig != nullptr ? gConfig->Get(key) : std::string();
}

// Storing and saving are separate steps: ApplySettings stores its values one by one and calls Save
// once at the end.
void StoreSetting(const char* key, const std::string& value) {
    if (gConfig != nullptr) gConfig->Set(key, value);
}

}  // namespace

// Cancel has no entry here, so wxDialog's own handling ends the dialog with wxID_CANCEL and
// ApplySettings is not run.
wxBEGIN_EVENT_TABLE(SetupDialog, wxDialog)
    EVT_BUTTON(SetupDialog::kDropAddSeatsId, SetupDialog::OnDropAddSeats)
    EVT_BUTTON(SetupDialog::kDiagnoseId, SetupDialog::OnDiagnoseInterface)
    EVT_BUTTON(SetupDialog::kInterfaceOptionsId, SetupDialog::OnInterfaceOptions)
    EVT_BUTTON(SetupDialog::kServerCheckInId, SetupDialog::OnServerCheckIn)
    EVT_BUTTON(SetupDialog::kChangeResolutionId, SetupDialog::OnChangeResolution)
    EVT_BUTTON(wxID_APPLY, SetupDialog::OnApply)
    EVT_BUTTON(wxID_OK, SetupDialog::OnOK)
    EVT_BUTTON(SetupDialog::kRuleOptionsId, SetupDialog::OnRuleOptions)
    EVT_BUTTON(SetupDialog::kCheckForUpdatesId, SetupDialog::OnCheckForUpdates)
    EVT_BUTTON(SetupDialog::kExportWizardId, SetupDialog::OnExportWizard)
    EVT_CHECKBOX(SetupDialog::kDemoModeId, SetupDialog::OnDemoModeCheck)
    EVT_CHECKBOX(SetupDialog::kUseServerId, SetupDialog::OnSettingChanged)
    EVT_CHECKBOX(SetupDialog::kImportedNamesId, SetupDialog::OnSettingChanged)
    EVT_CHECKBOX(SetupDialog::kSpeakerId, SetupDialog::OnSpeakerCheck)
    EVT_COMBOBOX(SetupDialog::kOrganizationId, SetupDialog::OnOrganizationSelected)
    EVT_COMBOBOX(SetupDialog::kRulesMethodId, SetupDialog::OnRuleMethodSelected)
    EVT_COMBOBOX(SetupDialog::kInterfaceTypeId, SetupDialog::OnInterfaceTypeSelected)
    EVT_COMBOBOX(SetupDialog::kSeatTypeId, SetupDialog::OnSettingChanged)
    EVT_SIZE(SetupDialog::OnSize)
    EVT_CLOSE(SetupDialog::OnClose)
    EVT_TEXT(SetupDialog::kServerAddressId, SetupDialog::OnSettingChanged)
    EVT_TEXT(SetupDialog::kBldgRoomId, SetupDialog::OnSettingChanged)
    EVT_TEXT(SetupDialog::kTournamentKeyId, SetupDialog::OnSettingChanged)
wxEND_EVENT_TABLE()

SetupDialog::SetupDialog(const wxString& pageName, wxWindow* parent, wxWindowID id,
                         const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    // Leaves room for the margins and the button row: 600 by 500 gives 580 by 430. The default
    // size of -1 by -1 would give negative numbers and is raised to 100 by 100.
    wxSize notebookSize(std::max(size.x - 20, 100), std::max(size.y - 70, 100));
    notebook_ =
        new wxNotebook(this, kNotebookId, wxPoint(6, 2), notebookSize, 0, "System NoteBook");
    // The pages' contents decide how large the notebook must be.
    notebook_->SetMinSize(wxDefaultSize);

    // Ties each page to the member function that fills it; the order of the table is the order of
    // the tabs. A new page needs an id, a caption and a builder here.
    struct PageSpec {
        int id;
        const char* caption;
        void (SetupDialog::*build)(wxPanel*);
    };
    const PageSpec pages[] = {
        {kGeneralPageId, "General", &SetupDialog::CreateGeneralPage},
        {kRulesPageId, "Rules/Scoring", &SetupDialog::CreateRulesPage},
        {kServerPageId, "Server/Sneakernet", &SetupDialog::CreateServerPage},
        {kHardwarePageId, "Hardware", &SetupDialog::CreateHardwarePage},
        {kDatabasePageId, "Database", &SetupDialog::CreateDatabasePage},
        {kUpdatesPageId, "Updates", &SetupDialog::CreateUpdatesPage},
    };
    for (const PageSpec& spec : pages) {
        auto* page = new wxPanel(notebook_, spec.id, notebook_->GetPosition(), notebookSize,
                                 wxTAB_TRAVERSAL, spec.caption);
        notebook_->AddPage(page, spec.caption, false);
        (this->*spec.build)(page);
        // The start size passed to the panel must not act as its minimum, or the page could not
        // follow its contents.
        page->SetMinSize(wxDefaultSize);
    }

    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    applyButton_ = new wxButton(this, wxID_APPLY, "Apply");
    // Nothing has been edited yet; EnableApply turns the button on at the first change.
    applyButton_->Disable();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(notebook_, 1, wxEXPAND | wxALL, kBorder);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : {ok, cancel, applyButton_}) {
        buttons->Add(button, 0, wxEXPAND | wxALL, kBorder);
    }
    column->Add(buttons, 0, wxEXPAND | wxALL, kBorder);

    for (size_t index = 0; index < notebook_->GetPageCount(); ++index) {
        // The name must equal a caption exactly, including case. Any other name leaves the
        // notebook's selection as it is.
        if (notebook_->GetPageText(index) == pageName) notebook_->SetSelection(index);
    }

    SetDefaultItem(ok);
    SetAutoLayout(true);
    // The sizer is set only after the pages are built, because ShowOwnConsoleNotice takes a
    // missing sizer as the sign that the dialog is still under construction.
    SetSizer(column);
    column->Fit(this);
    // Makes the fitted size the minimum, so the user cannot shrink the dialog until its controls
    // are cut off.
    column->SetSizeHints(this);
    Centre(wxBOTH);
    // Centred on a room window low on the screen, its buttons would lie below the edge.
    DisplayArea::KeepOn(*this);
}

SetupDialog::~SetupDialog() = default;

void SetupDialog::CreateGeneralPage(wxPanel* page) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, "RallyHall General Information");
    wxWindow* parent = box->GetStaticBox();
    const int flags = wxEXPAND | wxALL;
    box->Add(new wxStaticText(
                 parent, wxID_ANY,
                 wxString::Format("Version: %s\nBuilt: %s", gVersionString, ToWx(BuildTimeText()))),
             1, flags, kBorder);
    // Without a seat interface the page shows 0.
    int bogoLoops = gSeatInterface != nullptr ? gSeatInterface->GetBogoLoops() : 0;
    box->Add(new wxStaticText(parent, wxID_ANY, wxString::Format("BogoLoops: %d", bogoLoops)), 1,
             flags, kBorder);
    box->Add(new wxStaticText(parent, wxID_ANY, wxString()), 1, flags, kBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    demoCheck_ = new wxCheckBox(parent, kDemoModeId, "Demo Mode: ");
    // Shows the mode the window is in now, not the stored setting.
    demoCheck_->SetValue(gMainView != nullptr && gMainView->GetDemoMode());
    row->Add(demoCheck_, 1, flags, kBorder);
    row->Add(new wxButton(parent, kChangeResolutionId, "Change Resolution"), 1, flags, kBorder);
    box->Add(row, 1, flags, kBorder);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 1, flags, kBorder);
    page->SetSizer(sizer);
}

void SetupDialog::CreateRulesPage(wxPanel* page) {
    const int flags = wxEXPAND | wxALL;
    // The doubled ampersand shows as one; a single one would mark a keyboard shortcut.
    auto* scoring = new wxStaticBoxSizer(wxVERTICAL, page, "Scoring && Rules");
    wxWindow* parent = scoring->GetStaticBox();
    scoring->Add(new wxStaticText(parent, wxID_ANY, "Organization"), 1, flags, kBorder);
    wxArrayString organizations;
    for (const char* organization : kOrganizations) organizations.Add(organization);
    organizationCombo_ = MakeReadOnlyCombo(parent, kOrganizationId, organizations);
    // The setting may differ in case from the list, so it is first mapped to the list's spelling;
    // an unknown value selects Nazarene.
    SelectEntry(organizationCombo_, OrganizationForMainView(Setting(kConfigMainView)));
    scoring->Add(organizationCombo_, 1, flags, kBorder);

    scoring->Add(new wxStaticText(parent, wxID_ANY, "Rules/Method"), 1, flags, kBorder);
    // An empty setting shows no method.
    const std::string setting = Setting(kConfigRuleMethod);
    RulesMethodChoices methods;
    // Without a controller there are no names to offer and the list stays empty.
    if (gController != nullptr) methods = GetRulesMethodChoices(setting);
    methodCombo_ = MakeReadOnlyCombo(parent, kRulesMethodId, methods.names);
    if (!setting.empty()) {
        // Remembers the method taken as being in force, against which ApplyRulesMethod detects a
        // change. With an empty setting it stays empty, which equals the text of a combo with
        // nothing selected, so applying an untouched page sets no method.
        appliedMethod_ = FromWx(methods.selected);
        SelectEntry(methodCombo_, appliedMethod_);
    }
    scoring->Add(methodCombo_, 1, flags, kBorder);

    auto* options = new wxStaticBoxSizer(wxVERTICAL, page, "Change Rules/Scoring Options");
    // Controls inside a static box are created as children of that box, so parent has to move
    // along with each new box.
    parent = options->GetStaticBox();
    options->Add(new wxStaticText(parent, wxID_ANY,
                                  "Change Scoring Options/Rule Options for the above "
                                  "organization and method."),
                 1, flags, kBorder);
    options->Add(new wxButton(parent, kRuleOptionsId, "Options"), 1, flags, kBorder);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(scoring, 0, flags, kBorder);
    sizer->Add(options, 1, flags, kBorder);
    page->SetSizer(sizer);
}

void SetupDialog::CreateServerPage(wxPanel* page) {
    auto* sneakerNet = new wxStaticBoxSizer(wxHORIZONTAL, page, "Export/Import (Sneaker Net)");
    wxWindow* parent = sneakerNet->GetStaticBox();
    sneakerNet->Add(new wxButton(parent, kExportWizardId, "Export/Import Wizard"), 0, wxALL,
                    kBorder);
    importedNamesCheck_ = new wxCheckBox(parent, kImportedNamesId, "Use Imported Names");
    importedNamesCheck_->SetValue(gController != nullptr && gController->IsUseImportedNames());
    sneakerNet->Add(importedNamesCheck_, 0, wxALL, kBorder);

    auto* server = new wxStaticBoxSizer(wxVERTICAL, page, "Tournament Server");
    parent = server->GetStaticBox();
    // The lambdas hold parent and server by reference, so parent must already be the server box
    // when they are called.
    auto addLabel = [&](const wxString& text) {
        server->Add(new wxStaticText(parent, wxID_ANY, text), 0, wxALL, kBorder);
    };
    auto addText = [&](int id, long style, const std::string& value) {
        auto* text =
            new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(250, -1), style);
        // ChangeValue sends no text event. SetValue would run OnSettingChanged for a field the
        // user has not touched.
        text->ChangeValue(ToWx(value));
        server->Add(text, 0, wxALL, kBorder);
        return text;
    };
    addLabel(
        "IP Address/Hostname:\nExample(s): 192.168.2.1 or\n                "
        "quizserver.example.org");
    // The address, key and room come from the model, so the page shows what the quiz uses now,
    // even where the stored setting differs.
    serverAddressText_ = addText(kServerAddressId, 0, gModel != nullptr ? gModel->GetIpName() : "");
    addLabel("Tournament key:\nExample: 529kdwe");
    // The key proves the room's score events to the server: typed, never shown.
    tournamentKeyText_ = addText(kTournamentKeyId, wxTE_PASSWORD,
                                 gModel != nullptr ? gModel->GetTournamentKey() : "");
    addLabel("Physical Bldg/Room");
    bldgRoomText_ = addText(kBldgRoomId, 0, gModel != nullptr ? gModel->GetBldgRoom() : "");
    useServerCheck_ = new wxCheckBox(parent, kUseServerId, "Use the Server: ");
    useServerCheck_->SetValue(gController != nullptr && gController->IsUseServer());
    server->Add(useServerCheck_, 0, wxALL, kBorder);
    ownConsoleNotice_ = new wxStaticText(parent, wxID_ANY, kOwnConsoleNotice);
    // Breaks the long notice into lines of at most 300 pixels; unwrapped, it would stretch the
    // page and the whole dialog.
    ownConsoleNotice_->Wrap(300);
    server->Add(ownConsoleNotice_, 0, wxALL, kBorder);
    // The notice is created visible, so it has to be hidden here, before the first layout, when it
    // does not apply.
    ShowOwnConsoleNotice();
    server->Add(new wxButton(parent, kServerCheckInId, "Check in with the Server"), 0, wxALL,
                kBorder);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(sneakerNet, 0, wxALL, kBorder);
    sizer->Add(server, 0, wxALL, kBorder);
    page->SetSizer(sizer);
    sizer->Fit(page);
}

void SetupDialog::CreateHardwarePage(wxPanel* page) {
    const int flags = wxEXPAND | wxALL;
    auto* hardware = new wxStaticBoxSizer(wxVERTICAL, page, "Hardware Information");
    wxWindow* outer = hardware->GetStaticBox();

    auto* interfaceBox = new wxStaticBoxSizer(wxVERTICAL, outer, "Interface Type");
    wxWindow* parent = interfaceBox->GetStaticBox();
    wxArrayString types;
    types.Add(kInterfaceTypeLpt);
    types.Add(kInterfaceTypeKivo);
    interfaceCombo_ = MakeReadOnlyCombo(parent, kInterfaceTypeId, types);
    // An empty or unknown setting selects the Kivo type.
    SelectEntry(interfaceCombo_, InterfaceTypeForSetting(Setting(kConfigInterfaceType)));
    interfaceBox->Add(interfaceCombo_, 1, flags, kBorder);
    interfaceBox->Add(new wxButton(parent, kInterfaceOptionsId, "Options"), 1, flags, kBorder);
    interfaceBox->Add(new wxButton(parent, kDiagnoseId, "Diagnose Interface Box"), 1, flags,
                      kBorder);

    auto* seatBox = new wxStaticBoxSizer(wxVERTICAL, outer, "Seat Type");
    parent = seatBox->GetStaticBox();
    wxArrayString seatTypes;
    seatTypes.Add(kSeatTypeLabel1);
    seatTypes.Add(kSeatTypeLabel2);
    seatTypeCombo_ = MakeReadOnlyCombo(parent, kSeatTypeId, seatTypes);
    // With no interface the seat type is 0, whose label is empty, so no entry is selected.
    SelectEntry(seatTypeCombo_,
                SeatTypeLabel(gSeatInterface != nullptr ? gSeatInterface->GetSeatType() : 0));
    seatBox->Add(seatTypeCombo_, 1, flags, kBorder);
    seatBox->Add(new wxButton(parent, kDropAddSeatsId, "Drop/Add Seats"), 1, flags, kBorder);
    seatBox->Add(new wxStaticText(parent, wxID_ANY, "Says seat name when button pushed"), 1, flags,
                 kBorder);
    // This box has the same id as the demo mode box, so a click on either reaches OnDemoModeCheck.
    // That works because the handler only enables Apply; ApplySettings tells the two apart by
    // their member pointers. Code that looks a box up by this id could get the wrong one.
    testSeatsCheck_ = new wxCheckBox(parent, kDemoModeId, "Test Seats: ");
    testSeatsCheck_->SetValue(gSeatInterface != nullptr && gSeatInterface->GetAnnounceSeats());
    seatBox->Add(testSeatsCheck_, 1, flags, kBorder);
    speakerCheck_ = new wxCheckBox(parent, kSpeakerId, "Use System Speaker on Jumps: ");
    // The state comes from the main window, which also stores it when ApplySettings hands it back.
    speakerCheck_->SetValue(gMainView != nullptr && gMainView->CheckSpeakerBeepDefault());
    seatBox->Add(speakerCheck_, 1, flags, kBorder);

    hardware->Add(interfaceBox, 0, flags, kBorder);
    hardware->Add(seatBox, 0, flags, kBorder);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(hardware, 1, flags, kBorder);
    page->SetSizer(sizer);
}

void SetupDialog::CreateDatabasePage(wxPanel* /*page*/) {}

void SetupDialog::CreateUpdatesPage(wxPanel* page) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, "Software Update Information");
    wxWindow* parent = box->GetStaticBox();
    std::time_t now = std::time(nullptr);
    // An empty setting shows "Never" here, while the line below passes null and so shows the
    // present time.
    std::string last = UpdateTimeText(Setting(kConfigLastUpdateCheck), "Never", now);
    std::string next = UpdateTimeText(Setting(kConfigNextUpdateCheck), nullptr, now);
    // The time text ends in a line break of its own, which adds an empty line to the label.
    box->Add(new wxStaticText(parent, wxID_ANY, wxString::Format("Last updated: %s", ToWx(last))),
             1, wxALL, kBorder);
    box->Add(new wxStaticText(parent, wxID_ANY,
                              wxString::Format("Next update check scheduled: %s", ToWx(next))),
             1, wxALL, kBorder);
    box->Add(new wxButton(parent, kCheckForUpdatesId, "Check for updates Now"), 1, wxALL, kBorder);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 0, wxALL, kBorder);
    page->SetSizer(sizer);
}

// Stores a font under a key that includes the main window's size, so each window size keeps its
// own. For the name "Title" and a window of 1024 by 768 the key is "font/Title/1024/768"; without
// a main window the size is 0/0. It saves at once and does not wait for Apply.
void SetupDialog::SaveFont(const wxString& fontName, const wxFont& font) {
    if (gConfig == nullptr) return;
    wxSize size = gMainView != nullptr ? gMainView->GetSize() : wxSize(0, 0);
    wxString key = wxString::Format("font/%s/%d/%d", fontName, size.x, size.y);
    // The order is point size, family, style, weight, underline as 0 or 1, face name and default
    // encoding. Whatever reads the value back has to follow the same order.
    wxString value =
        wxString::Format("%d/%d/%d/%d/%d/%s/%d", font.GetPointSize(),
                         static_cast<int>(font.GetFamily()), static_cast<int>(font.GetStyle()),
                         static_cast<int>(font.GetWeight()), font.GetUnderlined() ? 1 : 0,
                         font.GetFaceName(), static_cast<int>(wxFont::GetDefaultEncoding()));
    gConfig->Set(FromWx(key), FromWx(value));
    gConfig->Save();
}

void SetupDialog::ShowMessage(const wxString& text, const wxString& caption) {
    wxMessageDialog box(this, text, caption, wxOK | wxCENTRE);
    box.ShowModal();
}

void SetupDialog::EnableApply() {
    // The pages are built before the button exists, so a call during construction must do nothing.
    if (applyButton_ != nullptr) applyButton_->Enable();
}

// Brings the quiz to the selected rules method and returns the name that the caller is to store.
// That is the selected name, or the previous one when the change is refused.
std::string SetupDialog::ApplyRulesMethod() {
    std::string method = FromWx(methodCombo_->GetStringSelection());
    // An unchanged method is not set again, so pressing Apply repeatedly does not touch the quiz's
    // rules. Without a controller or model the name is still returned and only the setting
    // changes.
    if (method == appliedMethod_ || gController == nullptr || gModel == nullptr) return method;
    // At question 20 the change is still accepted; from question 21 on it is refused.
    if (gModel->GetCurrentQuestion() > kLastQuestionForMethodChange) {
        LogWarning("Rules method not changed to %s after question %d", method.c_str(),
                   kLastQuestionForMethodChange);
        ShowMessage("The rules method can not be changed after question 20.", "Rules/Method");
        // Puts the old method back in the list and returns it, so that the list, the quiz and the
        // stored setting keep agreeing.
        SelectEntry(methodCombo_, appliedMethod_);
        return appliedMethod_;
    }
    // The quiz records the method in the database; the window waits for it only a moment, and
    // what it cannot take at once the model keeps and writes later.
    DbBracket bracket(__FILE__, __LINE__, kWindowDatabaseWaitMs);
    gController->SetRulesMethod(method);
    // Only a bracket that opened and then failed to close is logged. In either case the method
    // counts as applied below, because the controller already has it.
    if (bracket.IsOpen() && !bracket.Close()) {
        LogError("Rules method %s not stored with the quiz", method.c_str());
    }
    appliedMethod_ = method;
    return method;
}

// Applies every page's values, whichever page is showing, and returns false when the server
// address is malformed.
bool SetupDialog::ApplySettings() {
    std::string address = FromWx(serverAddressText_->GetValue());
    std::string problem = ServerAddressProblem(address);
    // This check comes before the first change, so a refused address leaves the program and the
    // settings untouched.
    if (!problem.empty()) {
        ShowMessage(ServerAddressMessage(problem), "Tournament Server");
        // The user may have pressed OK on another page; the field must be visible before it can
        // take the focus.
        notebook_->SetSelection(notebook_->FindPage(FindWindow(kServerPageId)));
        serverAddressText_->SetFocus();
        return false;
    }

    // 1. Demo mode.
    bool demo = demoCheck_->GetValue();
    // Most values go two ways: to the live object, so they work now, and to the configuration, so
    // they are kept. The live object may be missing, in which case the value is still stored.
    if (gMainView != nullptr) gMainView->SetDemoMode(demo);
    StoreSetting(kConfigDemoMode, TrueFalse(demo));

    // 2. to 4. Organization and rules method; only the Nazarene organization is built.
    if (!EqualsNoCase(FromWx(organizationCombo_->GetStringSelection()), kNazarene)) {
        wxCommandEvent none;
        // Shows the message and puts the list back to Nazarene. The handler does not look at its
        // event, so an empty one will do.
        OnOrganizationSelected(none);
    }
    // Stores the name that ApplyRulesMethod returns and not the selected one, since a change after
    // question 20 is refused.
    StoreSetting(kConfigRuleMethod, ApplyRulesMethod());

    // 5. Imported names.
    bool importedNames = importedNamesCheck_->GetValue();
    StoreSetting(kConfigUseImportedNames, TrueFalse(importedNames));
    if (gController != nullptr) gController->SetUseImportedNames(importedNames);

    // 6. The tournament server, key and this machine's building and room.
    std::string key = FromWx(tournamentKeyText_->GetValue());
    std::string bldgRoom = FromWx(bldgRoomText_->GetValue());
    if (gController != nullptr) {
        gController->SetIpName(address);
        gController->SetTournamentKey(key);
    }
    // The room goes straight to the model, while the address and key go through the controller.
    if (gModel != nullptr) gModel->SetBldgRoom(bldgRoom);
    StoreSetting(kConfigTournamentIpName, address);
    StoreSetting(kConfigTournamentKey, key);
    StoreSetting(kConfigTournamentBldgRoom, bldgRoom);

    // 7. Server use.
    bool useServer = useServerCheck_->GetValue();
    StoreSetting(kConfigTournamentUseServer, TrueFalse(useServer));
    // Comes after the address and key were handed over, so server use is switched on with the new
    // values in place.
    if (gController != nullptr) gController->SetUseServer(useServer);

    // 8. The system speaker (stored and saved by the window).
    if (gMainView != nullptr) gMainView->SetUseSystemSpeakerBeep(speakerCheck_->GetValue());

    // 9. The seat interface.
    std::string type = CanonicalInterfaceType(FromWx(interfaceCombo_->GetStringSelection()));
    // No known type is selected. The user is told, the list moves to its first entry, and both the
    // interface in use and the stored type stay as they were.
    if (type.empty()) {
        wxCommandEvent none;
        OnInterfaceTypeSelected(none);
        interfaceCombo_->SetSelection(0);
    } else {
        // The switch comes before steps 10 and 11, which read gSeatInterface again and so act on
        // the interface in use afterwards.
        SwitchSeatInterface(type);
        StoreSetting(kConfigInterfaceType, type);
    }

    if (gSeatInterface != nullptr) {
        // 10. Seat test announcements.
        gSeatInterface->SetAnnounceSeats(testSeatsCheck_->GetValue());
        // 11. Seat type (stored and saved by the interface).
        std::string seatType = FromWx(seatTypeCombo_->GetStringSelection());
        // "Type 2 Seats" gives 2. No selection gives 0, which is logged, and the interface keeps
        // the seat type it has.
        if (int typeNumber = SeatTypeFromLabel(seatType)) {
            gSeatInterface->SetSeatType(typeNumber);
        } else {
            LogError("Illegal seat type %s", seatType.c_str());
        }
    }

    // 12. and 13.
    if (gConfig != nullptr) gConfig->Save();
    // Everything on the pages is now applied, so the button waits for the next edit. This also
    // undoes the enabling done by a handler called above.
    applyButton_->Disable();
    return true;
}

void SetupDialog::OnApply(wxCommandEvent& /*event*/) { ApplySettings(); }

void SetupDialog::OnOK(wxCommandEvent& /*event*/) {
    // After a refused address the dialog stays open on the server page so the user can correct it.
    if (ApplySettings()) EndModal(wxID_OK);
}

// Takes the close event without passing it on, so wxDialog's own close handling does not run and
// the close box leaves the dialog open. OK and Cancel end it.
void SetupDialog::OnClose(wxCloseEvent& /*event*/) {}

void SetupDialog::OnSize(wxSizeEvent& /*event*/) { LayoutDialogOnSize(*this); }

void SetupDialog::OnDemoModeCheck(wxCommandEvent& /*event*/) { EnableApply(); }

// Choosing a method changes nothing in the quiz yet; ApplyRulesMethod does that when the settings
// are applied.
void SetupDialog::OnRuleMethodSelected(wxCommandEvent& /*event*/) { EnableApply(); }

void SetupDialog::OnSpeakerCheck(wxCommandEvent& /*event*/) { EnableApply(); }

void SetupDialog::OnSettingChanged(wxCommandEvent& event) {
    // Several controls share this handler, but only the server box decides whether the notice is
    // shown.
    if (event.GetId() == kUseServerId) ShowOwnConsoleNotice();
    EnableApply();
}

void SetupDialog::ShowOwnConsoleNotice() {
    // Every copy of this program is the tournament server; its console never sends.
    const bool show = useServerCheck_->GetValue() && gModel != nullptr && gModel->IsServerSide();
    // Most calls change nothing, and returning here spares the dialog a new layout and a possible
    // move.
    if (ownConsoleNotice_->IsShown() == show) return;
    ownConsoleNotice_->Show(show);
    if (GetSizer() == nullptr) return;  // still being built: the first layout places it
    // The page, the notebook and the dialog grow or shrink to the box's new height.
    wxWindow* page = FindWindow(kServerPageId);
    // Best sizes are cached. Without dropping those of the page and the notebook, the sizer would
    // measure the dialog with the notice's old state.
    page->InvalidateBestSize();
    notebook_->InvalidateBestSize();
    GetSizer()->SetSizeHints(this);
    Layout();
    // The page is laid out last, once the dialog and notebook have their new sizes.
    page->Layout();
    // Grown downwards, the dialog moves up as far as its buttons need to stay on the screen.
    DisplayArea::KeepOn(*this);
}

void SetupDialog::OnOrganizationSelected(wxCommandEvent& /*event*/) {
    ShowMessage("Only the Nazarene Organization is implemented. Sorry!", "Organization");
    // Whatever was picked, the list ends on Nazarene. Apply is not enabled, since there is nothing
    // new to apply, and setting the selection from code sends no further event.
    organizationCombo_->SetSelection(kNazareneOrganization);
    organizationCombo_->Refresh();
}

void SetupDialog::OnInterfaceTypeSelected(wxCommandEvent& /*event*/) {
    std::string type = FromWx(interfaceCombo_->GetStringSelection());
    // Both entries of the list pass this test, so the message appears when nothing is selected, as
    // when ApplySettings calls the handler for an unknown type.
    if (!EqualsNoCase(type, kInterfaceTypeLpt) && !EqualsNoCase(type, kInterfaceTypeKivo)) {
        ShowMessage("That interface is not implemented. Sorry!", "Interface");
    }
    EnableApply();
}

void SetupDialog::OnChangeResolution(wxCommandEvent& /*event*/) {
    if (gMainView != nullptr) {
        // The next step depends on the window's present client width, so repeated clicks move on
        // from whatever size the last one left.
        ResolutionStep step = NextResolution(gMainView->GetClientSize().x);
        // A step gives either the size of the area inside the frame or that of the whole window,
        // and each needs its own call.
        if (step.clientSize) {
            gMainView->SetClientSize(step.width, step.height);
        } else {
            gMainView->SetSize(step.width, step.height);
        }
        gMainView->ShowFullScreen(step.fullScreen, wxFULLSCREEN_ALL);
        gMainView->Refresh();
    }
    EnableApply();
}

void SetupDialog::OnDropAddSeats(wxCommandEvent& /*event*/) {
    if (gSeatInterface != nullptr) {
        // The dialog is built only when an interface exists; without one the button opens nothing.
        DropSeatDialog dialog(1, this, wxID_ANY, "Drop/Add a Quiz Seat", wxDefaultPosition,
                              wxSize(400, 400));
        dialog.ShowModal();
    }
    EnableApply();
}

void SetupDialog::OnDiagnoseInterface(wxCommandEvent& /*event*/) {
    // A missing interface and one that cannot be diagnosed lead to the same message.
    if (gSeatInterface == nullptr || !gSeatInterface->Diagnose()) {
        ShowMessage("This interface box can not be diagnosed or tested. Sorry!", "Interface");
    }
    EnableApply();
}

void SetupDialog::OnInterfaceOptions(wxCommandEvent& /*event*/) {
    if (gSeatInterface != nullptr) gSeatInterface->ShowOptionsDialog();
}

void SetupDialog::OnServerCheckIn(wxCommandEvent& /*event*/) {
    // The check-in goes to the address as typed, applied or not; it stores nothing.
    const std::string address = FromWx(serverAddressText_->GetValue());
    const std::string problem = ServerAddressProblem(address);
    // A malformed address is refused before any download is tried. Unlike in ApplySettings the
    // page need not be brought forward, because the button sits beside the field.
    if (!problem.empty()) {
        ShowMessage(ServerAddressMessage(problem), "Check in with the Server");
        return;
    }
    const bool downloaded = DownloadNameListFile(address, GetDataFolder(), true);
    // The download reports only success or failure, so one text has to cover every cause.
    ShowMessage(downloaded ? "Server Check In Successful\nNamelist & Schedules Downloaded."
                           : "Something failed? Check the server name/address",
                "Check in with the Server");
}

void SetupDialog::OnRuleOptions(wxCommandEvent& /*event*/) {
    if (gController != nullptr && gModel != nullptr) {
        // Passes the method the quiz uses now, not a choice in the list that has not been applied
        // yet.
        RuleOptionsDialog dialog(this, wxID_ANY, "RallyHall -- Change Quiz Options",
                                 wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                                 gController->GetRulesMethod());
        dialog.ShowModal();
    }
    EnableApply();
}

void SetupDialog::OnCheckForUpdates(wxCommandEvent& /*event*/) { CheckForUpdates(true); }

void SetupDialog::OnExportWizard(wxCommandEvent& /*event*/) {
    // Opens the same export dialog as the score-sheet window does, and leaves Apply as it is
    // because no setting of these pages is edited there.
    ExportDialog dialog(this, wxID_ANY, "RallyHall Export");
    dialog.ShowModal();
}
