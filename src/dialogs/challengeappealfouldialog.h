#pragma once

// The dialog through which the quizmaster records a challenge of the previous question's
// ruling, an appeal or a foul. One class serves six modes (ChallengeChain::Mode); a mode that
// only asks a question (choose, challenge, appeal) closes itself with wxID_OK and, still in its
// handler, opens the next mode as a new modal dialog with the quiz-room window as parent, so
// the opener's ShowModal returns when the whole chain is done. Foul (Apply), appeal ruling and
// challenge ruling (Accepted, Overruled) record through ChallengeChain and close with wxID_OK;
// Cancel closes with wxID_CANCEL and records nothing.
//
// Keys (plain, either case) in the choose mode only: c Challenge, a Appeal, f Foul, n Cancel.
// The rulings' Timer and Reset Timer act on the quiz-room window's clock (gRoomView).
//
// After the chain the opener looks for a pending foul-out (GenericController::FollowUpFoul).
// Made on the opener's stack; main thread; gModel and gController must exist.

#include <wx/dialog.h>

#include "dialogs/challengechain.h"

class wxToggleButton;

class ChallengeAppealFoulDialog : public wxDialog {
  public:
    static constexpr int kChallengeId = 7097;
    static constexpr int kAppealId = 7098;
    static constexpr int kFoulId = 7099;
    static constexpr int kTeamToggleId = 7100;     // + team
    static constexpr int kQuizzerToggleId = 7010;  // + seat; Coach and Team follow
    static constexpr int kAcceptedId = 7200;
    static constexpr int kOverruledId = 7201;
    static constexpr int kIncorrectInfoId = 7210;  // + team
    static constexpr int kPlayId = 6715;
    static constexpr int kTimerId = 6704;
    static constexpr int kResetTimerId = 6708;
    static constexpr int kMaxTeams = 5;
    static constexpr int kQuizzerToggles = 7;

    ChallengeAppealFoulDialog(int mode, int team, wxWindow* parent, wxWindowID id,
                              const wxString& title, const wxPoint& pos = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize,
                              long style = wxDEFAULT_DIALOG_STYLE);

    // The whole entry from the room window's button, the jump dialog's Foul and the new
    // captain dialog: the chain from `mode` for team 0 titled `title` with the quiz-room
    // window as parent, then the foul-out follow-up. Returns the first dialog's answer.
    static int RunChain(int mode, const wxString& title);

    int GetMode() const { return mode_; }
    int GetTeam() const { return team_; }
    int GetQuizzerIndex() const { return quizzerIndex_; }
    wxToggleButton* GetTeamToggle(int team) const { return teamToggle_[team]; }
    wxToggleButton* GetQuizzerToggle(int index) const { return quizzerToggle_[index]; }
    wxToggleButton* GetIncorrectInfoToggle(int team) const { return incorrectInfoToggle_[team]; }

  private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnAccepted(wxCommandEvent& event);
    void OnOverruled(wxCommandEvent& event);
    void OnPlay(wxCommandEvent& event);
    void OnTimer(wxCommandEvent& event);
    void OnResetTimer(wxCommandEvent& event);
    void OnChallenge(wxCommandEvent& event);
    void OnAppeal(wxCommandEvent& event);
    void OnFoul(wxCommandEvent& event);
    void OnTeamToggle(wxCommandEvent& event);
    void OnQuizzerToggle(wxCommandEvent& event);

    // Mode 0: the pressed toggle goes on to its mode.
    void ChooseMode(int pressedId, int nextMode);
    // Closes this dialog and opens the next one of the chain.
    void OpenNext(int nextMode);
    // Ends the modal loop with the code (or, when the dialog was not run modally, keeps it as
    // the return code and hides the dialog).
    void Finish(int code);
    // The teams whose "Incorrect Information" is down.
    std::vector<int> IncorrectInformationTeams() const;
    // Mode 3: the quizzer row shows the team's quizzers.
    void ShowQuizzersOf(int team);

    int mode_;
    int team_;
    int quizzerIndex_ = 0;
    wxToggleButton* challengeToggle_ = nullptr;
    wxToggleButton* appealToggle_ = nullptr;
    wxToggleButton* foulToggle_ = nullptr;
    wxToggleButton* teamToggle_[kMaxTeams] = {};
    wxToggleButton* incorrectInfoToggle_[kMaxTeams] = {};
    wxToggleButton* quizzerToggle_[kQuizzerToggles] = {};

    wxDECLARE_EVENT_TABLE();
};
