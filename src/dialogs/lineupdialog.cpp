/*
 * Builds the line-up form, fills it from the running match and hands its contents to
 * LineupForm::Apply when OK is pressed. The quiz the form stands for is held in the dialog's own
 * fields, which the create, load and next buttons change; a stored quiz is then replayed into the
 * form row by row. The replay goes through the same public setters that place scheduled teams.
 * Those setters find a team's column in teamSeatSet, so SetTeamName has to run for a team before
 * its quizzers and captains can land.
 */
#include "dialogs/lineupdialog.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <optional>
#include <vector>

#include "controller/genericcontroller.h"
#include "dialogs/loadquizdialog.h"
#include "dialogs/nextroundname.h"
#include "dialogs/ruleoptionsdialog.h"
#include "dialogs/scoresheetdialog.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/scheduleinfo.h"
#include "support/scoreevent.h"
#include "support/sqlstatement.h"
#include "support/textcompare.h"
#include "utils/buttonaccelerators.h"
#include "utils/wxtext.h"
#include "weblib/config.h"
#include "weblib/logger.h"

namespace {

// The boxes are numbered five to a column, so the last seat of the third column is 5 * 2 + 4 = 14
// above the first id. That makes the captain range end at 6864, below the first co-captain id
// 6870, and OnCaptainCheck relies on the two ranges not meeting.
constexpr int kLastCaptainId = LineupDialog::kCaptainId + 14;
constexpr int kLastCoCaptainId = LineupDialog::kCoCaptainId + 14;
constexpr int kLabelPointSize = 14;

constexpr char kRefusal[] =
    "There must be at least one team and at least one quizzer\n"
    "per team with a designated captain and co-captain.\n"
    "Also, check to make sure the quizzer names are unique.\n"
    "Make sure the Question # < 21.";

// Returns the id of the pressed button. No is the default button, so a hasty Enter declines, and
// callers go on only when they get wxID_YES.
int AskYesNo(wxWindow* parent, const wxString& text, const wxString& caption) {
    return wxMessageDialog(parent, text, caption, wxYES_NO | wxNO_DEFAULT | wxICON_ERROR | wxCENTRE)
        .ShowModal();
}

void SayError(wxWindow* parent, const wxString& text, const wxString& caption) {
    wxMessageDialog(parent, text, caption, wxOK | wxICON_ERROR | wxCENTRE).ShowModal();
}

// The names plus the separator, as a combo's choices.
wxArrayString ChoicesOf(const std::vector<std::string>& names) {
    wxArrayString choices;
    for (const std::string& name : names) choices.Add(ToWx(name));
    choices.Add(LineupForm::kSeparator);
    return choices;
}

// Replaces a combo's choices and sets its text, sending no event of its own.
void Refill(wxComboBox* combo, const wxArrayString& choices, const wxString& text) {
    // The qualified call empties just the list, as a combo box also has a text part with a Clear
    // of its own. The text is set last, after the list work, with ChangeValue because SetValue
    // would send a text event and start OnTeamNameChanged.
    combo->wxItemContainer::Clear();
    combo->Append(choices);
    combo->ChangeValue(text);
}

}  // namespace

// The team combos share one id, so a handler learns the new text but not which column it came
// from. Both typing and picking from the list lead to OnTeamNameChanged.
wxBEGIN_EVENT_TABLE(LineupDialog, wxDialog)
    EVT_SIZE(LineupDialog::OnSize)
    EVT_BUTTON(LineupDialog::kCreateNewQuizId, LineupDialog::OnCreateNewQuiz)
    EVT_BUTTON(LineupDialog::kNextQuizId, LineupDialog::OnNextQuiz)
    EVT_BUTTON(LineupDialog::kLoadQuizId, LineupDialog::OnLoadQuiz)
    EVT_BUTTON(LineupDialog::kOptionsId, LineupDialog::OnOptions)
    EVT_BUTTON(LineupDialog::kScoreSheetId, LineupDialog::OnScoreSheet)
    EVT_BUTTON(wxID_OK, LineupDialog::OnOK)
    EVT_TEXT(LineupDialog::kTeamNameId, LineupDialog::OnTeamNameChanged)
    EVT_COMBOBOX(LineupDialog::kTeamNameId, LineupDialog::OnTeamNameChanged)
    EVT_COMMAND_RANGE(LineupDialog::kCaptainId, kLastCaptainId, wxEVT_CHECKBOX,
                      LineupDialog::OnCaptainCheck)
    EVT_COMMAND_RANGE(LineupDialog::kCoCaptainId, kLastCoCaptainId, wxEVT_CHECKBOX,
                      LineupDialog::OnCaptainCheck)
wxEND_EVENT_TABLE()

LineupDialog::LineupDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog"),
      teamCount(gModel->GetTeamCount()),
      seatsPerTeam(gModel->GetSeatsPerTeam()),
      tdrri(gModel->GetTdrri()),
      rulesMethod(gController->GetRulesMethod()),
      tournament(gModel->GetTournament()),
      division(gModel->GetDivision()),
      room(gModel->GetRoom()),
      round(gModel->GetRound()) {
    // -1 is no built column, so the quizzer and captain setters ignore a team until SetTeamName
    // has given it one. FillFromMatch does not depend on this table: it asks the model for the
    // column and writes to the controls directly.
    for (int& set : teamSeatSet) set = -1;
    BuildForm();
    FillFromMatch();
    GetSizer()->SetSizeHints(this);
    Fit();
    Centre(wxBOTH);
}

LineupDialog::~LineupDialog() = default;

std::string LineupDialog::CleanName(const std::string& name) { return LineupForm::CleanName(name); }

void LineupDialog::BuildForm() {
    filling_ = true;
    auto* column = new wxBoxSizer(wxVERTICAL);

    // The quiz: its four names and the buttons that choose it.
    auto* quizBox =
        new wxStaticBoxSizer(wxVERTICAL, this, "Tournament/Division/Room/Round Information");
    // The cells fill from left to right in the order of the Add calls: each of the three rows is a
    // label followed by two places for buttons. Moving an Add call moves all the cells after it.
    auto* quizGrid = new wxFlexGridSizer(3, 3, 5, 5);
    auto makeLabel = [&]() {
        auto* label = new wxStaticText(this, wxID_ANY, wxString());
        wxFont font = label->GetFont();
        font.SetPointSize(kLabelPointSize);
        label->SetFont(font);
        return label;
    };
    tournamentLabel = makeLabel();
    divisionLabel = makeLabel();
    roomLabel = makeLabel();
    roundLabel = makeLabel();
    // The labels get their texts here, before the constructor measures the sizer, so the first
    // size of the dialog has room for the names.
    ShowLabels();
    auto addButton = [&](int buttonId, const char* label) {
        quizGrid->Add(new wxButton(this, buttonId, label), 0, wxEXPAND);
    };
    quizGrid->Add(tournamentLabel, 0, wxALIGN_CENTRE_VERTICAL);
    addButton(kCreateNewQuizId, "Create new Quiz");
    addButton(kOptionsId, "Options");
    quizGrid->Add(divisionLabel, 0, wxALIGN_CENTRE_VERTICAL);
    addButton(kLoadQuizId, "Load Quiz");
    addButton(kScoreSheetId, "Scoresheet");
    auto* roomRound = new wxBoxSizer(wxHORIZONTAL);
    roomRound->Add(roomLabel, 0, wxRIGHT, 10);
    roomRound->Add(roundLabel, 0);
    quizGrid->Add(roomRound, 0, wxALIGN_CENTRE_VERTICAL);
    addButton(kNextQuizId, "Next Quiz");
    // Next Quiz has no button beside it; the spacer takes the ninth cell of the 3 by 3 grid.
    quizGrid->AddSpacer(0);
    quizGrid->AddGrowableCol(0);
    quizBox->Add(quizGrid, 1, wxEXPAND | wxALL, 5);
    column->Add(quizBox, 0, wxEXPAND | wxALL, 5);

    // The teams: one column of combos and boxes per seat set.
    auto* teamBox = new wxStaticBoxSizer(wxVERTICAL, this, "Team and Quizzer Information");
    // Six rows are the heading and five quizzers; ten columns are the row label plus three cells
    // (name, C, CC) for each of three teams. A change to the number of teams or seats has to
    // change these figures too.
    auto* grid = new wxFlexGridSizer(6, 10, 2, 4);
    // The combos sort their own lists, so the order in which ChoicesOf adds the names and the
    // separator does not decide where they appear.
    const long comboStyle = wxCB_DROPDOWN | wxCB_SORT;
    auto makeCombo = [&](int comboId) {
        wxArrayString empty;
        empty.Add(wxString());
        return new wxComboBox(this, comboId, wxString(), wxDefaultPosition, wxSize(150, -1), empty,
                              comboStyle);
    };
    grid->Add(new wxStaticText(this, wxID_ANY, "Team Name: "), 0, wxALIGN_CENTRE_VERTICAL);
    for (int s = 0; s < kBuiltSets; ++s) {
        teamCombo[s] = makeCombo(kTeamNameId);
        grid->Add(teamCombo[s], 0, wxEXPAND);
        grid->Add(new wxStaticText(this, wxID_ANY, "C"), 0, wxALIGN_CENTRE);
        grid->Add(new wxStaticText(this, wxID_ANY, "CC"), 0, wxALIGN_CENTRE);
    }
    // kMaxSets is used as the number of seats here: five rows are built even when the match has
    // fewer seats per team.
    for (int q = 0; q < kMaxSets; ++q) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("Quizzer # %d", q + 1)), 0,
                  wxALIGN_CENTRE_VERTICAL);
        for (int s = 0; s < kBuiltSets; ++s) {
            // The quizzer combos have no fixed id and no entry in the event table, so changing a
            // quizzer's name starts no handler; ReadForm picks the text up later.
            quizzerCombo[s][q] = makeCombo(wxID_ANY);
            // Column 1, seat 3 gets captain id 6850 + 5 + 3 = 6858 and co-captain id 6878.
            // OnCaptainCheck reverses this sum, so the two must change together.
            captainBox[s][q] = new wxCheckBox(this, kCaptainId + 5 * s + q, wxString());
            coCaptainBox[s][q] = new wxCheckBox(this, kCoCaptainId + 5 * s + q, wxString());
            grid->Add(quizzerCombo[s][q], 0, wxEXPAND);
            grid->Add(captainBox[s][q], 0, wxALIGN_CENTRE);
            grid->Add(coCaptainBox[s][q], 0, wxALIGN_CENTRE);
        }
    }
    teamBox->Add(grid, 1, wxEXPAND | wxALL, 5);
    column->Add(teamBox, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);
    SetSizer(column);
    ok->SetFocus();

    // Alt and a letter, in either case, act as the quiz buttons.
    std::vector<wxAcceleratorEntry> keys;
    const struct {
        int key;
        int id;
    } altKeys[] = {{'N', kNextQuizId},
                   {'R', kNextQuizId},
                   {'L', kLoadQuizId},
                   {'O', kOptionsId},
                   {'C', kCreateNewQuizId}};
    for (const auto& key : altKeys) {
        // Each letter is entered twice, as holding Shift makes a different accelerator.
        // Accelerators arrive as menu events carrying the button's id, which the bound handler
        // passes on as a click. N and R share an id, but the handler does not call Skip, so one
        // key press gives one click.
        keys.emplace_back(wxACCEL_ALT, key.key, key.id);
        keys.emplace_back(wxACCEL_ALT | wxACCEL_SHIFT, key.key, key.id);
        Bind(
            wxEVT_MENU, [this](wxCommandEvent& event) { ClickButtonById(this, event.GetId()); },
            key.id);
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    filling_ = false;
}

void LineupDialog::FillFromMatch() {
    filling_ = true;
    const wxArrayString teamChoices = ChoicesOf(gModel->GetTeamNameList());
    for (int m = 0; m < teamCount; ++m) {
        const int s = gModel->GetTeamSeatSet(m);
        // A team whose seat set has no column in the form is left out, which also keeps the array
        // accesses below in range.
        if (!IsBuiltSet(s)) continue;
        Refill(teamCombo[s], teamChoices, ToWx(gModel->GetTeamName(m)));
        const int captain = gModel->GetCaptain(m);
        const int coCaptain = gModel->GetCoCaptain(m);
        // An index outside the five seats, such as a negative one, leaves the team's boxes
        // unchecked. SetValue on a check box sends no event, so OnCaptainCheck does not run during
        // the fill.
        if (captain >= 0 && captain < kMaxSets) captainBox[s][captain]->SetValue(true);
        if (coCaptain >= 0 && coCaptain < kMaxSets) coCaptainBox[s][coCaptain]->SetValue(true);
        const wxArrayString quizzerChoices =
            ChoicesOf(gModel->GetNameListQuizzers(gModel->GetTeamName(m)));
        // Both limits are needed: seatsPerTeam is what the match uses, kMaxSets is what the arrays
        // hold.
        for (int n = 0; n < seatsPerTeam && n < kMaxSets; ++n) {
            Refill(quizzerCombo[s][n], quizzerChoices, ToWx(gModel->GetQuizzerName(m, n)));
        }
    }
    for (int s = 0; s < kBuiltSets; ++s) {
        // A column at which no team of the match sits gets the team names as well, with an empty
        // text, so that a team can be picked there.
        if (teamCombo[s]->GetCount() < 2) Refill(teamCombo[s], teamChoices, wxString());
    }
    filling_ = false;
}

void LineupDialog::ShowLabels() {
    tournamentLabel->SetLabel(wxString::Format("Tournament: %s", ToWxLabel(tournament)));
    divisionLabel->SetLabel(wxString::Format("Division: %s", ToWxLabel(division)));
    roomLabel->SetLabel(wxString::Format("Room: %s", ToWxLabel(room)));
    roundLabel->SetLabel(wxString::Format("Round: %s", ToWxLabel(round)));
}

void LineupDialog::OnSize(wxSizeEvent& event) {
    Layout();
    // Skip lets the default handling of the size event go on after the layout.
    event.Skip();
}

LineupForm LineupDialog::ReadForm() const {
    LineupForm form;
    // Reads by column and takes all five seats, whatever seatsPerTeam says. The texts are passed
    // on as they stand in the controls, without a check here.
    for (int s = 0; s < kBuiltSets; ++s) {
        form.team[s] = FromWx(teamCombo[s]->GetValue());
        for (int q = 0; q < kMaxSets; ++q) {
            form.quizzer[s][q] = FromWx(quizzerCombo[s][q]->GetValue());
            form.captain[s][q] = captainBox[s][q]->GetValue();
            form.coCaptain[s][q] = coCaptainBox[s][q]->GetValue();
        }
    }
    return form;
}

bool LineupDialog::ApplyLineup() {
    wxBusyCursor busy;
    // The names are copied into a local quiz, so the dialog's own fields are the same after a
    // refusal and the next OK starts from them again. A tdrri of -1 goes along unchanged and
    // stands for a quiz that has yet to be created.
    LineupQuiz quiz;
    quiz.tdrri = tdrri;
    quiz.rulesMethod = rulesMethod;
    quiz.tournament = tournament;
    quiz.division = division;
    quiz.room = room;
    quiz.round = round;
    const LineupForm::Outcome outcome = ReadForm().Apply(quiz);
    // A quiz that could not be started was explained by the model already; the form's own
    // refusal is explained by the caller.
    notStarted_ = outcome == LineupForm::Outcome::kNotStarted;
    return outcome == LineupForm::Outcome::kWritten;
}

void LineupDialog::OnOK(wxCommandEvent& /*event*/) {
    if (ApplyLineup()) {
        EndModal(wxID_OK);
        return;
    }
    // The dialog stays open with what the quizmaster entered, to try again.
    if (!notStarted_) SayError(this, kRefusal, "Lineup");
}

void LineupDialog::OnOptions(wxCommandEvent& /*event*/) {
    RuleOptionsDialog options(this, wxID_ANY, "RallyHall -- Change Quiz Options", wxDefaultPosition,
                              wxDefaultSize, wxDEFAULT_DIALOG_STYLE, rulesMethod);
    options.ShowModal();
}

void LineupDialog::OnScoreSheet(wxCommandEvent& /*event*/) {
    ScoreSheetDialog dialog(this, wxID_ANY, "RallyHall Score Sheets", wxDefaultPosition, GetSize(),
                            wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxRESIZE_BORDER);
    if (dialog.ShowModal() == wxID_OK) Layout();
}

void LineupDialog::OnCaptainCheck(wxCommandEvent& event) {
    // Captain ids all lie below kCoCaptainId, so one comparison tells the roles apart. Id 6877 is
    // a co-captain box: k is 7, which gives column 1 and seat 2.
    const bool captain = event.GetId() < kCoCaptainId;
    const int k = event.GetId() - (captain ? kCaptainId : kCoCaptainId);
    const int s = k / 5;
    const int q = k % 5;
    if (!IsBuiltSet(s)) return;
    // References to the two box arrays let the same steps serve both roles: role is the array that
    // was clicked, other is its counterpart.
    wxCheckBox*(&role)[kMaxSets][kMaxSets] = captain ? captainBox : coCaptainBox;
    wxCheckBox*(&other)[kMaxSets][kMaxSets] = captain ? coCaptainBox : captainBox;
    // A seat without a name cannot hold a role. The click is undone and the team's present captain
    // and co-captain keep their boxes.
    if (quizzerCombo[s][q]->GetValue().empty()) {
        role[s][q]->SetValue(false);
        return;
    }
    // One quizzer holds one role, and each role has one holder per team.
    other[s][q]->SetValue(false);
    for (int seat = 0; seat < kMaxSets; ++seat) role[s][seat]->SetValue(false);
    // The loop also cleared the clicked box, so it is set again last. Clicking the present captain
    // therefore leaves the box checked; the role moves by checking another seat, or goes when the
    // same seat is made co-captain.
    role[s][q]->SetValue(true);
}

void LineupDialog::OnTeamNameChanged(wxCommandEvent& event) {
    // Text events also come for half-typed names, so this runs at each edit. The flag keeps out
    // changes the dialog makes itself.
    if (filling_) return;
    RefillQuizzerLists(event.GetString());
}

void LineupDialog::RefillQuizzerLists(const wxString& name) {
    wxBusyCursor busy;
    filling_ = true;
    for (int s = 0; s < kBuiltSets; ++s) {
        // The columns are found by their text, compared with case, because the event does not name
        // its combo. Two columns showing the same team are both refilled.
        if (teamCombo[s]->GetValue() != name) continue;
        const wxArrayString choices = ChoicesOf(gModel->GetNameListQuizzers(FromWx(name)));
        for (int n = 0; n < seatsPerTeam && n < kMaxSets; ++n) {
            wxComboBox* combo = quizzerCombo[s][n];
            const wxString text = combo->GetValue();
            // A quizzer's name survives if the new list has it in exactly the same case; otherwise
            // the seat is blanked, so nobody from the previous team stays behind. The text has to
            // be read before Refill replaces it.
            Refill(combo, choices, choices.Index(text, true) != wxNOT_FOUND ? text : wxString());
        }
    }
    filling_ = false;
}

// ---- the form's setters ----

void LineupDialog::SetTeamName(int team, int seatSet, const std::string& name) {
    if (!IsBuiltSet(seatSet) || team < 0 || team >= kMaxSets) return;
    filling_ = true;
    teamCombo[seatSet]->ChangeValue(ToWx(name));
    filling_ = false;
    // This entry steers the later setters. After SetTeamName(0, 2, name), a call of
    // SetQuizzerName(0, 3, name) writes to column 2, seat 3.
    teamSeatSet[team] = seatSet;
}

void LineupDialog::SetQuizzerName(int team, int seat, const std::string& name) {
    if (team < 0 || team >= kMaxSets) return;
    const int s = teamSeatSet[team];
    if (!IsBuiltSet(s) || seat < 0 || seat >= kMaxSets) return;
    // Just the text changes; the name need not be in the combo's list, so a stored quizzer who is
    // absent from the name list is still shown.
    quizzerCombo[s][seat]->ChangeValue(ToWx(name));
}

void LineupDialog::SetCaptain(int team, int seat) {
    if (team < 0 || team >= kMaxSets) return;
    const int s = teamSeatSet[team];
    if (!IsBuiltSet(s) || seat < 0 || seat >= kMaxSets) return;
    // Clearing first leaves one captain among the seats in use. Taking the co-captain box from the
    // same seat afterwards means that, when both roles are given to one seat, the later call wins.
    for (int n = 0; n < seatsPerTeam && n < kMaxSets; ++n) captainBox[s][n]->SetValue(false);
    captainBox[s][seat]->SetValue(true);
    coCaptainBox[s][seat]->SetValue(false);
}

void LineupDialog::SetCoCaptain(int team, int seat) {
    if (team < 0 || team >= kMaxSets) return;
    const int s = teamSeatSet[team];
    if (!IsBuiltSet(s) || seat < 0 || seat >= kMaxSets) return;
    for (int n = 0; n < seatsPerTeam && n < kMaxSets; ++n) coCaptainBox[s][n]->SetValue(false);
    // Mirrors SetCaptain: a captain who is made co-captain loses the captain box.
    coCaptainBox[s][seat]->SetValue(true);
    captainBox[s][seat]->SetValue(false);
}

// ---- choosing the quiz ----

void LineupDialog::OnCreateNewQuiz(wxCommandEvent& /*event*/) {
    ChooseQuiz(LoadQuizDialog::kCreateMode);
}

void LineupDialog::OnLoadQuiz(wxCommandEvent& /*event*/) { ChooseQuiz(LoadQuizDialog::kLoadMode); }

void LineupDialog::ChooseQuiz(int mode) {
    const bool create = mode == LoadQuizDialog::kCreateMode;
    LoadQuizDialog chooser(
        mode, this, wxID_ANY,
        create ? "RallyHall -- Create a New Quiz" : "RallyHall -- Load another Quiz ",
        wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    if (chooser.ShowModal() != wxID_OK) return;
    // Loading keeps the rules method the dialog already has; the chooser's method counts only when
    // creating.
    const std::string newMethod = create ? chooser.GetRulesMethod() : rulesMethod;
    const std::string newTournament = chooser.GetTournament();
    const std::string newDivision = chooser.GetDivision();
    const std::string newRoom = chooser.GetRoom();
    const std::string newRound = chooser.GetRound();
    // Choosing the same quiz again, apart from case, ends here, so what has been entered in the
    // form is not replaced by a replay.
    if (EqualsNoCase(newMethod, rulesMethod) && EqualsNoCase(newTournament, tournament) &&
        EqualsNoCase(newDivision, division) && EqualsNoCase(newRoom, room) &&
        EqualsNoCase(newRound, round)) {
        return;
    }
    tdrri = chooser.FindSelectedGame();
    // With -1 there is no stored line-up to replay and the names in the form stay, ready to be
    // used for the new quiz.
    if (tdrri != -1) LoadQuizEvents(tdrri);
    rulesMethod = newMethod;
    tournament = newTournament;
    division = newDivision;
    room = newRoom;
    round = newRound;
    ShowLabels();
    Layout();
}

void LineupDialog::OnNextQuiz(wxCommandEvent& /*event*/) {
    // AuditQuiz is asked first, so the question appears just for an unfinished quiz.
    if (!gController->AuditQuiz() &&
        AskYesNo(this,
                 "The current quiz isn't done.  Are you sure you want to go to the next quiz?",
                 "Next Quiz") != wxID_YES) {
        return;
    }
    const bool useSchedule =
        (gConfig != nullptr && EqualsNoCase(gConfig->Get(kConfigUseImportedNames), "TRUE")) ||
        gController->IsUseServer();
    std::string nextTournament = tournament;
    std::string nextDivision = division;
    std::string nextRound = round;
    bool found = false;
    std::string scheduledTeams[LineupForm::kColumns];
    if (useSchedule) {
        // The schedule entry of the present quiz supplies the time from which the next one in this
        // room is looked up. If the present quiz is not in the schedule, the round name is derived
        // below without a question; if it is there but has no successor, the quizmaster decides.
        if (ScheduleInfo* current = ScheduleInfo::FindByTDRR(tournament, division, room, round)) {
            if (ScheduleInfo* next = ScheduleInfo::FindNextInRoom(room, current->GetRoundTime())) {
                nextTournament = next->GetTournament();
                nextDivision = next->GetDivision();
                nextRound = next->GetRound();
                for (int j = 0; j < LineupForm::kColumns; ++j) scheduledTeams[j] = next->GetTeam(j);
                found = true;
            } else if (AskYesNo(this, "The server hasn't given us a next Quiz? Continue anyways?",
                                "Next Quiz") != wxID_YES) {
                return;
            }
        }
    }
    if (!found) {
        // Without a schedule entry the tournament and division stay and just the round moves on.
        // When no name can be derived, the method returns before a field has changed.
        std::optional<std::string> derived = NextRoundName(round);
        if (!derived) {
            SayError(this,
                     "Unable to determine what the next round # should be.\n"
                     "Please use the New Quiz Button.",
                     "Next Quiz");
            return;
        }
        nextRound = *derived;
    }
    tournament = nextTournament;
    division = nextDivision;
    round = nextRound;

    {
        // This chooser is not shown; it is made for its FindGame lookup, and the block destroys it
        // before the form is touched.
        LoadQuizDialog finder(LoadQuizDialog::kCreateMode, this, wxID_ANY,
                              "RallyHall -- Create a New Quiz");
        tdrri = finder.FindGame(tournament, division, room, round);
    }
    if (tdrri == -1) {
        // A new quiz starts without captains, but the names stay in the form.
        for (int s = 0; s < kBuiltSets; ++s) {
            for (int q = 0; q < kMaxSets; ++q) {
                captainBox[s][q]->SetValue(false);
                coCaptainBox[s][q]->SetValue(false);
            }
        }
    } else {
        LoadQuizEvents(tdrri);
    }
    ShowLabels();
    Layout();
    // Scheduled teams are placed when the quiz has no stored line-up; an existing quiz keeps what
    // the replay put in. Team j goes to column j, and the refill that follows swaps in that team's
    // quizzers, dropping names that are not among them.
    if (tdrri == -1 && found) {
        for (int j = 0; j < LineupForm::kColumns; ++j) {
            SetTeamName(j, j, scheduledTeams[j]);
            RefillQuizzerLists(ToWx(scheduledTeams[j]));
        }
    }
}

// ---- the replay ----

void LineupDialog::LoadQuizEvents(int game) {
    filling_ = true;
    for (int s = 0; s < kBuiltSets; ++s) {
        teamCombo[s]->ChangeValue(wxString());
        for (int q = 0; q < kMaxSets; ++q) quizzerCombo[s][q]->ChangeValue(wxString());
    }
    filling_ = false;

    std::string failure;
    bool failed = false;
    {
        DbBracket db(__FILE__, __LINE__);
        // The names have been emptied by now, so a database that cannot be opened leaves a blank
        // form.
        if (!db.IsOpen()) {
            LogError("Unable to open db %s", GetDatabasePath().c_str());
            return;
        }
        // The order of the rows matters: a team's name row has to come before its quizzer rows,
        // since it sets the column they go to. Where a seat has several names, the last row wins.
        SqlStatement rows("select * from quiz where tdrri = ? order by question asc,eventnum asc");
        rows.Bind(1, game);
        while (rows.Next()) {
            QuizEventRowCallback(rows.GetInt("team"), rows.GetInt("quizzer"), rows.GetText("name"),
                                 rows.GetText("event"));
        }
        // Next returns false at the end of the rows and may do so on an error too, so the outcome
        // is read here, while the statement still exists.
        failed = rows.Failed();
        failure = rows.ErrorMessage();
    }
    // The box waits on the quizmaster: the database is let go first.
    if (failed) {
        SayError(this,
                 failure.empty() ? wxString("Error while reading database.")
                                 : "Error while reading database.\n" + ToWx(failure),
                 "Lineup");
    }
}

void LineupDialog::QuizEventRowCallback(int team, int quizzer, const std::string& name,
                                        const std::string& event) {
    if (SameEventCode(event, kEventSetCaptain)) {
        // A captain row carries the name as well, so it fills the seat without needing a separate
        // name row. Event codes that match none of these branches are ignored.
        SetQuizzerName(team, quizzer, name);
        SetCaptain(team, quizzer);
    } else if (SameEventCode(event, kEventSetCoCaptain)) {
        SetQuizzerName(team, quizzer, name);
        SetCoCaptain(team, quizzer);
    } else if (SameEventCode(event, kEventQuizzerName)) {
        SetQuizzerName(team, quizzer, name);
    } else if (SameEventCode(event, kEventTeamName)) {
        // In a team name row the quizzer column holds the seat set, not a seat: team 1 with
        // quizzer 2 puts its name in column 2 and sends team 1's later rows there.
        SetTeamName(team, quizzer, name);
    }
}
