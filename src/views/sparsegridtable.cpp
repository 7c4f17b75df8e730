/*
 * Serves a grid's texts, colours and labels, with two sources for the texts. On the tournament
 * pages GetValue computes a text on each call from the registries or from the current statistic;
 * in other modes it reads the sparse map that SetValue and SetRowValues fill. Row and column
 * counts are kept apart from the map, so storing a cell does not enlarge the table. Inserting,
 * deleting and clearing first update cells, row colours and counts and then notify the view, which
 * therefore finds the table already in its new state.
 */
#include "views/sparsegridtable.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>

#include "model/tournamentmodel.h"
#include "model/tournamentofficeview.h"
#include "support/propitems.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "utils/wxtext.h"

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The buffer holds 63 characters and the terminator; vsnprintf cuts longer results. It suits short
// numbers, not names.
std::string Format(const char* format, ...) {
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// The team names whose quiz count stands for four quizzes each of their quizzers.
bool IsAllStarTeam(const std::string& team) {
    return team == "Top 12" || team == "Top 16" || team == "Top 20";
}

}  // namespace

// Negative sizes become 0, so the counts start out valid.
SparseGridTable::SparseGridTable(int rows, int columns)
    : rows_(std::max(rows, 0)), columns_(std::max(columns, 0)) {}

// On the schedule and quizzes pages ids gives, for each grid row, the entry's index in its
// registry. The round names reflect the registry at the moment of this call.
void SparseGridTable::SetMode(int mode, const std::vector<int>& ids) {
    mode_ = mode;
    ids_ = ids;
    // The rounds page names a game in every third cell of a wide page: the names are read in
    // one walk of the game registry (a game's round never changes) instead of a search each.
    roundNames_.clear();
    if (mode != kPageIndividualStandingsByRound) return;
    for (int index = 0;; ++index) {
        const TDRRInfo* game = TDRRInfo::GetAt(index);
        // The registry's end is recognised by the first index that yields no game.
        if (game == nullptr) break;
        roundNames_.emplace(game->GetTdrri(), game->GetRound());
    }
}

bool SparseGridTable::IsEmptyCell(int row, int column) {
    auto found = cells_.find({row, column});
    // A stored empty text counts as empty just like a cell with no entry.
    return found == cells_.end() || found->second.empty();
}

wxString SparseGridTable::GetValue(int row, int column) {
    switch (mode_) {
        case kPageSchedule:
            return ToWx(ScheduleText(row, column));
        case kPageQuizzes:
            return ToWx(GameText(row, column));
        case kPageTeamStandings:
            return ToWx(TeamStandingsText(row, column));
        case kPageTeamResultsByRound:
            return ToWx(TeamRoundText(row, column));
        case kPageIndividualStandings:
            return ToWx(IndividualText(row, column));
        case kPageIndividualStandingsByRound:
            return ToWx(IndividualRoundText(row, column));
        default: {
            auto found = cells_.find({row, column});
            return found != cells_.end() ? ToWx(found->second) : wxString();
        }
    }
}

void SparseGridTable::SetValue(int row, int column, const wxString& value) {
    // Stores the text in any mode, but GetValue reads it back only in the modes without a computed
    // page.
    cells_[{row, column}] = FromWx(value);
}

// Moves the texts out of the caller's span, so the caller must not rely on their contents
// afterwards. Columns beyond the span keep what they had.
void SparseGridTable::SetRowValues(int row, std::span<std::string> texts) {
    // The cells of one row are neighbours in the map: one search finds where they go.
    auto at = cells_.lower_bound({row, 0});
    // Throughout the loop, at is the first entry not before the current key. If the row holds just
    // column 1 and three texts arrive, column 0 is inserted before it, column 1 is overwritten and
    // passed, and column 2 goes in before whatever follows.
    for (size_t column = 0; column < texts.size(); ++column) {
        const CellKey key{row, static_cast<int>(column)};
        if (at != cells_.end() && at->first == key) {
            at->second = std::move(texts[column]);
            ++at;
        } else {
            cells_.emplace_hint(at, key, std::move(texts[column]));
        }
    }
}

// A row outside ids_, or an index the registry no longer answers, gives an empty text, so the grid
// may ask before the page has caught up.
std::string SparseGridTable::ScheduleText(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(ids_.size())) return std::string();
    const ScheduleInfo* entry = ScheduleInfo::GetAt(ids_[row]);
    if (entry == nullptr) return std::string();
    switch (column) {
        case 0:
            return entry->GetRoundTimeText();
        case 1:
            return entry->GetTournament();
        case 2:
            return entry->GetDivision();
        case 3:
            return entry->GetRoom();
        case 4:
            return entry->GetRound();
        case 5:
        case 6:
        case 7:
            // Columns 5, 6 and 7 become team numbers 0, 1 and 2.
            return entry->GetTeam(column - 5);
        case 8:
            return entry->GetQuizmaster();
        case 9:
            return entry->GetContentJudge();
        case 10:
            return entry->GetScorekeeper();
        case 11:
            return entry->GetStatsText();
        default:
            return std::string();
    }
}

std::string SparseGridTable::GameText(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(ids_.size())) return std::string();
    const TDRRInfo* game = TDRRInfo::GetAt(ids_[row]);
    if (game == nullptr) return std::string();
    // Columns 0 to 3 must stay in the order tournament, division, room, round:
    // ScoreSheetSearch::Run passes a quizzes row's first four columns to FindByTDRR in that order.
    switch (column) {
        case 0:
            return game->GetTournament();
        case 1:
            return game->GetDivision();
        case 2:
            return game->GetRoom();
        case 3:
            return game->GetRound();
        case 4:
            return game->GetQuestionText();
        case 5:
            return game->IsDone() ? "Y" : "N";
        case 6:
            return game->IsDataOk() ? "Y" : "N";
        case 7:
            return game->IsSelected() ? "Y" : "";
        case 8:
            return game->GetInformation();
        default:
            return std::string();
    }
}

std::string SparseGridTable::TeamStandingsText(int row, int column) const {
    if (statistic_ == nullptr) return std::string();
    const StatInfo& s = *statistic_;
    // The team name must stay in column 1, where ScoreSheetSearch::Run reads it for this page.
    switch (column) {
        case 0:
            return Format("%3d", row + 1);
        case 1:
            return s.GetTeamName(row);
        case 2:
            return Format("%4d", s.GetTeamQuizzesAt(row));
        case 3:
            return Format("%4d", s.GetTeamWinsAt(row));
        case 4:
            return Format("%4d", s.GetTeamLossesAt(row));
        case 5:
            return Format("%4d", s.GetTeamOlympicPtsAt(row));
        case 6:
            return Format("%4d", s.GetTeamModOlympicPtsAt(row));
        case 7:
            return Format("%4d", s.GetTeamTotalPtsAt(row));
        case 8:
            return "Jack-Jill";
        default:
            return std::string();
    }
}

std::string SparseGridTable::TeamRoundText(int row, int column) const {
    if (statistic_ == nullptr) return std::string();
    const StatInfo& s = *statistic_;
    switch (column) {
        // The page labels column 2 "Pts": the team's total points.
        case 2:
            return Format("%4d", s.GetTeamTotalPtsAt(row));
        case 3:
            return Format("%4d", s.GetTeamWinsAt(row));
        case 4:
            return Format("%4d", s.GetTeamLossesAt(row));
        case 7:
            return Format("%4d", s.GetTeamOlympicPtsAt(row));
        default:
            return std::string();
    }
}

// Works out the number of quizzes that an individual's average is divided by. It dereferences
// statistic_, so callers check that first. A team missing from the statistic's team list counts as
// 1 quiz.
int SparseGridTable::TeamQuizCount(int row) const {
    const StatInfo& s = *statistic_;
    const std::string team = s.GetIndividualTeam(row);
    int quizzes = 1;
    for (int i = 0; i < s.GetTeamCount(); ++i) {
        if (s.GetTeamName(i) == team) {
            quizzes = s.GetTeamQuizzesAt(i);
            break;
        }
    }
    // Integer division: 12 quizzes become 3, and an all-star team missing from the list goes from
    // 1 to 0, which is why the average guards against a zero count.
    if (IsAllStarTeam(team)) quizzes /= 4;
    PropItems* properties =
        gTournamentModel != nullptr ? gTournamentModel->GetProperties() : nullptr;
    // A non-empty "indinherit" property of this statistic adds one quiz, after the division by
    // four, so it counts in full for all-star teams too.
    if (properties != nullptr && !properties->Get("/Stat/" + s.GetName() + "/indinherit").empty()) {
        ++quizzes;
    }
    return quizzes;
}

std::string SparseGridTable::IndividualText(int row, int column) const {
    if (statistic_ == nullptr) return std::string();
    const StatInfo& s = *statistic_;
    // Column 1 is the quizzer and column 2 the team, the positions ScoreSheetSearch::Run reads for
    // the individual pages.
    switch (column) {
        case 0:
            return Format("%3d", row + 1);
        case 1:
            return s.GetIndividualName(row);
        case 2:
            return s.GetIndividualTeam(row);
        case 3:
            // The first number is the count the average uses; the one in brackets is the quizzer's
            // own rounds.
            return Format("%2d (%2d)", TeamQuizCount(row), s.GetIndividualRoundsAt(row));
        case 4:
            return Format("%4d", s.GetIndividualScoreAt(row));
        case 5: {
            // An average over no quiz is shown as 0.00.
            const int quizzes = TeamQuizCount(row);
            const float average = quizzes != 0 ? static_cast<float>(s.GetIndividualScoreAt(row)) /
                                                     static_cast<float>(quizzes)
                                               : 0.0f;
            return Format("%.2f", static_cast<double>(average));
        }
        case 6:
            return Format("%3d", s.GetIndividualCorrectAt(row));
        case 7:
            return Format("%3d", s.GetIndividualErrorsAt(row));
        case 8:
            return Format("%3d", s.GetIndividualBonusPtsAt(row));
        case 9:
            return Format("%3d", s.GetIndividualBonusAttemptsAt(row));
        case 10:
            return Format("%3d", s.GetIndividualErrs16PlusAt(row));
        case 11:
            return Format("%3d", s.GetIndividualGeneralsAt(row));
        case 12:
            return Format("%3d", s.GetIndividualMemoryAt(row));
        case 13:
            return Format("%3d", s.GetIndividualAccordingAt(row));
        case 14:
            return Format("%3d", s.GetIndividualContextAt(row));
        case 15:
            return Format("%3d", s.GetIndividualSpecialAt(row));
        default:
            return std::string();
    }
}

std::string SparseGridTable::IndividualRoundText(int row, int column) const {
    // A negative column would pass the round check below with a round of -1, so it is turned away
    // here.
    if (statistic_ == nullptr || column < 0) return std::string();
    const StatInfo& s = *statistic_;
    switch (column) {
        case 0:
            return Format("%3d", row + 1);
        case 1:
            return s.GetIndividualName(row);
        case 2:
            return s.GetIndividualTeam(row);
        default:
            break;
    }
    // From column 3 on, each round takes three columns: name, score, errors. Columns 3, 4 and 5
    // belong to round 0 and column 7 is the score of round 1, since 7 / 3 - 1 = 1 and 7 % 3 = 1.
    const int round = column / 3 - 1;
    // Slots beyond the quizzer's own listed rounds stay empty.
    if (round >= s.GetIndividualRoundListCountAt(row)) return std::string();
    switch (column % 3) {
        case 0: {
            auto found = roundNames_.find(s.GetIndividualRoundTdrriAt(row, round));
            return found != roundNames_.end() ? found->second : std::string();
        }
        case 1:
            return Format("%d", s.GetIndividualRoundScoreAt(row, round));
        default:
            return Format("%d", s.GetIndividualRoundErrorsAt(row, round));
    }
}

void SparseGridTable::Notify(int message, int position, int count) {
    // A table not attached to a grid has nobody to tell, and a change of no lines needs no
    // message.
    if (count <= 0 || GetView() == nullptr) return;
    wxGridTableMessage note(this, message, position, count);
    GetView()->ProcessTableMessage(note);
}

// Drops the cells whose row (or column) lies in the dropped range and shifts those at or beyond
// from. Map keys cannot be changed in place, so a new map is built. Deleting rows 2 and 3 arrives
// as (true, 2, 2, 4, -2): row 5 becomes 3 and row 1 stays.
void SparseGridTable::Rekey(bool rows, int dropFrom, int dropCount, int from, int shift) {
    std::map<CellKey, std::string> moved;
    for (auto& [key, text] : cells_) {
        int row = key.first;
        int column = key.second;
        int& coordinate = rows ? row : column;
        // Both tests use the old coordinate, so the shift comes last; a dropCount of 0, as for an
        // insertion, drops nothing.
        if (coordinate >= dropFrom && coordinate < dropFrom + dropCount) continue;
        if (coordinate >= from) coordinate += shift;
        moved.emplace(CellKey{row, column}, std::move(text));
    }
    cells_.swap(moved);
}

bool SparseGridTable::HasCellsFrom(bool rows, int line) const {
    // Keys sort by row first, so one search with the smallest possible column finds the first cell
    // at or after the line. Columns are the second part of the key and need a scan of the cells.
    if (rows) return cells_.lower_bound(CellKey{line, INT_MIN}) != cells_.end();
    return std::any_of(cells_.begin(), cells_.end(),
                       [line](const auto& cell) { return cell.first.second >= line; });
}

// Empties the table but keeps the mode, the ids and the column labels. The old counts are saved
// first because the notifications need them after the members are already 0.
void SparseGridTable::Clear() {
    const int rows = rows_;
    const int columns = columns_;
    rows_ = 0;
    columns_ = 0;
    // A running total of removed rows, raised here and in DeleteLines; inserting rows does not
    // lower it.
    deletedRows_ += rows;
    cells_.clear();
    rowColourIndex_.clear();
    rowColours_.clear();
    rowColourPairs_.clear();
    // Colours of the page drawn before must not stay on the next one.
    if (GetAttrProvider() != nullptr) SetAttrProvider(new wxGridCellAttrProvider);
    Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, rows);
    Notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, 0, columns);
}

bool SparseGridTable::InsertLines(bool rows, size_t position, size_t count) {
    const int p = static_cast<int>(position);
    const int n = static_cast<int>(count);
    // Lines added at the end (a page's rows, added at once) move no cell.
    if (HasCellsFrom(rows, p)) Rekey(rows, 0, 0, p, n);
    // Rows past the end of the colour index count as uncoloured, so an insertion there needs no
    // entry. Inserted rows get -1, meaning no colour, and the colours below move down with their
    // rows.
    if (rows && p < static_cast<int>(rowColourIndex_.size())) {
        rowColourIndex_.insert(rowColourIndex_.begin() + p, static_cast<size_t>(n), -1);
    }
    (rows ? rows_ : columns_) += n;
    Notify(rows ? wxGRIDTABLE_NOTIFY_ROWS_INSERTED : wxGRIDTABLE_NOTIFY_COLS_INSERTED, p, n);
    return true;
}

bool SparseGridTable::DeleteLines(bool rows, size_t position, size_t count) {
    const int p = static_cast<int>(position);
    const int wanted = static_cast<int>(count);
    int& lines = rows ? rows_ : columns_;
    // Only lines that exist are taken away, so the grid's count follows the table's.
    const int n = std::max(0, std::min(wanted, lines - p));
    // Cells are dropped and shifted by the full wanted range, while the line count falls by the
    // clamped n. Deleting 5 rows at row 8 of 10 lowers the count by 2 and still clears cells
    // stored in rows 8 to 12.
    if (HasCellsFrom(rows, p)) Rekey(rows, p, wanted, p + wanted, -wanted);
    if (rows && p < static_cast<int>(rowColourIndex_.size())) {
        // The colour index may be shorter than the table, so the erased range is cut at its end.
        const int last = std::min(p + wanted, static_cast<int>(rowColourIndex_.size()));
        rowColourIndex_.erase(rowColourIndex_.begin() + p, rowColourIndex_.begin() + last);
    }
    lines -= n;
    if (rows) deletedRows_ += n;
    Notify(rows ? wxGRIDTABLE_NOTIFY_ROWS_DELETED : wxGRIDTABLE_NOTIFY_COLS_DELETED, p, n);
    return true;
}

bool SparseGridTable::InsertRows(size_t position, size_t count) {
    return InsertLines(true, position, count);
}

bool SparseGridTable::DeleteRows(size_t position, size_t count) {
    return DeleteLines(true, position, count);
}

bool SparseGridTable::InsertCols(size_t position, size_t count) {
    return InsertLines(false, position, count);
}

bool SparseGridTable::DeleteCols(size_t position, size_t count) {
    return DeleteLines(false, position, count);
}

wxString SparseGridTable::GetColLabelValue(int column) {
    // A column without a stored label shows its index.
    if (column >= 0 && column < static_cast<int>(labels_.size())) return labels_[column];
    return wxString::Format("%d", column);
}

wxGridCellAttr* SparseGridTable::GetAttr(int row, int column, wxGridCellAttr::wxAttrKind kind) {
    // A row's colours answer requests for the row or for any kind, ahead of the base class's
    // attributes. Requests for other kinds go to the base class.
    const bool rowKind = kind == wxGridCellAttr::Any || kind == wxGridCellAttr::Row;
    if (rowKind && row >= 0 && row < static_cast<int>(rowColourIndex_.size()) &&
        rowColourIndex_[row] >= 0) {
        wxGridCellAttr* attr = rowColours_[static_cast<size_t>(rowColourIndex_[row])].get();
        // The caller releases the attribute when done with it; without the extra reference that
        // would use up the one held by rowColours_.
        attr->IncRef();
        return attr;
    }
    return wxGridTableBase::GetAttr(row, column, kind);
}

void SparseGridTable::SetRowColours(int row, const wxColour& text, const wxColour& background) {
    if (row < 0 || row >= rows_) return;
    // Rows with the same colour pair share one attribute. The index offered to emplace is the
    // place the new attribute takes when it is appended just below, so the two steps must stay
    // together. For a known pair, found holds the earlier index.
    auto [found, added] = rowColourPairs_.emplace(
        std::make_pair(text.GetRGBA(), background.GetRGBA()), static_cast<int>(rowColours_.size()));
    if (added) {
        // The null font and invalid alignments leave those settings to the grid's defaults.
        rowColours_.emplace_back(
            new wxGridCellAttr(text, background, wxNullFont, wxALIGN_INVALID, wxALIGN_INVALID));
    }
    const int index = found->second;
    // The index grows to the full row count on demand. The range check above ensures that row then
    // lies inside it.
    if (row >= static_cast<int>(rowColourIndex_.size())) rowColourIndex_.resize(rows_, -1);
    rowColourIndex_[static_cast<size_t>(row)] = index;
}

void SparseGridTable::SetColLabelValue(int column, const wxString& label) {
    if (column < 0) return;
    // Fills skipped columns with numbers counted from 1. Labelling column 3 of an empty list
    // stores "1" to "4", and then the label replaces "4".
    while (column >= static_cast<int>(labels_.size())) {
        labels_.push_back(wxString::Format("%d", static_cast<int>(labels_.size()) + 1));
    }
    labels_[column] = label;
}
