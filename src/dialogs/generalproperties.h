#pragma once

// The tournament office's settings dialog ("General Properties"), opened by the tournament
// window's Properties and About commands.
//
// Four pages: "General" (welcome line, version, SMTP host), "Selkin" (the online results
// service's import switch, its address and a test of it), "Auto Exporting" (switch,
// statistics, quiz data and score sheets, folder, period) and "Web Site" (switch, web root,
// statistics, period, "Generate Now", "Create Blank Web directory"). The controls show
// GeneralSettings::Read; each page's switch enables its controls (the export's two data boxes
// and the web statistics list stay enabled). OK stores every page through
// GeneralSettings::Store and ends with wxID_OK; "Generate Now" does the same and then asks
// for a web-site build; Cancel stores nothing. An SMTP host or Selkin address that is no host
// (GeneralSettings::AddressProblem) is refused with a message box, its page shown and
// nothing stored; the dialog stays open. The Selkin test refuses such an address the same way.
// Neither "Browse" button changes anything; "Create Blank Web directory" is greyed out (what it
// would create is not settled) and its tooltip says where the web folder comes from.
//
// "Test Selkin Server" fetches the service's name list from the typed address into a
// temporary folder (dialogs/selkinservercheck.h) and says whether that worked; it stores
// nothing and leaves the match model's server host and the data folder's name list alone.
//
// Main thread only. gTournamentModel must exist; gTournamentController is used when it does.

#include <wx/propdlg.h>

#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxListBox;
class wxSpinCtrl;
class wxTextCtrl;

class GeneralProperties : public wxPropertySheetDialog {
  public:
    static constexpr int kAutoExportId = 8046;
    static constexpr int kBrowseExportDirId = 8047;
    static constexpr int kWebSiteId = 8049;
    static constexpr int kBrowseWebRootId = 8050;
    static constexpr int kExportStatsId = 8051;
    static constexpr int kGenerateNowId = 8069;
    static constexpr int kWebStatsId = 8072;
    static constexpr int kCreateBlankWebDirId = 8073;
    static constexpr int kSelkinImportId = 8074;
    static constexpr int kTestSelkinServerId = 8075;

    GeneralProperties(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_DIALOG_STYLE);
    ~GeneralProperties() override;

    void CreateGeneralPage();
    void CreateSelkinPage();
    void CreateAutoExportPage();
    void CreateWebSitePage();

    // The controls, for the opener's tests.
    wxTextCtrl* GetSmtpHostText() const { return smtpHost_; }
    wxCheckBox* GetSelkinImportBox() const { return selkinImport_; }
    wxTextCtrl* GetSelkinAddressText() const { return selkinAddress_; }
    wxButton* GetTestSelkinButton() const { return testSelkin_; }
    wxCheckBox* GetAutoExportBox() const { return autoExport_; }
    wxListBox* GetExportStatsList() const { return exportStats_; }
    wxCheckBox* GetExportQuizDataBox() const { return exportQuizData_; }
    wxCheckBox* GetExportScoreSheetsBox() const { return exportScoreSheets_; }
    wxTextCtrl* GetExportDirText() const { return exportDir_; }
    wxButton* GetExportBrowseButton() const { return exportBrowse_; }
    wxSpinCtrl* GetExportPeriodSpin() const { return exportPeriod_; }
    wxCheckBox* GetWebSiteBox() const { return webSite_; }
    wxTextCtrl* GetWebRootText() const { return webRoot_; }
    wxButton* GetWebBrowseButton() const { return webBrowse_; }
    wxSpinCtrl* GetWebPeriodSpin() const { return webPeriod_; }
    wxListBox* GetWebStatsList() const { return webStats_; }

  private:
    void OnOK(wxCommandEvent& event);
    void OnAutoExportCheck(wxCommandEvent& event);
    void OnSelkinImportCheck(wxCommandEvent& event);
    void OnBrowseExportDir(wxCommandEvent& event);
    void OnWebSiteCheck(wxCommandEvent& event);
    void OnBrowseWebRoot(wxCommandEvent& event);
    void OnGenerateNow(wxCommandEvent& event);
    void OnTestSelkinServer(wxCommandEvent& event);
    // Stores every page's settings; false, with nothing stored, when the mail host or the
    // service's address is not a host (the operator is told and the field shown).
    bool StoreSettings();
    static constexpr int kGeneralPage = 0;
    static constexpr int kSelkinPage = 1;

    wxTextCtrl* smtpHost_ = nullptr;
    wxCheckBox* selkinImport_ = nullptr;
    wxTextCtrl* selkinAddress_ = nullptr;
    wxButton* testSelkin_ = nullptr;
    wxCheckBox* autoExport_ = nullptr;
    wxListBox* exportStats_ = nullptr;
    wxCheckBox* exportQuizData_ = nullptr;
    wxCheckBox* exportScoreSheets_ = nullptr;
    wxTextCtrl* exportDir_ = nullptr;
    wxButton* exportBrowse_ = nullptr;
    wxSpinCtrl* exportPeriod_ = nullptr;
    std::vector<std::string> exportStatNames_;
    wxCheckBox* webSite_ = nullptr;
    wxTextCtrl* webRoot_ = nullptr;
    wxButton* webBrowse_ = nullptr;
    wxSpinCtrl* webPeriod_ = nullptr;
    wxListBox* webStats_ = nullptr;
    std::vector<std::string> webStatNames_;

    wxDECLARE_EVENT_TABLE();
};
