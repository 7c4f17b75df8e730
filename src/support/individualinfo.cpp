#include "support/individualinfo.h"

#include <algorithm>

IndividualInfo::IndividualInfo(const std::string& team, const std::string& name)
    : name_(name), team_(team) {}

int32_t IndividualInfo::GetAverage() const {
    if (rounds_ <= 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(score_) * 100 / rounds_);
}

const IndividualRound* IndividualInfo::RoundAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= roundList_.size()) return nullptr;
    return &roundList_[static_cast<size_t>(index)];
}

int32_t IndividualInfo::GetRoundTdrri(int index) const {
    const IndividualRound* round = RoundAt(index);
    return round ? round->tdrri : 0;
}

int32_t IndividualInfo::GetRoundScore(int index) const {
    const IndividualRound* round = RoundAt(index);
    return round ? round->points : 0;
}

int32_t IndividualInfo::GetRoundErrors(int index) const {
    const IndividualRound* round = RoundAt(index);
    return round ? round->errors : 0;
}

IndividualRound& IndividualInfo::RoundOf(int32_t tdrri) {
    for (IndividualRound& round : roundList_) {
        if (round.tdrri == tdrri) return round;
    }
    roundList_.push_back(IndividualRound{tdrri, 0, 0});
    return roundList_.back();
}

void IndividualInfo::SetRoundScore(int32_t tdrri, int32_t points) {
    RoundOf(tdrri).points = points;
    SortRounds();
}

void IndividualInfo::SetRoundErrors(int32_t tdrri, int32_t errors) {
    RoundOf(tdrri).errors = errors;
    SortRounds();
}

void IndividualInfo::SortRounds() {
    // Stable, so rounds alike in points and errors keep their order.
    std::stable_sort(roundList_.begin(), roundList_.end(),
                     [](const IndividualRound& a, const IndividualRound& b) {
                         if (a.points != b.points) return a.points > b.points;
                         return a.errors < b.errors;
                     });
}
