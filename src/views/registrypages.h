#pragma once

// The teams, quizzes and schedule pages of the tournament window's grid. The quizzes and
// schedule pages give the grid only labels and row ids (registry indexes); the grid's table
// reads the cells from the registries. Main thread only.

#include <functional>
#include <string>
#include <vector>

class TournamentGrid;

// The row order of the quizzes page: the view's sort (TournamentView::SortRows).
using QuizRowSort = std::function<std::vector<int>(const std::vector<int>& ids)>;

// Teams page (mode 7): one row per existing game number from 0 to the highest, each with the
// text "Somplace, USA".
void DrawTeamsPage(TournamentGrid& grid);
// Quizzes page (mode 5): the games of the statistic found by name (without regard to case),
// selected, then every other game numbered 2 or higher, unselected; ordered by sort.
void DrawQuizzesPage(TournamentGrid& grid, const std::string& statistic, const QuizRowSort& sort);
// Schedule page (mode 4): every schedule entry, or those that count for the statistic (names
// compared exactly; each comparison logged).
void DrawSchedulePage(TournamentGrid& grid, const std::string& statistic);
