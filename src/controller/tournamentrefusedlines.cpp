#include "controller/tournamentrefusedlines.h"

#include <utility>

#include "support/textlinereader.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

TournamentRefusedLines::TournamentRefusedLines(std::string source) : source_(std::move(source)) {}

void TournamentRefusedLines::Refuse(int lineNumber, const char* reason, const std::string& line) {
    // A file of bad lines must not flood the log: the first ones show what is wrong.
    if (++count_ > kLogged) return;
    LogWarning("%s: line %d refused (%s): %s", source_.c_str(), lineNumber, reason,
               TextLineReader::ShownInLog(line).c_str());
}

void TournamentRefusedLines::LogCount(int refused, int lines) const {
    if (refused > 0) LogWarning("%s: %d of %d lines refused", source_.c_str(), refused, lines);
}

std::string TournamentRefusedLines::Message(int refused, int lines) {
    return FormatText("%d of %d lines were refused; the log names the first ones.", refused, lines);
}
