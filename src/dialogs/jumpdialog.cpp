/*
 * Shows one ruling row for each team in JumpRulingRows and turns button presses and keys into
 * changes of those rows. The rows hold the truth: a handler changes them, then ShowRulings copies
 * their state onto the toggles. Radio box choices are the exception, being read into the rows only
 * when results are fetched. After the modal loop ends, the opener calls GetNextResult while the
 * dialog still exists. Clock buttons go straight to the room window and leave the rulings alone.
 */
#include "dialogs/jumpdialog.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <climits>

#include "dialogs/challengeappealfouldialog.h"
#include "dialogs/playdialog.h"
#include "model/genericmodel.h"
#include "model/roomview.h"
#include "utils/buttonaccelerators.h"
#include "utils/fitfontsize.h"
#include "utils/readablecolour.h"
#include "utils/statetoggle.h"
#include "utils/wxtext.h"
#include "views/questionclock.h"

// The Correct and Error toggles are absent here because their ids depend on the rows; the
// constructor binds them.
wxBEGIN_EVENT_TABLE(JumpDialog, wxDialog)
    EVT_BUTTON(wxID_OK, JumpDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, JumpDialog::OnCancel)
    EVT_BUTTON(JumpDialog::kResetTimerId, JumpDialog::OnResetTimer)
    EVT_BUTTON(JumpDialog::kTimerId, JumpDialog::OnTimer)
    EVT_BUTTON(JumpDialog::kFoulId, JumpDialog::OnFoul)
    EVT_BUTTON(JumpDialog::kHoldId, JumpDialog::OnHold)
    EVT_BUTTON(JumpDialog::kGoodId, JumpDialog::OnGoodBad)
    EVT_BUTTON(JumpDialog::kBadId, JumpDialog::OnGoodBad)
    EVT_BUTTON(JumpDialog::kPlayId, JumpDialog::OnPlay)
wxEND_EVENT_TABLE()

namespace {

constexpr int kMaxPointSize = 200;
// Around each name label.
constexpr int kNameBorder = 5;

// The Good/Bad cursor of every jump dialog of the process.
int gRowCursor = 0;

}  // namespace

// The cursor outlives each dialog, so a new one starts where the last left it unless SetRowCursor
// is called.
int JumpDialog::GetRowCursor() { return gRowCursor; }
void JumpDialog::SetRowCursor(int cursor) { gRowCursor = cursor; }

JumpDialog::JumpDialog(bool bonusMode, wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style), rows_(bonusMode) {
    const wxColour black = wxTheColourDatabase->Find("BLACK");
    SetBackgroundColour(black);
    // Loaded once, so that the null test and the later uses see the same pointer.
    RoomView* room = gRoomView.load();
    const std::vector<JumpRulingRows::Row>& rows = rows_.Rows();
    const bool tie = rows_.IsTieLayout();
    // The names share 7/8 of the reference width, borders included, one share a row.
    const wxSize labelSize(
        std::max(1, size.GetWidth() / 8 * 7 / rows_.LabelShare() - 2 * kNameBorder),
        size.GetHeight() / 12);

    auto* names = new wxBoxSizer(wxHORIZONTAL);
    for (const JumpRulingRows::Row& row : rows) {
        const int team = row.team;
        // The team's colour, lightened where it would not read on the black (a blue team's).
        const int seatSet = gModel != nullptr ? gModel->GetTeamSeatSet(team) : team;
        const wxColour text =
            ReadableOn(room != nullptr ? room->GetTeamColour(seatSet) : wxColour(), black);
        // In the tie layout a row can offer several quizzers, so it gets a radio box. The choices
        // are added in candidate order, because ReadChoices hands the selected index back to the
        // row as it is.
        if (tie) {
            wxArrayString choices;
            for (const JumpRulingRows::Candidate& candidate : row.candidates) {
                choices.Add(ToWxLabel(candidate.name));
            }
            auto* choice = new wxRadioBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                          wxDefaultSize, choices, 1, wxRA_SPECIFY_COLS);
            choice->SetBackgroundColour(black);
            choice->SetForegroundColour(text);
            names->Add(choice, 1);
            nameChoice_[team] = choice;
            continue;
        }
        // Outside the tie layout the row's first candidate is the one shown, so the row must have
        // at least one. wxST_NO_AUTORESIZE keeps the label from resizing itself to its text.
        auto* label = new wxStaticText(this, wxID_ANY, ToWxLabel(row.candidates.front().name),
                                       wxDefaultPosition, wxDefaultSize,
                                       wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        // With a reference width of 800 and a label share of 2, a label is 800 / 8 * 7 / 2 - 10 =
        // 340 wide; with its two borders it takes 350, and two fill the 700. The lower limit of 1
        // keeps a small reference from giving a zero or negative width.
        label->SetSize(labelSize);
        label->SetMinSize(labelSize);
        label->SetBackgroundColour(black);
        label->SetForegroundColour(text);
        names->Add(label, 1, wxEXPAND | wxALL, kNameBorder);
        nameLabel_[team] = label;
    }

    auto* toggles = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const int team = rows[i].team;
        // Two numberings meet here: ids come from the row's index, while the control arrays are
        // indexed by team. If only teams 0 and 2 have rows, team 2's toggles sit in slot 2 but
        // take the ids of row 1.
        correctToggle_[team] = new StateToggle(this, rows[i].CorrectId(i), "&Correct");
        errorToggle_[team] = new StateToggle(this, rows[i].ErrorId(i), "&Error");
        toggles->Add(correctToggle_[team], 1, wxALIGN_CENTRE_VERTICAL);
        toggles->Add(errorToggle_[team], 1, wxALIGN_CENTRE_VERTICAL);
        // Bind takes a first and a last id and catches everything between them, so a row's Correct
        // id must not be above its Error id.
        Bind(wxEVT_TOGGLEBUTTON, &JumpDialog::OnCorrectError, this, rows[i].CorrectId(i),
             rows[i].ErrorId(i));
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton_ = new wxButton(this, wxID_OK, "OK");
    buttons->Add(okButton_, 0, wxALIGN_CENTRE_VERTICAL);
    auto* cancel = new wxButton(this, wxID_CANCEL, "Ca&ncel");
    buttons->Add(cancel, 0, wxALL, 5);
    if (bonusMode) {
        // The button stays as a hidden child, so hiding it is not enough to rule out cancelling:
        // the escape id is cleared here and the N key is left out further down.
        cancel->Hide();
        SetEscapeId(wxID_NONE);
    }
    const struct {
        int id;
        const char* label;
    } right[] = {{kTimerId, "&Timer"},
                 {kResetTimerId, "Timer &Reset"},
                 {kFoulId, "&Foul"},
                 {kPlayId, "&Play"}};
    for (const auto& button : right) {
        buttons->Add(new wxButton(this, button.id, button.label), 0, wxALL, 5);
    }
    (new wxButton(this, kGoodId, "Good  -1"))->Hide();
    (new wxButton(this, kBadId, "Bad -1"))->Hide();
    (new wxButton(this, kHoldId, "&Hold"))->Hide();

    if (!tie) {
        int pointSize = kMaxPointSize;
        // All names share the smallest fitted size, so the first pass must finish before a font is
        // set: fits of 48 and 36 give 36 for both. Slots of teams without a row are null and
        // skipped.
        for (wxStaticText* label : nameLabel_) {
            if (label == nullptr) continue;
            pointSize = std::min(
                pointSize, FitFontSize(label->GetFont(), label->GetLabelText(), label, false, 1));
        }
        for (wxStaticText* label : nameLabel_) {
            if (label == nullptr) continue;
            wxFont font = label->GetFont();
            font.SetPointSize(pointSize);
            label->SetFont(font);
        }
    }

    // Each key stands for a button id, which is why Good, Bad and Hold exist as hidden buttons. C
    // and E therefore go through the row cursor in OnGoodBad and do not press a particular row's
    // toggle.
    std::vector<ButtonKey> keys = {{'T', kTimerId}, {'R', kResetTimerId}, {'C', kGoodId},
                                   {'E', kBadId},   {'H', kHoldId},       {'F', kFoulId},
                                   {'P', kPlayId},  {WXK_RETURN, wxID_OK}};
    if (!bonusMode) keys.push_back({'N', wxID_CANCEL});
    InstallButtonAccelerators(this, keys);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(names, 0, wxEXPAND | wxALL, 5);
    column->Add(toggles, 0, wxEXPAND | wxALL, 15);
    column->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);
    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    okButton_->SetFocus();
    Centre(wxBOTH);
}

// The list is rebuilt from the rows on each call and iterator is simply an index into it. With two
// results, calls at 0 and 1 succeed and the call at 2 returns false, leaving team, seat and
// correct untouched. A negative iterator also ends the loop.
bool JumpDialog::GetNextResult(int& iterator, int& team, int& seat, bool& correct) {
    ReadChoices();
    const std::vector<JumpRulingRows::Result> results = rows_.Results();
    if (iterator < 0 || iterator >= static_cast<int>(results.size())) return false;
    team = results[iterator].team;
    seat = results[iterator].seat;
    correct = results[iterator].correct;
    ++iterator;
    return true;
}

void JumpDialog::ReadChoices() {
    const std::vector<JumpRulingRows::Row>& rows = rows_.Rows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        // The slot is null for a row shown as a plain label, so such rows keep their candidate.
        if (wxRadioBox* choice = nameChoice_[rows[i].team]) rows_.Select(i, choice->GetSelection());
    }
}

// Overwrites every row's toggles, including the one just clicked, which has already flipped itself
// on screen. SetValue raises no toggle event, so this does not call OnCorrectError again.
void JumpDialog::ShowRulings() {
    for (const JumpRulingRows::Row& row : rows_.Rows()) {
        correctToggle_[row.team]->SetValue(row.correct);
        errorToggle_[row.team]->SetValue(row.error);
    }
}

void JumpDialog::OnOK(wxCommandEvent&) {
    // An unruled row keeps the dialog open; nothing is said.
    if (!rows_.AllRuled()) return;
    EndModal(wxID_OK);
}

void JumpDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void JumpDialog::OnCorrectError(wxCommandEvent& event) {
    rows_.PressToggle(event.GetId());
    ShowRulings();
    // The click left the focus on the toggle; moving it back lets the operator confirm from the
    // keyboard.
    okButton_->SetFocus();
}

void JumpDialog::OnGoodBad(wxCommandEvent& event) {
    // Without a model the team count passed on is 0.
    const int teams = gModel != nullptr ? gModel->GetTeamCount() : 0;
    rows_.GoodBad(event.GetId() == kGoodId, gRowCursor, teams);
    ShowRulings();
    okButton_->SetFocus();
}

void JumpDialog::OnTimer(wxCommandEvent&) {
    RoomView* room = gRoomView.load();
    if (room == nullptr) return;
    // The new setting is worked out from the room's present countdown and delay, so both are read
    // before SetTimer replaces them.
    const QuestionClock::Setting setting =
        QuestionClock::JumpDialogTimer(room->GetTimerCountdown(), room->GetTimerDelay());
    room->SetTimer(setting.countdown, setting.delay);
}

// The room window does the reset itself and receives the button's event; without a room window the
// press does nothing.
void JumpDialog::OnResetTimer(wxCommandEvent& event) {
    if (RoomView* room = gRoomView.load()) room->ResetTimer(event);
}

void JumpDialog::OnHold(wxCommandEvent& event) {
    if (RoomView* room = gRoomView.load()) room->HoldForNoJump(event);
}

void JumpDialog::OnFoul(wxCommandEvent&) {
    ChallengeAppealFoulDialog::RunChain(ChallengeChain::kFoul, "RallyHall Foul");
}

// Runs a second modal dialog on top of this one. Its result is not used, and the rulings made so
// far are still there when it closes.
void JumpDialog::OnPlay(wxCommandEvent&) {
    PlayDialog dialog(this, wxID_ANY, "RallyHall Play Question Answer", wxDefaultPosition,
                      wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.ShowModal();
}
