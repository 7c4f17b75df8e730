#pragma once

// The statistic properties dialog: a statistic's ranking settings (support/statsettings.h),
// opened by the tournament window for the statistic selected in its tree, titled "Stats
// Properties".
//
// Pages, in order: "Team" (olympic points of 3- and 2-team quizzes, the modified olympic
// percentage, "Reset to defaults", the winner criterion and the sort method), "Individual"
// ("Inherit Average" from another registered statistic, "Top 16") and "IndividualByRound"
// (the by-round sort). The controls show StatSettings::Read; "Reset to defaults" puts the
// olympic values, the percentage and the winner criterion back to their defaults on screen.
// OK stores everything through StatSettings::Write and ends with wxID_OK; Cancel (also after
// a reset) stores nothing. "Top 16" shows "/Stat/<name>/top16" and is not stored: nothing
// reads it.
//
// Main thread only. gTournamentModel must exist; the statistics registry is read once, when
// the dialog is built.

#include <wx/arrstr.h>
#include <wx/propdlg.h>

#include <string>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
struct StatSettings;

class StatProperties : public wxPropertySheetDialog {
  public:
    static constexpr int kResetDefaultsId = 8068;

    StatProperties(const std::string& statistic, wxWindow* parent, wxWindowID id,
                   const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~StatProperties() override;

    // The controls, for the opener's tests. Spin index: 0..2 the 3-team places, 3..4 the
    // 2-team places, 5 the percentage.
    wxSpinCtrl* GetSpin(int index) const { return spins_[index]; }
    wxChoice* GetWinnerChoice() const { return winner_; }
    wxChoice* GetSortMethodChoice() const { return sortMethod_; }
    wxChoice* GetFromStatChoice() const { return fromStat_; }
    wxChoice* GetSortByChoice() const { return sortBy_; }
    wxCheckBox* GetInheritBox() const { return inherit_; }
    wxCheckBox* GetTop16Box() const { return top16_; }

  private:
    void CreateTeamPage(const StatSettings& settings);
    void CreateIndividualPage(const StatSettings& settings);
    void CreateIndividualByRoundPage(const StatSettings& settings);
    void OnResetDefaults(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    std::string statistic_;
    wxCheckBox* inherit_ = nullptr;
    wxArrayString otherStats_;
    wxArrayString winnerItems_;
    wxChoice* winner_ = nullptr;
    wxArrayString sortMethodItems_;
    wxChoice* sortMethod_ = nullptr;
    wxChoice* fromStat_ = nullptr;
    wxSpinCtrl* spins_[6] = {};
    wxCheckBox* top16_ = nullptr;
    wxArrayString sortByItems_;
    wxChoice* sortBy_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
