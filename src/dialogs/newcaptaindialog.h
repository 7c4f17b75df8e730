#pragma once

// Asks the quizmaster for a team's new captain (and, optionally, a new co-captain) when
// neither the captain nor the co-captain can speak for the team any more. The controller opens
// it through the quiz-room window (GenericController::SelectNewCaptain).
//
// One row per seat with the quizzer's name, a captain and a co-captain check box; quizzers who
// are out or have no name cannot be chosen. OK (and the window's close box) stores the choice
// through the controller, which records it ("SC", and "SS" for a co-captain), and ends with
// wxID_OK; without a captain it says "A new captain must be selected." and stays open. The
// "Challenge/Appeal/Foul" button hides the dialog, opens the challenge dialog through the
// opener installed with SetChallengeOpener, and ends with wxID_CANCEL without storing.
//
// Main thread only. Reads gModel and gController, which must exist.

#include <wx/dialog.h>

#include <vector>

class wxCheckBox;
class wxStaticText;

class NewCaptainDialog : public wxDialog {
  public:
    // Ids of the seats' check boxes: captain kCaptainId + seat, co-captain kCoCaptainId + seat.
    static constexpr int kCaptainId = 6850;
    static constexpr int kCoCaptainId = 6870;
    static constexpr int kChallengeAppealFoulId = 6707;

    NewCaptainDialog(int team, wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_DIALOG_STYLE);
    ~NewCaptainDialog() override;

    // Opens the challenge, appeal and foul dialog for team 0 with the given parent, modally.
    // Installed by the window layer that owns that dialog; without one the button only ends
    // this dialog.
    using ChallengeOpener = void (*)(wxWindow* parent);
    static void SetChallengeOpener(ChallengeOpener opener);

    wxCheckBox* GetCaptainBox(int seat) const { return captainCheck_[seat]; }
    wxCheckBox* GetCoCaptainBox(int seat) const { return coCaptainCheck_[seat]; }

  private:
    void ApplyCaptain(wxCommandEvent& event);
    void OnChallengeAppealFoul(wxCommandEvent& event);
    void OnCaptainCheck(wxCommandEvent& event);
    // Stores the ticked captain and co-captain; false, after telling the quizmaster, when no
    // captain is ticked.
    bool StoreChoice();

    int team_;
    std::vector<wxStaticText*> nameText_;
    std::vector<wxCheckBox*> captainCheck_;
    std::vector<wxCheckBox*> coCaptainCheck_;

    wxDECLARE_EVENT_TABLE();
};
