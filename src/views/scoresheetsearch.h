#pragma once

// Finding the quizzes whose score sheets the tournament window shows for its selected rows:
// the quiz of a selected quizzes row, or every quiz of the open statistic in which the team (or
// the team's quizzer) of a selected standings row took part, in ascending game order.
//
// The search shows each quiz's sheets through a callback as it finds it, with a progress
// display (CurrentProgressSink) titled "Searching ScoreSheets". The "Score Sheets" command
// ends at the first sheets dialog closed with Cancel (its close box or Escape); the "selected
// only" command goes on. A Cancel in the progress display ends the search at its next update,
// on every page.
//
// Main thread (the callbacks open modal dialogs).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ScoreSheetSearch {
  public:
    enum class Command { kScoreSheets, kSelectedOnly };

    // A selected row: its index in the grid and the texts of its columns 0 to 3.
    struct Row {
        int index = 0;
        std::vector<std::string> columns;
    };

    // Shows the sheets of a game; returns the dialog's answer (wxID_CANCEL when cancelled).
    using ShowSheets = std::function<int(int32_t tdrri)>;
    // Whether the game has a team of that name (and, when quizzer is not empty, that quizzer
    // in it).
    using QuizHas =
        std::function<bool(int32_t tdrri, const std::string& team, const std::string& quizzer)>;

    ScoreSheetSearch(Command command, ShowSheets show, QuizHas quizHas);

    // Searches the rows of a grid of rowCount rows shown as page with that title.
    void Run(int page, const std::string& title, int rowCount, const std::vector<Row>& rows);

  private:
    // Searches the statistic's games for one row; false when the command has ended.
    bool SearchStatistic(const std::string& statistic, const std::string& team,
                         const std::string& quizzer);

    Command command_;
    ShowSheets show_;
    QuizHas quizHas_;
};
