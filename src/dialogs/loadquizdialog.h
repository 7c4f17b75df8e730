#pragma once

// Names a quiz (game) by its tournament, division, room and round, chosen among the games of
// table games or, in create mode, typed anew; create mode also offers the rules method of a
// new quiz. The line-up dialog opens it for "Create new Quiz" (mode 0) and "Load Quiz" (mode
// 1, every list read-only) and builds one without showing it to look a game up for "Next
// Quiz".
//
// The dialog only answers: its getters give the chosen values, its finders the tdrri of the
// matching game (the lowest among equals, -1 for none); it never changes the match or the
// database. The games are read once, when the dialog is built, in a database bracket of its
// own. An empty division is shown as "(none)", and "(none)" in any case is read back as empty.
//
// Main thread only. Reads gModel and gController, which must exist.

#include <wx/dialog.h>

#include <memory>
#include <string>

class wxComboBox;

// One game of table games; the dialog owns the list through its first node.
struct GameListNode {
    GameListNode(const std::string& tournament, const std::string& division,
                 const std::string& room, const std::string& round, int tdrri,
                 std::unique_ptr<GameListNode> next)
        : tournament(tournament),
          division(division),
          room(room),
          round(round),
          next(std::move(next)),
          tdrri(tdrri) {}

    std::string tournament;
    std::string division;
    std::string room;
    std::string round;
    std::unique_ptr<GameListNode> next;
    int tdrri;
};

class LoadQuizDialog : public wxDialog {
  public:
    static constexpr int kCreateMode = 0;
    static constexpr int kLoadMode = 1;
    static constexpr int kRulesId = 6763;
    static constexpr int kTournamentId = 6900;
    static constexpr int kDivisionId = 6901;
    static constexpr int kRoomId = 6902;
    static constexpr int kRoundId = 6903;
    // How the empty division is shown.
    static constexpr char kNoDivision[] = "(none)";

    LoadQuizDialog(int mode, wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE);
    ~LoadQuizDialog() override;

    // The rules method chosen (create mode; "" in load mode).
    std::string GetRulesMethod() const;
    std::string GetTournament() const;
    // "(none)" read as empty.
    std::string GetDivision() const;
    std::string GetRoom() const;
    std::string GetRound() const;
    // The tdrri of the first game whose four names equal the dialog's texts (or the given
    // ones) ignoring case, the division "(none)" read as empty; -1 when none.
    int FindSelectedGame() const;
    int FindGame(const std::string& tournament, const std::string& division,
                 const std::string& room, const std::string& round) const;
    // True when the tournament, room and round texts are not empty; otherwise says so ("New
    // Quiz") and gives false.
    bool CheckEntries();

    wxComboBox* GetRulesCombo() const { return rulesCombo; }
    wxComboBox* GetTournamentCombo() const { return tournamentCombo; }
    wxComboBox* GetDivisionCombo() const { return divisionCombo; }
    wxComboBox* GetRoomCombo() const { return roomCombo; }
    wxComboBox* GetRoundCombo() const { return roundCombo; }

  private:
    // Reads table games into the list and fills the four lists under the current quiz.
    void LoadGames();
    void AddGame(const std::string& tournament, const std::string& division,
                 const std::string& room, const std::string& round, int tdrri);

    void OnOK(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnTournamentSelected(wxCommandEvent& event);
    void OnDivisionSelected(wxCommandEvent& event);
    void OnRoomSelected(wxCommandEvent& event);
    void OnNothing(wxCommandEvent& event);
    // Refills the lists below the chosen one (0 tournament, 1 division, 2 room) with what
    // lies under the chosen values, and shows the first entry of each.
    void NarrowBelow(int level);

    wxComboBox* rulesCombo = nullptr;
    wxComboBox* tournamentCombo = nullptr;
    wxComboBox* divisionCombo = nullptr;
    wxComboBox* roomCombo = nullptr;
    wxComboBox* roundCombo = nullptr;
    std::unique_ptr<GameListNode> gameList;

    wxDECLARE_EVENT_TABLE();
};
