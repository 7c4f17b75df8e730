#pragma once

// One team's counters and score-sheet cells in the quiz under way, found by the team's name
// (GenericModel::FindTeamRecord). The match model owns every record; the rescoring fills
// them. Main thread only, like the model.

#include <cstdint>
#include <string>

class TeamRecord {
  public:
    // Cells per record, indexed by question number.
    static constexpr int kCellCount = 50;

    explicit TeamRecord(const std::string& name);

    const std::string& GetName() const { return name_; }

    int GetTimeOuts() const { return timeOuts_; }
    void SetTimeOuts(int value) { timeOuts_ = value; }
    int GetFouls() const { return fouls_; }
    void SetFouls(int value) { fouls_ = value; }
    int GetErrors() const { return errors_; }
    void SetErrors(int value) { errors_ = value; }
    int GetCorrect() const { return correct_; }
    void SetCorrect(int value) { correct_ = value; }
    int GetScore() const { return score_; }
    void SetScore(int value) { score_ = value; }
    int64_t GetOvertimeValue() const { return overtimeValue_; }
    void SetOvertimeValue(int64_t value) { overtimeValue_ = value; }
    int GetOverruledChallenges() const { return overruledChallenges_; }
    void SetOverruledChallenges(int value) { overruledChallenges_ = value; }
    const std::string& GetInitials() const { return initials_; }
    void SetInitials(const std::string& initials) { initials_ = initials; }

    // Cells outside 0..49: setting does nothing, reading gives "".
    std::string GetRunningScore(int question) const;
    void SetRunningScore(int question, const std::string& text);
    std::string GetPoints(int question) const;
    void SetPoints(int question, const std::string& text);

  private:
    std::string name_;
    int timeOuts_ = 0;
    int fouls_ = 0;
    int errors_ = 0;
    int correct_ = 0;
    int score_ = 0;
    int64_t overtimeValue_ = 0;
    int overruledChallenges_ = 0;
    std::string runningScores_[kCellCount];
    std::string points_[kCellCount];
    std::string initials_;
};
