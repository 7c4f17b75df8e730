/*
 * Each cell access tests the question number against kCellCount first, so 49 reaches the last cell
 * and 50 reaches none.
 */
#include "model/quizzerrecord.h"

QuizzerRecord::QuizzerRecord(const std::string& teamName, const std::string& name)
    : teamName_(teamName), name_(name) {}

std::string QuizzerRecord::GetCell(int question) const {
    return question >= 0 && question < kCellCount ? cells_[question] : std::string();
}

void QuizzerRecord::SetCell(int question, const std::string& text) {
    if (question >= 0 && question < kCellCount) cells_[question] = text;
}
