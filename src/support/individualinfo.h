#pragma once

// One quizzer's entry in the standings of a statistic, with the quizzer's result in each game.
//
// A plain value owned by its StatInfo; it has no lock of its own.

#include <cstdint>
#include <string>
#include <vector>

// The quizzer's points and errors in one game.
struct IndividualRound {
    int32_t tdrri = 0;
    int32_t points = 0;
    int32_t errors = 0;
};

class IndividualInfo {
  public:
    IndividualInfo(const std::string& team, const std::string& name);

    std::string GetName() const { return name_; }
    std::string GetTeam() const { return team_; }

    int32_t GetRounds() const { return rounds_; }
    void SetRounds(int32_t value) { rounds_ = value; }
    int32_t GetScore() const { return score_; }
    void SetScore(int32_t value) { score_ = value; }
    int32_t GetBonusPts() const { return bonusPts_; }
    void SetBonusPts(int32_t value) { bonusPts_ = value; }
    int32_t GetBonusAttempts() const { return bonusAttempts_; }
    void SetBonusAttempts(int32_t value) { bonusAttempts_ = value; }
    int32_t GetCorrect() const { return correct_; }
    void SetCorrect(int32_t value) { correct_ = value; }
    int32_t GetErrors() const { return errors_; }
    void SetErrors(int32_t value) { errors_ = value; }
    int32_t GetErrs16Plus() const { return errs16Plus_; }
    void SetErrs16Plus(int32_t value) { errs16Plus_ = value; }
    int32_t GetGenerals() const { return generals_; }
    void SetGenerals(int32_t value) { generals_ = value; }
    int32_t GetMemory() const { return memory_; }
    void SetMemory(int32_t value) { memory_ = value; }
    int32_t GetAccording() const { return according_; }
    void SetAccording(int32_t value) { according_ = value; }
    int32_t GetContext() const { return context_; }
    void SetContext(int32_t value) { context_ = value; }
    int32_t GetSpecial() const { return special_; }
    void SetSpecial(int32_t value) { special_ = value; }

    // Points per round in hundredths (score * 100 / rounds, cut toward zero); 0 without rounds.
    int32_t GetAverage() const;

    // The rounds are kept ordered by points (more first), then errors (fewer first). An index
    // outside the list gives 0.
    int32_t GetRoundCount() const { return static_cast<int32_t>(roundList_.size()); }
    int32_t GetRoundTdrri(int index) const;
    int32_t GetRoundScore(int index) const;
    int32_t GetRoundErrors(int index) const;
    // Sets the points / errors of the round of that game, adding the round (other value 0)
    // when there is none, and restores the order.
    void SetRoundScore(int32_t tdrri, int32_t points);
    void SetRoundErrors(int32_t tdrri, int32_t errors);
    // For each round in turn, SetRoundScore and then SetRoundErrors of its game: the list ends
    // as those calls leave it (made in one sort when the list was empty and each game comes
    // once).
    void AddRounds(const std::vector<IndividualRound>& rounds);
    void SortRounds();

  private:
    // The index of the round of the game, appended when there is none.
    size_t RoundOf(int32_t tdrri);
    // Moves the round at index to where SortRounds would put it; the others are in order.
    void SettleRound(size_t index);
    const IndividualRound* RoundAt(int index) const;

    std::string name_;
    std::string team_;
    int32_t rounds_ = 0;
    int32_t score_ = 0;
    int32_t bonusPts_ = 0;
    int32_t bonusAttempts_ = 0;
    int32_t correct_ = 0;
    int32_t errors_ = 0;
    int32_t errs16Plus_ = 0;
    int32_t generals_ = 0;
    int32_t memory_ = 0;
    int32_t according_ = 0;
    int32_t context_ = 0;
    int32_t special_ = 0;
    std::vector<IndividualRound> roundList_;
};
