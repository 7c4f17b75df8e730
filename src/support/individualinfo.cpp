#include "support/individualinfo.h"

#include <algorithm>
#include <vector>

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

size_t IndividualInfo::RoundOf(int32_t tdrri) {
    for (size_t i = 0; i < roundList_.size(); ++i) {
        if (roundList_[i].tdrri == tdrri) return i;
    }
    roundList_.push_back(IndividualRound{tdrri, 0, 0});
    return roundList_.size() - 1;
}

void IndividualInfo::SetRoundScore(int32_t tdrri, int32_t points) {
    const size_t index = RoundOf(tdrri);
    roundList_[index].points = points;
    SettleRound(index);
}

void IndividualInfo::SetRoundErrors(int32_t tdrri, int32_t errors) {
    const size_t index = RoundOf(tdrri);
    roundList_[index].errors = errors;
    SettleRound(index);
}

namespace {

bool RoundBefore(const IndividualRound& a, const IndividualRound& b) {
    if (a.points != b.points) return a.points > b.points;
    return a.errors < b.errors;
}

}  // namespace

void IndividualInfo::AddRounds(const std::vector<IndividualRound>& rounds) {
    bool eachGameOnce = roundList_.empty();
    if (eachGameOnce) {
        std::vector<int32_t> games;
        games.reserve(rounds.size());
        for (const IndividualRound& round : rounds) games.push_back(round.tdrri);
        std::sort(games.begin(), games.end());
        eachGameOnce = std::adjacent_find(games.begin(), games.end()) == games.end();
    }
    if (!eachGameOnce) {
        for (const IndividualRound& round : rounds) {
            SetRoundScore(round.tdrri, round.points);
            SetRoundErrors(round.tdrri, round.errors);
        }
        return;
    }
    // Each new round goes in as (points, 0) after every round alike with that, then moves to
    // its errors: before the rounds alike with it when it has errors, after them when not. So
    // among rounds alike in points and errors, the later stands first when they have errors
    // and last when they have none.
    std::vector<size_t> order(rounds.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (RoundBefore(rounds[a], rounds[b])) return true;
        if (RoundBefore(rounds[b], rounds[a])) return false;
        return rounds[a].errors > 0 ? a > b : a < b;
    });
    roundList_.reserve(rounds.size());
    for (size_t i : order) roundList_.push_back(rounds[i]);
}

void IndividualInfo::SettleRound(size_t index) {
    // A stable sort of the list would put the round after every round that sorts before it
    // and, among the rounds alike with it, where it stood among them; a whole sort for every
    // change costs a quizzer of a hundred rounds a hundred sorts.
    const IndividualRound changed = roundList_[index];
    roundList_.erase(roundList_.begin() + static_cast<std::ptrdiff_t>(index));
    const auto low = std::lower_bound(roundList_.begin(), roundList_.end(), changed, RoundBefore);
    const auto high = std::upper_bound(low, roundList_.end(), changed, RoundBefore);
    const size_t first = static_cast<size_t>(low - roundList_.begin());
    const size_t last = static_cast<size_t>(high - roundList_.begin());
    const size_t place = std::clamp(index, first, last);
    roundList_.insert(roundList_.begin() + static_cast<std::ptrdiff_t>(place), changed);
}

void IndividualInfo::SortRounds() {
    // Stable, so rounds alike in points and errors keep their order.
    std::stable_sort(roundList_.begin(), roundList_.end(), RoundBefore);
}
