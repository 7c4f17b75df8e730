/*
 * Builds the dialog that names a quiz, and keeps its own in-memory copy of the games table. The
 * constructor makes the combo boxes and then calls LoadGames, which reads the rows into gameList
 * and fills the boxes around the current quiz. After that the database is not read again: a
 * selection goes through NarrowBelow, which refills the lower boxes from gameList, and FindGame
 * searches the same list. The getters read the texts of the boxes, so these texts are the only
 * record of the choice.
 */
#include "dialogs/loadquizdialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <vector>

#include "dialogs/rulesmethodchoices.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/sqlstatement.h"
#include "support/textcompare.h"
#include "utils/wxtext.h"
#include "weblib/logger.h"

namespace {

// The loops below compare divisions in this shown form, so both sides of a comparison have to pass
// through here first.
std::string Shown(const std::string& division) {
    return division.empty() ? std::string(LoadQuizDialog::kNoDivision) : division;
}

// The way back from Shown, ignoring case: "(None)" gives "", while "Senior" comes back unchanged.
// A division stored under the literal name "(none)" therefore cannot be told from an empty one.
std::string ReadBack(const std::string& division) {
    return EqualsNoCase(division, LoadQuizDialog::kNoDivision) ? std::string() : division;
}

// A null combo is normal: rulesCombo is made in create mode only, and GetRulesMethod then answers
// "".
std::string TextOf(const wxComboBox* combo) {
    return combo != nullptr ? FromWx(combo->GetValue()) : std::string();
}

// The chosen entry of a list: its selection, else its text.
std::string ChosenOf(const wxComboBox* combo) {
    if (combo == nullptr) return std::string();
    const int selection = combo->GetSelection();
    if (selection != wxNOT_FOUND) return FromWx(combo->GetString(selection));
    return FromWx(combo->GetValue());
}

// Empties a list without touching its text.
void EmptyList(wxComboBox* combo) { combo->wxItemContainer::Clear(); }

// Adds value unless the list holds it already, ignoring case; true when it was added.
bool AddBelow(wxComboBox* combo, const std::string& value) {
    // The spelling added first stays: after "Finals", a later "FINALS" adds nothing.
    for (unsigned int i = 0; i < combo->GetCount(); ++i) {
        if (EqualsNoCase(FromWx(combo->GetString(i)), value)) return false;
    }
    combo->Append(ToWx(value));
    return true;
}

}  // namespace

wxBEGIN_EVENT_TABLE(LoadQuizDialog, wxDialog)
    EVT_BUTTON(wxID_OK, LoadQuizDialog::OnOK)
    EVT_BUTTON(wxID_APPLY, LoadQuizDialog::OnApply)
    EVT_BUTTON(wxID_CANCEL, LoadQuizDialog::OnCancel)
    EVT_COMBOBOX(LoadQuizDialog::kTournamentId, LoadQuizDialog::OnTournamentSelected)
    EVT_COMBOBOX(LoadQuizDialog::kDivisionId, LoadQuizDialog::OnDivisionSelected)
    EVT_COMBOBOX(LoadQuizDialog::kRoomId, LoadQuizDialog::OnRoomSelected)
    EVT_COMBOBOX(LoadQuizDialog::kRoundId, LoadQuizDialog::OnNothing)
wxEND_EVENT_TABLE()

LoadQuizDialog::LoadQuizDialog(int mode, wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Puts a combo in a labelled frame and appends it to the column, so the order of the calls is
    // the order on screen.
    auto addBox = [&](const wxString& label, wxComboBox* combo) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, label);
        box->Add(combo, 0, wxEXPAND | wxALL, 5);
        column->Add(box, 0, wxEXPAND | wxALL, 5);
    };

    if (mode == kCreateMode) {
        const RulesMethodChoices methods = GetRulesMethodChoices(gModel->GetRulesMethod());
        rulesCombo = new wxComboBox(this, kRulesId, methods.selected, wxDefaultPosition,
                                    wxDefaultSize, methods.names, wxCB_READONLY);
        addBox("Rules Method", rulesCombo);
    }

    // Load mode allows only names from the lists; create mode leaves the fields open for new
    // names.
    const long listStyle = wxCB_SORT | wxCB_DROPDOWN | (mode == kLoadMode ? wxCB_READONLY : 0);
    auto makeList = [&](int listId) {
        return new wxComboBox(this, listId, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxArrayString(), listStyle);
    };
    tournamentCombo = makeList(kTournamentId);
    divisionCombo = makeList(kDivisionId);
    roomCombo = makeList(kRoomId);
    roundCombo = makeList(kRoundId);
    addBox("Tournament", tournamentCombo);
    addBox("Division", divisionCombo);
    addBox("Room", roomCombo);
    addBox("Round", roundCombo);

    // All four combos must exist by now, because LoadGames fills them without a null check.
    LoadGames();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_APPLY, "Apply"), 0, wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);
    SetSizer(column);
    column->SetSizeHints(this);
    Fit();
    Centre(wxBOTH);
}

// The move assignment takes next out of the first node before that node is deleted, so each node
// dies with an empty next and no chain of destructors follows.
LoadQuizDialog::~LoadQuizDialog() {
    // One node at a time: a long list must not free itself by deep recursion.
    while (gameList) gameList = std::move(gameList->next);
}

// Puts the game in front of the list: the old first node becomes the new node's next.
void LoadQuizDialog::AddGame(const std::string& tournament, const std::string& division,
                             const std::string& room, const std::string& round, int tdrri) {
    gameList = std::make_unique<GameListNode>(tournament, division, room, round, tdrri,
                                              std::move(gameList));
}

void LoadQuizDialog::LoadGames() {
    // Both are declared outside the block because the error has to be copied while the statement
    // lives and shown after the bracket has closed.
    bool failed = false;
    std::string message;
    {
        DbBracket db(__FILE__, __LINE__);
        if (!db.IsOpen()) {
            LogError("Unable to open db %s", GetDatabasePath().c_str());
            return;
        }
        // The rows come newest first and each goes in front, so the list runs oldest first.
        SqlStatement games("select * from games order by tdrri desc");
        while (games.Next()) {
            AddGame(games.GetText("tournament"), games.GetText("division"), games.GetText("room"),
                    games.GetText("round"), games.GetInt("tdrri"));
        }
        // Next ends the loop on the last row and on an error alike; only Failed tells the two
        // apart.
        failed = games.Failed();
        message = games.ErrorMessage();
    }
    // The box waits on the quizmaster: the database is let go first.
    if (failed) {
        // The rows read before the error are dropped after the box closes, so FindGame finds
        // nothing rather than searching half a table. The four combos stay empty.
        wxMessageDialog(this,
                        message.empty() ? wxString("Error while reading database.")
                                        : "Error while reading database.\n" + ToWx(message),
                        "Lineup", wxOK | wxICON_ERROR | wxCENTRE)
            .ShowModal();
        while (gameList) gameList = std::move(gameList->next);
        return;
    }

    const std::string t = gModel->GetTournament();
    const std::string d = Shown(gModel->GetDivision());
    const std::string r = gModel->GetRoom();
    const std::string n = gModel->GetRound();
    for (wxComboBox* combo : {tournamentCombo, divisionCombo, roomCombo, roundCombo}) {
        EmptyList(combo);
    }
    // A game goes only as deep as it agrees with the current quiz. With the current quiz at State,
    // A, Room 1, a game at State, B, Room 2 adds "State" and "B" and stops there, so Room 2 is not
    // offered.
    for (const GameListNode* game = gameList.get(); game != nullptr; game = game->next.get()) {
        AddBelow(tournamentCombo, game->tournament);
        if (game->tournament != t) continue;
        const std::string division = Shown(game->division);
        AddBelow(divisionCombo, division);
        if (division != d) continue;
        AddBelow(roomCombo, game->room);
        if (game->room != r) continue;
        AddBelow(roundCombo, game->round);
    }
    // The texts are set last, once the lists hold their entries, which a read-only combo needs to
    // show a value.
    tournamentCombo->ChangeValue(ToWx(t));
    divisionCombo->ChangeValue(ToWx(d));
    roomCombo->ChangeValue(ToWx(r));
    roundCombo->ChangeValue(ToWx(n));
}

std::string LoadQuizDialog::GetRulesMethod() const { return TextOf(rulesCombo); }
std::string LoadQuizDialog::GetTournament() const { return TextOf(tournamentCombo); }
std::string LoadQuizDialog::GetDivision() const { return ReadBack(TextOf(divisionCombo)); }
std::string LoadQuizDialog::GetRoom() const { return TextOf(roomCombo); }
std::string LoadQuizDialog::GetRound() const { return TextOf(roundCombo); }

int LoadQuizDialog::FindSelectedGame() const {
    return FindGame(GetTournament(), GetDivision(), GetRoom(), GetRound());
}

// The list runs by rising tdrri, so the first match is the lowest one. FindSelectedGame passes a
// division already read back; reading it back again changes nothing, and other callers may pass
// "(none)".
int LoadQuizDialog::FindGame(const std::string& tournament, const std::string& division,
                             const std::string& room, const std::string& round) const {
    const std::string wanted = ReadBack(division);
    for (const GameListNode* game = gameList.get(); game != nullptr; game = game->next.get()) {
        if (EqualsNoCase(game->tournament, tournament) && EqualsNoCase(game->division, wanted) &&
            EqualsNoCase(game->room, room) && EqualsNoCase(game->round, round)) {
            return game->tdrri;
        }
    }
    return -1;
}

// The division is not asked for, since an empty one is a valid value.
bool LoadQuizDialog::CheckEntries() {
    if (!GetTournament().empty() && !GetRoom().empty() && !GetRound().empty()) return true;
    wxMessageDialog(this, "The tournament, round, and room must not be blank.", "New Quiz",
                    wxOK | wxICON_ERROR | wxCENTRE)
        .ShowModal();
    return false;
}

// The dialog stays open while a name is missing. Whether such a game exists is not checked here;
// FindSelectedGame answers -1 if not.
void LoadQuizDialog::OnOK(wxCommandEvent& /*event*/) {
    if (CheckEntries()) EndModal(wxID_OK);
}

// Only the message matters here: the result is dropped and the dialog stays open either way.
void LoadQuizDialog::OnApply(wxCommandEvent& /*event*/) { CheckEntries(); }

void LoadQuizDialog::OnCancel(wxCommandEvent& /*event*/) { EndModal(wxID_CANCEL); }

// The round is the lowest level, so no list has to follow its selection.
void LoadQuizDialog::OnNothing(wxCommandEvent& /*event*/) {}

void LoadQuizDialog::OnTournamentSelected(wxCommandEvent& /*event*/) { NarrowBelow(0); }

void LoadQuizDialog::OnDivisionSelected(wxCommandEvent& /*event*/) { NarrowBelow(1); }

void LoadQuizDialog::OnRoomSelected(wxCommandEvent& /*event*/) { NarrowBelow(2); }

void LoadQuizDialog::NarrowBelow(int level) {
    // The chosen values down to level; below it the first value each list takes.
    const std::string t = ChosenOf(tournamentCombo);
    // Going back and forth turns a blank or "(NONE)" into exactly "(none)", the form the loop
    // compares with. The choices are read before the lists are emptied, as emptying loses the
    // selection.
    std::string d = level >= 1 ? Shown(ReadBack(ChosenOf(divisionCombo))) : std::string();
    std::string r = level >= 2 ? ChosenOf(roomCombo) : std::string();
    std::string n;
    wxComboBox* lists[] = {divisionCombo, roomCombo, roundCombo};
    // Level 0 empties division, room and round, level 1 room and round, level 2 the round only.
    for (int i = level; i < 3; ++i) EmptyList(lists[i]);
    // Flags rather than a test for empty text, because an empty room or round can itself be the
    // first value taken.
    bool haveD = level >= 1, haveR = level >= 2, haveN = false;
    for (const GameListNode* game = gameList.get(); game != nullptr; game = game->next.get()) {
        if (!EqualsNoCase(game->tournament, t)) continue;
        const std::string division = Shown(game->division);
        // AddBelow stands before the flag test so that every division is still added after the
        // first has been taken. For games A/Room 1 and B/Room 2 at level 0, d becomes "A"; the
        // second game adds "B" to the divisions and then stops, leaving only Room 1 below. The
        // value taken comes from the oldest game, which need not be the top entry of the sorted
        // list.
        if (level < 1 && AddBelow(divisionCombo, division) && !haveD) {
            d = division;
            haveD = true;
        }
        if (division != d) continue;
        if (level < 2 && AddBelow(roomCombo, game->room) && !haveR) {
            r = game->room;
            haveR = true;
        }
        if (game->room != r) continue;
        if (AddBelow(roundCombo, game->round) && !haveN) {
            n = game->round;
            haveN = true;
        }
    }
    // When no game lies under the choice, the levels below it end up blank.
    tournamentCombo->ChangeValue(ToWx(t));
    divisionCombo->ChangeValue(ToWx(haveD ? d : std::string()));
    roomCombo->ChangeValue(ToWx(r));
    roundCombo->ChangeValue(ToWx(n));
}
