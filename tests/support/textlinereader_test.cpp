#include "support/textlinereader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A refused line in an import's log: whole when short, cut at the limit when long, never in the
// middle of a UTF-8 character, and never with its line end.
TEST(TextLineReader, ARefusedLineIsShownWithoutItsEndAndCutWhenLong) {
    const size_t limit = TextLineReader::kShownLineLength;
    const std::string exact(limit, 'x');
    // "é" (C3 A9) across the limit: the cut goes before it.
    const std::string accented = std::string(limit - 1, 'x') + "\xc3\xa9" + "tail";
    const struct {
        const char* what;
        std::string piece;
        std::string shown;
    } cases[] = {
        {"short, with CR LF", "\"Room 9\",\"x\"\r\n", "\"Room 9\",\"x\""},
        {"exactly the limit", exact + "\n", exact},
        {"longer: cut and marked", exact + "yz\n", exact + "..."},
        {"a character across the limit", accented, std::string(limit - 1, 'x') + "..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, TextLineReader::ShownInLog(c.piece)) << c.what;
    }
}

}  // namespace
