/*
 * Checks a text against the last one that passed and against a count for the current second; a
 * refused text does not restart the repeat wait.
 */
#include "interfaces/logthrottle.h"

LogThrottle::LogThrottle(int perSecond, int repeatSeconds)
    : perSecond_(perSecond), repeatSeconds_(repeatSeconds) {}

bool LogThrottle::Allow(const std::string& text, int64_t nowSeconds) {
    if (nowSeconds != second_) {
        second_ = nowSeconds;
        passedThisSecond_ = 0;
    }
    // INT64_MIN means nothing has passed yet; testing it first keeps the subtraction from
    // overflowing.
    bool fresh =
        text != lastText_ || lastPassed_ == INT64_MIN || nowSeconds - lastPassed_ >= repeatSeconds_;
    if (!fresh || passedThisSecond_ >= perSecond_) {
        ++heldBack_;
        return false;
    }
    ++passedThisSecond_;
    lastText_ = text;
    lastPassed_ = nowSeconds;
    return true;
}

int LogThrottle::TakeHeldBack() {
    int count = heldBack_;
    heldBack_ = 0;
    return count;
}
