#pragma once

// The line-up of the quiz the room runs: up to three teams of up to five quizzers, each team
// with its captain and co-captain. The quiz-room window opens it modally ("RallyHall Line
// Ups").
//
// A column of the form is a seat set (the five pads a team sits at), not a team index: the
// model's team m is shown in column GenericModel::GetTeamSeatSet(m). Nothing reaches the match
// before OK, which checks the form and writes it through the controller in one database
// bracket (LineupForm); a refused form shows the "Lineup" message and stays open.
//
// "Create new Quiz", "Load Quiz" and "Next Quiz" choose which quiz the form is for: they change
// only the dialog's quiz (tdrri, rules method, tournament, division, room, round), its labels
// and its form, replaying the chosen quiz's stored line-up ("TN", "QN", "SC", "SS") into the
// form; OK then creates (tdrri -1) or loads that quiz before writing the line-up. "Options"
// opens the rule options, "Scoresheet" the score sheets.
//
// The form is filled with ChangeValue, so filling never runs the team-name handler; typing a
// team name refills that column's quizzer lists from the imported name list.
//
// Main thread only. Reads gModel and gController, which must exist; the replay and the game
// list read the database in brackets of their own.

#include <wx/dialog.h>

#include <string>

#include "dialogs/lineupform.h"

class wxCheckBox;
class wxComboBox;
class wxStaticText;

class LineupDialog : public wxDialog {
  public:
    static constexpr int kCreateNewQuizId = 6890;
    static constexpr int kLoadQuizId = 6891;
    static constexpr int kNextQuizId = 6892;
    static constexpr int kOptionsId = 6802;
    static constexpr int kScoreSheetId = 6709;
    static constexpr int kTeamNameId = 6886;
    // Captain box of seat set s, seat q: kCaptainId + 5 s + q; co-captain likewise.
    static constexpr int kCaptainId = 6850;
    static constexpr int kCoCaptainId = 6870;
    static constexpr int kMaxSets = 5;
    static constexpr int kBuiltSets = LineupForm::kColumns;

    LineupDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 400),
                 long style = wxDEFAULT_DIALOG_STYLE);
    ~LineupDialog() override;

    // The rules method of the quiz the form is for.
    std::string GetRulesMethod() const { return rulesMethod; }
    // The name without ' and " and without white space at both ends.
    static std::string CleanName(const std::string& name);
    // Checks and writes the form (LineupForm::Apply); true when the line-up was written.
    // False leaves the dialog open: for the form's checks OK says what a line-up needs; a new
    // quiz that could not be stored was explained by the model.
    bool ApplyLineup();
    // Replays the line-up events of game tdrri into the form: the names are emptied first,
    // then "TN", "QN", "SC" and "SS" rows land in question and event order.
    void LoadQuizEvents(int tdrri);

    // The form's setters; each ignores indexes outside the form and sends nothing.
    // The team combo of seatSet shows name, and team's events go to that column from now on.
    void SetTeamName(int team, int seatSet, const std::string& name);
    void SetQuizzerName(int team, int seat, const std::string& name);
    void SetCaptain(int team, int seat);
    void SetCoCaptain(int team, int seat);

    // The form as it stands, and the quiz it is for.
    LineupForm ReadForm() const;
    int GetTdrri() const { return tdrri; }
    std::string GetTournament() const { return tournament; }
    std::string GetDivision() const { return division; }
    std::string GetRoom() const { return room; }
    std::string GetRound() const { return round; }

    // The controls, for tests.
    wxComboBox* GetTeamCombo(int seatSet) const { return teamCombo[seatSet]; }
    wxComboBox* GetQuizzerCombo(int seatSet, int seat) const { return quizzerCombo[seatSet][seat]; }
    wxCheckBox* GetCaptainBox(int seatSet, int seat) const { return captainBox[seatSet][seat]; }
    wxCheckBox* GetCoCaptainBox(int seatSet, int seat) const { return coCaptainBox[seatSet][seat]; }
    wxStaticText* GetTournamentLabel() const { return tournamentLabel; }
    wxStaticText* GetDivisionLabel() const { return divisionLabel; }
    wxStaticText* GetRoomLabel() const { return roomLabel; }
    wxStaticText* GetRoundLabel() const { return roundLabel; }

  private:
    void BuildForm();
    void FillFromMatch();
    void ShowLabels();
    // Refills the quizzer lists of every column whose team text is name.
    void RefillQuizzerLists(const wxString& name);
    // Replays one row of table quiz.
    void QuizEventRowCallback(int team, int quizzer, const std::string& name,
                              const std::string& event);
    bool IsBuiltSet(int seatSet) const { return seatSet >= 0 && seatSet < kBuiltSets; }

    void OnSize(wxSizeEvent& event);
    void OnCreateNewQuiz(wxCommandEvent& event);
    void OnNextQuiz(wxCommandEvent& event);
    void OnLoadQuiz(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnScoreSheet(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnTeamNameChanged(wxCommandEvent& event);
    void OnCaptainCheck(wxCommandEvent& event);
    // Create new Quiz (mode 0) and Load Quiz (mode 1).
    void ChooseQuiz(int mode);

    int teamCount;
    int seatsPerTeam;
    int tdrri;
    std::string rulesMethod;
    std::string tournament;
    std::string division;
    std::string room;
    std::string round;
    int teamSeatSet[kMaxSets];
    wxStaticText* tournamentLabel = nullptr;
    wxStaticText* divisionLabel = nullptr;
    wxStaticText* roomLabel = nullptr;
    wxStaticText* roundLabel = nullptr;
    wxComboBox* teamCombo[kBuiltSets] = {};
    wxComboBox* quizzerCombo[kMaxSets][kMaxSets] = {};
    wxCheckBox* captainBox[kMaxSets][kMaxSets] = {};
    wxCheckBox* coCaptainBox[kMaxSets][kMaxSets] = {};
    // Set while the dialog itself changes texts and lists.
    bool filling_ = false;
    // The last ApplyLineup could not start the new quiz it needed.
    bool notStarted_ = false;

    wxDECLARE_EVENT_TABLE();
};
