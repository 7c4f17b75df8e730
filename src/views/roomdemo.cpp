/*
 * Works out a demo label's next text from the text it shows now, so the label itself is the only
 * state. Each function reads its numbers from the text, steps or resets them and formats them
 * again.
 */
#include "views/roomdemo.h"

#include <cstdlib>

namespace roomdemo {

namespace {

// The number at the start of the text (after blanks), 0 when there is none.
int NumberAt(const std::string& text, size_t from) {
    // Keeps a short text, such as "3" read from offset 2, from being read past its end.
    if (from >= text.size()) return 0;
    return std::atoi(text.c_str() + from);
}

}  // namespace

std::string NextQuestion(const std::string& text) {
    int question = NumberAt(text, 0) + 1;
    if (question > 20) question = 1;
    return std::to_string(question);
}

std::string NextScore(const std::string& text) {
    const int score = NumberAt(text, 0);
    return std::to_string(score < 480 ? score + 10 : -100);
}

std::string NextCounter(const std::string& text, int choice) {
    int correct = NumberAt(text, 0);
    // Offset 2 relies on a one-digit first number, which holds because it never leaves here above
    // 4.
    int errors = NumberAt(text, 2);
    if (choice == 0) {
        ++correct;
        if (correct > 4 || errors > 2) correct = errors = 0;
    } else if (choice == 1) {
        ++errors;
        if (errors > 3 || correct > 3) correct = errors = 0;
    } else if (errors > 2 || correct > 3) {
        correct = errors = 0;
    }
    return std::to_string(correct) + "/" + std::to_string(errors);
}

}  // namespace roomdemo
