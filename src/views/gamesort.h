#pragma once

// The order of the games on the tournament window's quizzes pages when a column is chosen for
// sorting.
//
// Pure function; any thread. text is called once per id and column.

#include <functional>
#include <string>
#include <vector>

// The text of a game's column (as TDRRInfo::GetColumnText gives it).
using GameColumnText = std::function<std::string(int id, int column)>;

// The ids sorted ascending by the sort column, ties broken by the following columns in turn,
// wrapping around to column 0, over columnCount columns. Two texts that both read as whole
// numbers of at least 1 (atol) compare as numbers, otherwise as texts by their character
// codes. Equal games keep their order (a stable sort over one reading of every row's columns,
// which gives the order of repeated neighbour exchanges). The ids come
// back unchanged when sortColumn is negative or not below columnCount, or fewer than two are
// given.
std::vector<int> SortGameRows(std::vector<int> ids, int sortColumn, int columnCount,
                              const GameColumnText& text);
