#pragma once

// The quiz room's settings window: a modal dialog with a notebook of six pages (General,
// Rules/Scoring, Server/Sneakernet, Hardware, Database, Updates). The quiz-room window opens it
// from its Setup/Exit button.
//
// The controls open with the machine's settings, the seat interface's state and the room
// window's switches; filling them fires none of their change handlers, so Apply starts
// disabled and is enabled only by the operator's changes. Apply (and OK) checks the server
// address first and changes nothing while it is not a host name or IP address with an
// optional ":port". Then it passes every setting to the room window, the controller, the
// model and the seat interface and writes the settings file ("/DemoMode", "/RuleMethod",
// "/UseImportedNames", "/Tournament/IpName", "/Tournament/Key", "/Tournament/BldgRoom",
// "/Tournament/UseServer", "/UseSystemSpeakerBeep", "/InterfaceType", "/SeatType"), which
// stays readable by its owner only. Two settings act on the running match and the hardware
// with care:
// - the rules method is recorded in the current quiz only when the operator chose another
//   one than the dialog opened with, and never after question 20 (the quiz would be rescored
//   under other rules);
// - the seat interface is replaced only when the chosen type differs from the running one
//   (SwitchSeatInterface): the old interface stops and its thread ends before the new one
//   opens its device, so interfaces never pile up.
// Cancel stores nothing; what Apply or a page button already did stays done. The close box
// does nothing.
//
// "Check in with the Server" fetches the name list from the address as typed (refused with a
// message when it is no host), whether or not Apply was pressed, and stores no setting. In
// the tournament server's program (the model is the server side) the Server/Sneakernet page
// says, while "Use the Server: " is ticked, that this console is the server's own: its quizzes
// are recorded in this server's database and sent nowhere. The dialog opens, and stays when the
// notice makes it taller, inside the display's client area (DisplayArea).
//
// Main thread only. Reads gConfig, gModel, gController, gSeatInterface and gMainView, each
// used only when set.

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxFont;
class wxNotebook;
class wxPanel;
class wxSizeEvent;
class wxStaticText;
class wxTextCtrl;

class SetupDialog : public wxDialog {
  public:
    static constexpr int kNotebookId = 6740;
    static constexpr int kGeneralPageId = 6741;
    static constexpr int kRulesPageId = 6742;
    static constexpr int kHardwarePageId = 6743;
    static constexpr int kUpdatesPageId = 6744;
    static constexpr int kServerPageId = 6746;
    static constexpr int kDatabasePageId = 6771;
    static constexpr int kRuleOptionsId = 6755;
    static constexpr int kServerCheckInId = 6756;
    static constexpr int kCheckForUpdatesId = 6757;
    static constexpr int kChangeResolutionId = 6759;
    // "Demo Mode: " and "Test Seats: " share this id.
    static constexpr int kDemoModeId = 6761;
    static constexpr int kOrganizationId = 6762;
    static constexpr int kRulesMethodId = 6763;
    static constexpr int kServerAddressId = 6765;
    static constexpr int kTournamentKeyId = 6766;
    static constexpr int kDropAddSeatsId = 6767;
    static constexpr int kUseServerId = 6768;
    static constexpr int kBldgRoomId = 6769;
    static constexpr int kSpeakerId = 6770;
    static constexpr int kDiagnoseId = 6782;
    static constexpr int kInterfaceOptionsId = 6783;
    static constexpr int kInterfaceTypeId = 6784;
    static constexpr int kSeatTypeId = 6785;
    static constexpr int kExportWizardId = 7023;
    static constexpr int kImportedNamesId = 7406;

    // Builds the dialog and shows first the page whose caption equals pageName exactly (the
    // General page when none does). The room window passes "", itself, -1, "RallyHall
    // Properties", the default position, 450 × 450 and wxDEFAULT_DIALOG_STYLE.
    SetupDialog(const wxString& pageName, wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(450, 450),
                long style = wxDEFAULT_DIALOG_STYLE);
    ~SetupDialog() override;

    // Stores the font for the room window's present size as "font/<name>/<width>/<height>" =
    // "<size>/<family>/<style>/<weight>/<underlined 0|1>/<face>/<encoding>" and saves the
    // settings file; FontSizeForScreen reads these lines.
    void SaveFont(const wxString& fontName, const wxFont& font);

    // The controls, for the room window's tests.
    wxNotebook* GetNotebook() const { return notebook_; }
    wxButton* GetApplyButton() const { return applyButton_; }
    wxCheckBox* GetDemoCheck() const { return demoCheck_; }
    wxComboBox* GetOrganizationCombo() const { return organizationCombo_; }
    wxComboBox* GetMethodCombo() const { return methodCombo_; }
    wxTextCtrl* GetServerAddressText() const { return serverAddressText_; }
    wxTextCtrl* GetTournamentKeyText() const { return tournamentKeyText_; }
    wxTextCtrl* GetBldgRoomText() const { return bldgRoomText_; }
    wxCheckBox* GetTestSeatsCheck() const { return testSeatsCheck_; }
    wxCheckBox* GetSpeakerCheck() const { return speakerCheck_; }
    wxComboBox* GetSeatTypeCombo() const { return seatTypeCombo_; }
    wxComboBox* GetInterfaceCombo() const { return interfaceCombo_; }
    wxCheckBox* GetUseServerCheck() const { return useServerCheck_; }
    wxCheckBox* GetImportedNamesCheck() const { return importedNamesCheck_; }
    wxStaticText* GetOwnConsoleNotice() const { return ownConsoleNotice_; }

  private:
    void CreateGeneralPage(wxPanel* page);
    void CreateRulesPage(wxPanel* page);
    void CreateServerPage(wxPanel* page);
    void CreateHardwarePage(wxPanel* page);
    void CreateDatabasePage(wxPanel* page);
    void CreateUpdatesPage(wxPanel* page);

    // A message box over the dialog with an OK button.
    void ShowMessage(const wxString& text, const wxString& caption);
    // Stores and passes on every setting; false, with nothing changed, when the server
    // address is refused.
    bool ApplySettings();
    // Records the chosen rules method in the current quiz when the operator changed it and
    // the match has not passed question 20; otherwise shows the method the dialog opened
    // with again. Returns the method to store as "/RuleMethod".
    std::string ApplyRulesMethod();
    void EnableApply();
    // Shows the notice that this console is the server's own while "Use the Server: " is
    // ticked in the server's program (the model is the server side); hides it otherwise.
    void ShowOwnConsoleNotice();

    void OnApply(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnDemoModeCheck(wxCommandEvent& event);
    void OnRuleMethodSelected(wxCommandEvent& event);
    void OnSpeakerCheck(wxCommandEvent& event);
    void OnSettingChanged(wxCommandEvent& event);
    void OnOrganizationSelected(wxCommandEvent& event);
    void OnInterfaceTypeSelected(wxCommandEvent& event);
    void OnChangeResolution(wxCommandEvent& event);
    void OnDropAddSeats(wxCommandEvent& event);
    void OnDiagnoseInterface(wxCommandEvent& event);
    void OnInterfaceOptions(wxCommandEvent& event);
    void OnServerCheckIn(wxCommandEvent& event);
    void OnRuleOptions(wxCommandEvent& event);
    void OnCheckForUpdates(wxCommandEvent& event);
    void OnExportWizard(wxCommandEvent& event);

    wxNotebook* notebook_ = nullptr;
    wxButton* applyButton_ = nullptr;
    wxCheckBox* demoCheck_ = nullptr;
    wxComboBox* organizationCombo_ = nullptr;
    wxComboBox* methodCombo_ = nullptr;
    wxTextCtrl* serverAddressText_ = nullptr;
    wxTextCtrl* tournamentKeyText_ = nullptr;
    wxTextCtrl* bldgRoomText_ = nullptr;
    wxCheckBox* testSeatsCheck_ = nullptr;
    wxCheckBox* speakerCheck_ = nullptr;
    wxComboBox* seatTypeCombo_ = nullptr;
    wxComboBox* interfaceCombo_ = nullptr;
    wxCheckBox* useServerCheck_ = nullptr;
    wxCheckBox* importedNamesCheck_ = nullptr;
    wxStaticText* ownConsoleNotice_ = nullptr;
    // The method shown when the dialog opened (or last applied); "" when none was shown.
    std::string appliedMethod_;

    wxDECLARE_EVENT_TABLE();
};
