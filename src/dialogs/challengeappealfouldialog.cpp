/*
 * Builds one of six layouts from the mode and turns its buttons into score entries. In the choose,
 * challenge and appeal modes a toggle leads through OpenNext to a further dialog that takes team_
 * along; in the foul and ruling modes a button hands team_, with the quizzer or the
 * incorrect-information teams where needed, to ChallengeChain. The toggle arrays hold null for
 * controls that the mode does not build, so the loops over the full arrays test each entry first.
 * RunChain wraps the whole chain.
 */
#include "dialogs/challengeappealfouldialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller/genericcontroller.h"
#include "dialogs/playdialog.h"
#include "model/genericmodel.h"
#include "model/roomview.h"
#include "utils/buttonaccelerators.h"
#include "utils/statetoggle.h"
#include "utils/wxtext.h"
#include "views/genericview.h"
#include "views/questionclock.h"

// The Incorrect Information toggles have no entry here: their state is read when Accepted or
// Overruled is pressed.
wxBEGIN_EVENT_TABLE(ChallengeAppealFoulDialog, wxDialog)
    EVT_BUTTON(wxID_OK, ChallengeAppealFoulDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, ChallengeAppealFoulDialog::OnCancel)
    EVT_BUTTON(ChallengeAppealFoulDialog::kAcceptedId, ChallengeAppealFoulDialog::OnAccepted)
    EVT_BUTTON(ChallengeAppealFoulDialog::kOverruledId, ChallengeAppealFoulDialog::OnOverruled)
    EVT_BUTTON(ChallengeAppealFoulDialog::kPlayId, ChallengeAppealFoulDialog::OnPlay)
    EVT_BUTTON(ChallengeAppealFoulDialog::kTimerId, ChallengeAppealFoulDialog::OnTimer)
    EVT_BUTTON(ChallengeAppealFoulDialog::kResetTimerId, ChallengeAppealFoulDialog::OnResetTimer)
    EVT_TOGGLEBUTTON(ChallengeAppealFoulDialog::kChallengeId,
                     ChallengeAppealFoulDialog::OnChallenge)
    EVT_TOGGLEBUTTON(ChallengeAppealFoulDialog::kAppealId, ChallengeAppealFoulDialog::OnAppeal)
    EVT_TOGGLEBUTTON(ChallengeAppealFoulDialog::kFoulId, ChallengeAppealFoulDialog::OnFoul)
    EVT_COMMAND_RANGE(ChallengeAppealFoulDialog::kTeamToggleId,
                      ChallengeAppealFoulDialog::kTeamToggleId + 9, wxEVT_TOGGLEBUTTON,
                      ChallengeAppealFoulDialog::OnTeamToggle)
    EVT_COMMAND_RANGE(ChallengeAppealFoulDialog::kQuizzerToggleId,
                      ChallengeAppealFoulDialog::kQuizzerToggleId + 9, wxEVT_TOGGLEBUTTON,
                      ChallengeAppealFoulDialog::OnQuizzerToggle)
wxEND_EVENT_TABLE()

namespace {

using Chain = ChallengeChain;

// Keeps the count within teamToggle_ and incorrectInfoToggle_, which have kMaxTeams entries; with
// a larger count the first five teams are shown.
int TeamCount() {
    return std::clamp(gModel->GetTeamCount(), 0, ChallengeAppealFoulDialog::kMaxTeams);
}

// At most five seats, because the foul row adds Coach and Team after them: 5 + 2 fills the seven
// entries of quizzerToggle_ exactly.
int SeatCount() { return std::clamp(gModel->GetSeatsPerTeam(), 0, Chain::kCoachSeat); }

}  // namespace

// A foul starts at team 0 whatever team is passed, in step with the team toggle pressed and the
// quizzers shown below. The other modes keep the caller's team.
ChallengeAppealFoulDialog::ChallengeAppealFoulDialog(int mode, int team, wxWindow* parent,
                                                     wxWindowID id, const wxString& title,
                                                     const wxPoint& pos, const wxSize& size,
                                                     long style)
    : wxDialog(parent, id, title, pos, size, style),
      mode_(mode),
      team_(mode == Chain::kFoul ? 0 : team) {
    const int teams = TeamCount();
    const int seats = SeatCount();
    auto* column = new wxBoxSizer(wxVERTICAL);

    if (mode_ == Chain::kChoose) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, wxEmptyString);
        challengeToggle_ = new StateToggle(box->GetStaticBox(), kChallengeId, "&Challenge");
        appealToggle_ = new StateToggle(box->GetStaticBox(), kAppealId, "&Appeal");
        foulToggle_ = new StateToggle(box->GetStaticBox(), kFoulId, "&Foul");
        for (wxToggleButton* toggle : {challengeToggle_, appealToggle_, foulToggle_}) {
            box->Add(toggle, 1, wxEXPAND | wxALL, 5);
        }
        column->Add(box, 1, wxEXPAND | wxALL, 5);
        (new wxButton(this, wxID_CANCEL, "&Cancel"))->Hide();
    }

    if (mode_ == Chain::kChallenge || mode_ == Chain::kAppeal || mode_ == Chain::kFoul) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Select the team:");
        auto* grid = new wxFlexGridSizer(1, teams + 1, 0, 0);
        for (int t = 0; t < teams; ++t) {
            teamToggle_[t] = new StateToggle(box->GetStaticBox(), kTeamToggleId + t,
                                             ToWxLabel(gModel->GetTeamName(t)));
            grid->Add(teamToggle_[t], 1, wxEXPAND | wxALL, 5);
        }
        box->Add(grid, 1, wxEXPAND);
        column->Add(box, 0, wxEXPAND | wxALL, 5);
        if (mode_ == Chain::kFoul && teams > 0) teamToggle_[0]->SetValue(true);
    }

    if (mode_ == Chain::kFoul) {
        // Every toggle of the row gets the width of the longest name of the match.
        std::string longest;
        for (int t = 0; t < teams; ++t) {
            for (int s = 0; s < seats; ++s) {
                std::string name = gModel->GetQuizzerName(t, s);
                if (name.size() > longest.size()) longest = name;
            }
        }
        // A longest name of up to five bytes leaves the label empty; one of eight becomes the
        // label of every toggle for measuring.
        const wxString widest = longest.size() > 5 ? ToWxLabel(longest) : wxString();
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, "Quizzer:");
        // Quizzers come first, then Coach at index seats and Team at seats + 1. With four seats
        // that is 0 to 3, 4 and 5.
        const int toggles = seats + 2;
        for (int i = 0; i < toggles; ++i) {
            quizzerToggle_[i] = new StateToggle(box->GetStaticBox(), kQuizzerToggleId + i, widest);
            box->Add(quizzerToggle_[i], 1, wxEXPAND | wxALL, 5);
        }
        // The width has to be fixed while the toggles still carry the longest name, since
        // ShowQuizzersOf replaces the labels.
        for (int i = 0; i < toggles; ++i) {
            quizzerToggle_[i]->SetMinSize(quizzerToggle_[i]->GetBestSize());
        }
        ShowQuizzersOf(0);
        quizzerToggle_[seats + 1]->SetLabel("Team");
        column->Add(box, 0, wxEXPAND | wxALL, 5);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxButton(this, wxID_OK, "&Apply"), 1, wxALL, 5);
        row->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 1, wxALL, 5);
        column->Add(row, 0, wxEXPAND | wxALL, 5);
    }

    if (mode_ == Chain::kAppealRuling) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, ToWxLabel(gModel->GetTeamName(team_)));
        box->Add(
            new wxStaticText(box->GetStaticBox(), wxID_ANY, ToWxLabel(Chain::SpeakerName(team_))),
            0, wxALL, 5);
        column->Add(box, 0, wxEXPAND | wxALL, 5);
    }
    // Each team gets a box, since incorrect information can be marked against several teams at
    // once, whoever made the challenge; the challenger itself is team_.
    if (mode_ == Chain::kChallengeRuling) {
        for (int t = 0; t < teams; ++t) {
            auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this,
                                             ToWxLabel(gModel->GetTeamName(t)) + " (Challenger)");
            box->Add(
                new wxStaticText(box->GetStaticBox(), wxID_ANY, ToWxLabel(Chain::SpeakerName(t))),
                1, wxALL, 5);
            incorrectInfoToggle_[t] =
                new StateToggle(box->GetStaticBox(), kIncorrectInfoId + t, "Incorrect Information");
            box->Add(incorrectInfoToggle_[t], 0, wxALL, 5);
            column->Add(box, 0, wxEXPAND | wxALL, 5);
        }
    }
    if (mode_ == Chain::kAppealRuling || mode_ == Chain::kChallengeRuling) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const struct {
            int id;
            const char* label;
        } buttons[] = {{kAcceptedId, "&Accepted"}, {kOverruledId, "&Overruled"},
                       {wxID_CANCEL, "&Cancel"},   {kPlayId, "&Play"},
                       {kTimerId, "&Timer"},       {kResetTimerId, "&Reset Timer"}};
        for (const auto& button : buttons) {
            row->Add(new wxButton(this, button.id, button.label), 1, wxALL, 5);
        }
        column->Add(row, 0, wxEXPAND | wxALL, 5);
    }

    // The choose mode has no visible Cancel; N goes to the hidden wxID_CANCEL button created
    // above.
    if (mode_ == Chain::kChoose) {
        InstallButtonAccelerators(
            this, {{'C', kChallengeId}, {'A', kAppealId}, {'F', kFoulId}, {'N', wxID_CANCEL}});
    }

    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    Centre(wxBOTH);
}

// Clearing first keeps a foul-out left from an earlier entry from being followed up here. The
// answer tells only how the first dialog closed: choose, then Foul, then Cancel still gives
// wxID_OK, because OpenNext had already ended the first dialog with it.
int ChallengeAppealFoulDialog::RunChain(int mode, const wxString& title) {
    if (gController == nullptr || gModel == nullptr) return wxID_CANCEL;
    gController->ClearPendingFoulOut();
    int answer = wxID_CANCEL;
    {
        // Lives in its own block so that the window is destroyed before FollowUpFoul runs.
        ChallengeAppealFoulDialog dialog(mode, 0, gMainView, wxID_ANY, title);
        answer = dialog.ShowModal();
    }
    gController->FollowUpFoul();
    return answer;
}

// EndModal is valid only while ShowModal is running, so a dialog shown any other way is hidden and
// keeps the code for GetReturnCode.
void ChallengeAppealFoulDialog::Finish(int code) {
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

// Finish only asks the modal loop to end; ShowModal cannot return until this handler does, so
// team_ is still valid here. Picking Appeal and then a team nests three ShowModal calls, which
// unwind in reverse order.
void ChallengeAppealFoulDialog::OpenNext(int nextMode) {
    Finish(wxID_OK);
    ChallengeAppealFoulDialog next(nextMode, team_, gMainView, wxID_ANY,
                                   ToWx(Chain::TitleOf(nextMode)));
    next.ShowModal();
}

// Needs the toggles of the foul mode. Seats without a name are hidden, and Layout closes up the
// row. SetLabelText shows an ampersand in a name as it is instead of making it a mnemonic.
void ChallengeAppealFoulDialog::ShowQuizzersOf(int team) {
    const int seats = SeatCount();
    for (int s = 0; s < seats; ++s) {
        const std::string name = gModel->GetQuizzerName(team, s);
        quizzerToggle_[s]->SetLabelText(ToWx(name));
        quizzerToggle_[s]->SetValue(false);
        quizzerToggle_[s]->Show(!name.empty());
    }
    quizzerToggle_[seats]->SetLabel("Coach");
    quizzerToggle_[seats]->SetValue(false);
    Layout();
}

std::vector<int> ChallengeAppealFoulDialog::IncorrectInformationTeams() const {
    std::vector<int> teams;
    for (int t = 0; t < kMaxTeams; ++t) {
        if (incorrectInfoToggle_[t] != nullptr && incorrectInfoToggle_[t]->GetValue()) {
            teams.push_back(t);
        }
    }
    return teams;
}

void ChallengeAppealFoulDialog::ChooseMode(int pressedId, int nextMode) {
    for (wxToggleButton* toggle : {challengeToggle_, appealToggle_, foulToggle_}) {
        if (toggle != nullptr && toggle->GetId() != pressedId) toggle->SetValue(false);
    }
    OpenNext(nextMode);
}

void ChallengeAppealFoulDialog::OnChallenge(wxCommandEvent& event) {
    ChooseMode(event.GetId(), Chain::kChallenge);
}

void ChallengeAppealFoulDialog::OnAppeal(wxCommandEvent& event) {
    ChooseMode(event.GetId(), Chain::kAppeal);
}

void ChallengeAppealFoulDialog::OnFoul(wxCommandEvent& event) {
    ChooseMode(event.GetId(), Chain::kFoul);
}

// Makes the team toggles act as one choice. With team 0 down in the foul mode, pressing team 2
// raises 0, sets team_ to 2 and shows its quizzers. Pressing the team that is already down raises
// it and leaves team_ alone, and the toggle is put down again below.
void ChallengeAppealFoulDialog::OnTeamToggle(wxCommandEvent& event) {
    const int pressed = event.GetId() - kTeamToggleId;
    for (int t = 0; t < kMaxTeams; ++t) {
        wxToggleButton* toggle = teamToggle_[t];
        if (toggle == nullptr || !toggle->GetValue()) continue;
        if (t != pressed) {
            toggle->SetValue(false);
        } else {
            team_ = t;
        }
    }
    // The event table's range spans ten ids but the array has five entries, some perhaps null, so
    // the index is checked before use.
    if (pressed < 0 || pressed >= kMaxTeams || teamToggle_[pressed] == nullptr) return;
    // A foul is always charged to a team: the chosen one stays down.
    if (mode_ == Chain::kFoul) teamToggle_[pressed]->SetValue(true);
    // Gives 5 for challenge and 4 for appeal; foul gets -1 and stays open for the quizzer choice.
    const int ruling = Chain::RulingAfter(mode_);
    if (ruling >= 0) {
        OpenNext(ruling);
        return;
    }
    if (mode_ == Chain::kFoul) ShowQuizzersOf(pressed);
}

// Keeps at most one quizzer toggle down. quizzerIndex_ changes only when a toggle goes down, and
// counts as in the constructor: quizzers, then Coach, then Team.
void ChallengeAppealFoulDialog::OnQuizzerToggle(wxCommandEvent& event) {
    const int pressed = event.GetId() - kQuizzerToggleId;
    for (int i = 0; i < kQuizzerToggles; ++i) {
        wxToggleButton* toggle = quizzerToggle_[i];
        if (toggle == nullptr) continue;
        if (i != pressed && toggle->GetValue()) toggle->SetValue(false);
        if (i == pressed && toggle->GetValue()) quizzerIndex_ = i;
    }
}

void ChallengeAppealFoulDialog::OnOK(wxCommandEvent&) {
    if (mode_ == Chain::kAppeal) Chain::RecordAppeal(team_);
    // RecordFoul may note a foul-out; RunChain follows it up after the dialogs have closed, so
    // nothing is asked here.
    if (mode_ == Chain::kFoul) Chain::RecordFoul(team_, quizzerIndex_);
    Finish(wxID_OK);
}

void ChallengeAppealFoulDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }

void ChallengeAppealFoulDialog::OnAccepted(wxCommandEvent&) {
    if (mode_ == Chain::kAppealRuling) Chain::AppealAccepted(team_);
    if (mode_ == Chain::kChallengeRuling) {
        Chain::ChallengeAccepted(team_, IncorrectInformationTeams());
    }
    Finish(wxID_OK);
}

void ChallengeAppealFoulDialog::OnOverruled(wxCommandEvent&) {
    if (mode_ == Chain::kAppealRuling) Chain::AppealOverruled(team_);
    if (mode_ == Chain::kChallengeRuling) {
        Chain::ChallengeOverruled(team_, IncorrectInformationTeams());
    }
    Finish(wxID_OK);
}

// Opens on top of the ruling, which stays undecided until one of its own buttons is pressed.
void ChallengeAppealFoulDialog::OnPlay(wxCommandEvent&) {
    PlayDialog dialog(this, wxID_ANY, "RallyHall Play Question Answer", wxDefaultPosition,
                      wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.ShowModal();
}

void ChallengeAppealFoulDialog::OnTimer(wxCommandEvent&) {
    // The pointer is loaded once, so the null test and the calls below use the same value.
    RoomView* room = gRoomView.load();
    if (room == nullptr) return;
    room->SetTimer(QuestionClock::TimeOutDialogTimer(room->GetTimerCountdown()), 0);
}

void ChallengeAppealFoulDialog::OnResetTimer(wxCommandEvent& event) {
    if (RoomView* room = gRoomView.load()) room->ResetTimer(event);
}
