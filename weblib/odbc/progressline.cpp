/*
 * Backspaces over the text shown last and writes the new one, whose length last_ keeps for the
 * next erase.
 */
#include "weblib/odbc/progressline.h"

#include <cstdio>

void ProgressLine::show(const std::string& text) {
    erase();
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    last_ = text;
}

void ProgressLine::erase() {
    std::fputs(std::string(last_.size(), '\b').c_str(), stdout);
    std::fflush(stdout);
    last_.clear();
}
