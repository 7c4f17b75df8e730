#pragma once

// One team's entry in the standings of a statistic.
//
// A plain value owned by its StatInfo; it has no lock of its own (the statistics computation
// holds the office's statistics lock while it fills and ranks the entries).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TeamInfo {
  public:
    explicit TeamInfo(const std::string& name);

    std::string GetName() const { return name_; }
    int32_t GetWins() const { return wins_; }
    void SetWins(int32_t value) { wins_ = value; }
    int32_t GetLosses() const { return losses_; }
    void SetLosses(int32_t value) { losses_ = value; }
    int32_t GetQuizzes() const { return quizzes_; }
    void SetQuizzes(int32_t value) { quizzes_ = value; }
    int32_t GetModOlympicPts() const { return modOlympicPts_; }
    void SetModOlympicPts(int32_t value) { modOlympicPts_ = value; }
    int32_t GetOlympicPts() const { return olympicPts_; }
    void SetOlympicPts(int32_t value) { olympicPts_ = value; }
    int32_t GetTotalPts() const { return totalPts_; }
    void SetTotalPts(int32_t value) { totalPts_ = value; }
    // Working value of the ranking.
    int32_t GetTieGroup() const { return tieGroup_; }
    void SetTieGroup(int32_t value) { tieGroup_ = value; }

    // Head-to-head values by opponent name (exact text). Reading an opponent without a value
    // records it with 0.
    int32_t GetHeadToHead(const std::string& opponent);
    void SetHeadToHead(const std::string& opponent, int32_t value);
    int32_t GetHeadToHeadTotal() const;
    // The sum of its values against each listed name; names without a value (its own name
    // included) count 0 and are recorded with 0.
    int32_t GetHeadToHeadAgainst(const std::vector<std::string>& opponents);

    // Makes the process-wide lock for team entries once; start-up calls it. No operation of
    // a team entry takes it.
    static void Init();

  private:
    std::string name_;
    int32_t wins_ = 0;
    int32_t losses_ = 0;
    int32_t quizzes_ = 0;
    int32_t modOlympicPts_ = 0;
    int32_t olympicPts_ = 0;
    int32_t totalPts_ = 0;
    std::map<std::string, int32_t> headToHead_;
    int32_t tieGroup_ = 0;
};
