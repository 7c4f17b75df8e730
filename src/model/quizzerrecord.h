#pragma once

// One quizzer's counters and score-sheet cells in the quiz under way, found by the team's
// name and the quizzer's name together (GenericModel::FindQuizzerRecord), so the counters
// follow the name and not the seat. The match model owns every record; the rescoring fills
// them. Main thread only, like the model.

#include <string>

class QuizzerRecord {
  public:
    // Cells per record, indexed by question number.
    static constexpr int kCellCount = 50;

    QuizzerRecord(const std::string& teamName, const std::string& name);

    const std::string& GetTeamName() const { return teamName_; }
    const std::string& GetName() const { return name_; }

    int GetFouls() const { return fouls_; }
    void SetFouls(int value) { fouls_ = value; }
    // Toss-up errors.
    int GetErrors() const { return errors_; }
    void SetErrors(int value) { errors_ = value; }
    // The "Errs 16+/5+" count that the statistics read.
    int GetErrorsAlt() const { return errs16Plus_; }
    void SetErrorsAlt(int value) { errs16Plus_ = value; }
    int GetCorrect() const { return correct_; }
    void SetCorrect(int value) { correct_ = value; }
    // Bonus points, as the statistics read it.
    int GetCounterA() const { return counterA_; }
    void SetCounterA(int value) { counterA_ = value; }
    // Bonus attempts, as the statistics read it.
    int GetCounterB() const { return counterB_; }
    void SetCounterB(int value) { counterB_ = value; }
    // The seat the quizzer started the quiz in, -1 when not known.
    int GetStartSeat() const { return startSeat_; }
    void SetStartSeat(int seat) { startSeat_ = seat; }

    // Cells outside 0..49: setting does nothing, reading gives "".
    std::string GetCell(int question) const;
    void SetCell(int question, const std::string& text);

  private:
    std::string teamName_;
    std::string name_;
    int fouls_ = 0;
    int errors_ = 0;
    int errs16Plus_ = 0;
    int correct_ = 0;
    int counterA_ = 0;
    int counterB_ = 0;
    int startSeat_ = -1;
    std::string cells_[kCellCount];
};
