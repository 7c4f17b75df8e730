/*
 * Turns the model's jump flags, or the controller's bonus seats, into rows to rule on, and holds
 * each row's ruling until it is read back. Toggles and keys both end in SetCorrect, which sets the
 * two flags of a row to opposite values. Results reports a row without a ruling as not correct, so
 * AllRuled has to hold before its answer can be relied on.
 */
#include "dialogs/jumprulingrows.h"

#include <algorithm>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"

JumpRulingRows::JumpRulingRows(bool bonusMode) : bonusMode_(bonusMode) {
    if (gModel == nullptr) return;
    const int teams = gModel->GetTeamCount();
    const int seats = gModel->GetSeatsPerTeam();
    for (int team = 0; team < teams; ++team) {
        if (gModel->CountJumped(team) > 1) tieLayout_ = true;
    }
    for (int team = 0; team < teams; ++team) {
        Row row;
        row.team = team;
        for (int seat = 0; seat < seats; ++seat) {
            const bool candidate =
                bonusMode_ ? gController != nullptr && gController->IsBonusSeat(team, seat)
                           : gModel->HasJumped(team, seat) != 0;
            if (!candidate) continue;
            std::string name = gModel->GetQuizzerName(team, seat);
            if (!name.empty()) row.candidates.push_back({seat, name});
        }
        if (!row.candidates.empty()) rows_.push_back(row);
    }
    labelShare_ = std::max(1, static_cast<int>(rows_.size()));
}

void JumpRulingRows::SetCorrect(int index, bool correct) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    rows_[index].correct = correct;
    rows_[index].error = !correct;
}

bool JumpRulingRows::PressToggle(int id) {
    // Id 6825 gives offset 3: the division picks row 1 and the odd remainder makes it Error.
    const int offset = id - kFirstToggleId;
    if (offset < 0 || offset >= 2 * static_cast<int>(rows_.size())) return false;
    SetCorrect(offset / 2, offset % 2 == 0);
    return true;
}

void JumpRulingRows::Select(int index, int selection) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    // The constructor drops teams without candidates, so last is at least 0 and the clamp has a
    // valid range.
    const int last = static_cast<int>(rows_[index].candidates.size()) - 1;
    rows_[index].selection = std::clamp(selection, 0, last);
}

void JumpRulingRows::GoodBad(bool good, int& cursor, int teamCount) {
    if (!bonusMode_) cursor = 0;
    if (cursor >= 0 && cursor < static_cast<int>(rows_.size())) SetCorrect(cursor, good);
    // In bonus mode with three teams the cursor runs 0, 1, 0. A cursor beyond the rows rules
    // nothing but still moves on.
    cursor = teamCount > 2 ? (cursor + 1) % (teamCount - 1) : 0;
    if (!bonusMode_) cursor = 0;
}

bool JumpRulingRows::AllRuled() const {
    return std::all_of(rows_.begin(), rows_.end(),
                       [](const Row& row) { return row.correct || row.error; });
}

std::vector<JumpRulingRows::Result> JumpRulingRows::Results() const {
    std::vector<Result> results;
    for (const Row& row : rows_) {
        for (int i = 0; i < static_cast<int>(row.candidates.size()); ++i) {
            if (tieLayout_ && i != row.selection) continue;
            results.push_back({row.team, row.candidates[i].seat, row.correct});
        }
    }
    return results;
}
