/*
 * Keeps a team's two columns of per-question texts behind one shared range test.
 */
#include "model/teamrecord.h"

namespace {

// True for 0 through 49; -1 and 50 fail. Both arrays are sized by kCellCount, so this one test
// fits either.
bool IsCell(int question) { return question >= 0 && question < TeamRecord::kCellCount; }

}  // namespace

TeamRecord::TeamRecord(const std::string& name) : name_(name) {}

std::string TeamRecord::GetRunningScore(int question) const {
    return IsCell(question) ? runningScores_[question] : std::string();
}

void TeamRecord::SetRunningScore(int question, const std::string& text) {
    if (IsCell(question)) runningScores_[question] = text;
}

std::string TeamRecord::GetPoints(int question) const {
    return IsCell(question) ? points_[question] : std::string();
}

void TeamRecord::SetPoints(int question, const std::string& text) {
    if (IsCell(question)) points_[question] = text;
}
