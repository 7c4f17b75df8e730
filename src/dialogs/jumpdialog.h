#pragma once

// The jump ruling dialog: for every team with a candidate quizzer, the quizzer's name in the
// team's colour and a pair of exclusive toggles "&Correct" / "&Error"; below, OK, Cancel (toss-up
// mode only), the question clock's Timer and Timer Reset, Foul and Play. Hidden buttons "Good
// -1", "Bad -1" and "&Hold" are reached from the keyboard (c, e, h).
//
// Two modes: toss-up (the quizzers who jumped) and bonus (the quizzers who may answer the
// bonus). Who is ruled on, and the rulings, are JumpRulingRows'; the dialog records nothing:
// the room window reads the rulings back with GetNextResult and hands them to the controller.
// OK closes (wxID_OK) only when every row is ruled; Cancel ends with wxID_CANCEL. In bonus mode
// there is no way to cancel (no visible Cancel, no n key, no Escape).
//
// The clock buttons act through the quiz-room window (gRoomView) while the dialog is open.
// Keys (plain, either case): t Timer, r Timer Reset, c Good, e Bad, n Cancel (toss-up only),
// h Hold, f Foul, p Play, Enter OK.
//
// Made on the opener's stack, shown modally, destroyed after. Main thread; reads gModel and
// gController, which must exist.

#include <wx/dialog.h>

#include <vector>

#include "dialogs/jumprulingrows.h"

class wxButton;
class wxRadioBox;
class wxStaticText;
class wxToggleButton;

class JumpDialog : public wxDialog {
  public:
    static constexpr int kTimerId = 6704;
    static constexpr int kResetTimerId = 6708;
    static constexpr int kHoldId = 6710;
    static constexpr int kPlayId = 6715;
    static constexpr int kGoodId = 6820;
    static constexpr int kBadId = 6821;
    static constexpr int kFoulId = 7099;

    // `size` is the reference for the name labels (7/8 of its width shared by the rows, 1/12
    // of its height). Names are shown as they are ("&" is no mnemonic mark), in the team's
    // colour made readable on the black (utils/readablecolour.h), in both layouts.
    JumpDialog(bool bonusMode, wxWindow* parent, wxWindowID id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);

    // The rulings one by one: set iterator to 0 and call until false. Each true answer gives a
    // team, a seat and whether that row's Correct is down, in team and seat order.
    bool GetNextResult(int& iterator, int& team, int& seat, bool& correct);

    const JumpRulingRows& GetRows() const { return rows_; }
    wxToggleButton* GetCorrectToggle(int team) const { return correctToggle_[team]; }
    wxToggleButton* GetErrorToggle(int team) const { return errorToggle_[team]; }
    wxStaticText* GetNameLabel(int team) const { return nameLabel_[team]; }
    wxRadioBox* GetNameChoice(int team) const { return nameChoice_[team]; }

    // The Good/Bad row cursor that all jump dialogs of the process share.
    static int GetRowCursor();
    static void SetRowCursor(int cursor);

  private:
    static constexpr int kTeams = 5;

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnTimer(wxCommandEvent& event);
    void OnResetTimer(wxCommandEvent& event);
    void OnHold(wxCommandEvent& event);
    void OnFoul(wxCommandEvent& event);
    void OnPlay(wxCommandEvent& event);
    void OnGoodBad(wxCommandEvent& event);
    void OnCorrectError(wxCommandEvent& event);
    // The toggles show the rows' state.
    void ShowRulings();
    // The tie layout's choices into the rows.
    void ReadChoices();

    JumpRulingRows rows_;
    wxStaticText* nameLabel_[kTeams] = {};
    wxRadioBox* nameChoice_[kTeams] = {};
    wxToggleButton* correctToggle_[kTeams] = {};
    wxToggleButton* errorToggle_[kTeams] = {};
    wxButton* okButton_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
