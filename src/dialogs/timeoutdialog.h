#pragma once

// The quizmaster records that a team called a time-out. Picking a team's toggle ("1 -
// Eagles") asks the controller whether the team may still call one (CanCallTimeOut) and starts
// the room window's 60-second countdown, or says "No Timeouts (too many timeouts or after
// question 18)." and leaves no team picked; picking it again switches the countdown off. OK
// records one "TO" for the team picked (through the model and one rescoring) and ends with
// wxID_OK (5100); Cancel records nothing and ends with wxID_CANCEL (5101); both switch the
// countdown off. Meanwhile the quizmaster can open the substitution dialog and the score sheet,
// and Timer steps the room window's countdown to 15, 30, 45 or 60 seconds or off
// (QuestionClock::TimeOutDialogTimer).
//
// Keys: s Substitution, c Score Sheet, t Timer, n Cancel; 1, 2, 3 pick team 1, 2 or 3 as a
// click on its toggle does (through hidden twins 7300 + team).
//
// The room window's time-out button opens it with id -1, the title "RallyHall Timeout", the
// default position and size and the standard dialog style, on its stack, modally. Main thread
// only; reads gModel and gController, which must exist, and drives the clock through
// gRoomView when there is one.

#include <wx/dialog.h>

#include <vector>

class wxButton;
class wxToggleButton;

class TimeOutDialog : public wxDialog {
  public:
    static constexpr int kTeamToggleId = 7000;     // + team
    static constexpr int kTeamKeyToggleId = 7300;  // + team
    static constexpr int kSubstitutionId = 6703;
    static constexpr int kTimerId = 6708;
    static constexpr int kScoreSheetId = 6709;
    // The time-out's countdown, in tenths of a second.
    static constexpr int kTimeOutLength = 600;

    TimeOutDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_DIALOG_STYLE);
    ~TimeOutDialog() override;

    wxToggleButton* GetTeamToggle(int team) const { return teamToggle_[team]; }

  private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnTeamToggle(wxCommandEvent& event);
    void OnTeamToggleAlt(wxCommandEvent& event);
    void OnSubstitution(wxCommandEvent& event);
    void OnScoreSheet(wxCommandEvent& event);
    void OnTimer(wxCommandEvent& event);
    // Sets the room window's countdown and delay.
    static void SetClock(int countdown, int delay);

    wxButton* okButton_ = nullptr;
    std::vector<wxToggleButton*> teamToggle_;
    std::vector<wxToggleButton*> teamKeyToggle_;

    wxDECLARE_EVENT_TABLE();
};
