#include "views/statusfieldwidths.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

constexpr int kMargin = StatusFieldWidths::kMargin;

// The tournament window's six fields: web build, export, idle counters, loading, web server,
// network, ranked as the window ranks them (the network and a web server problem last to
// give up room).
struct Case {
    const char* what;
    std::vector<StatusField> fields;
    int barWidth;
    std::vector<int> widths;
};

TEST(StatusFieldWidths, EachTextGetsItsRoomAndTheLowestRanksGiveWayFirst) {
    const Case cases[] = {
        {"room for all: each its text and margin in steps of 16, the rest to the loading field",
         {{0, 2}, {0, 1}, {120, 0}, {0, 3}, {200, 4}, {280, 5}},
         1000,
         {32, 32, 144, 264, 224, 304}},
        {"a digit more that stays within its step moves nothing",
         {{0, 2}, {0, 1}, {125, 0}, {0, 3}, {200, 4}, {280, 5}},
         1000,
         {32, 32, 160, 248, 224, 304}},
        {"too narrow: the idle counters and the empty fields give way to the web server and the "
         "network",
         {{0, 2}, {0, 1}, {120, 0}, {0, 3}, {200, 4}, {280, 5}},
         600,
         {16, 0, 24, 32, 224, 304}},
        {"far too narrow: the ones ranked above give way after, down to their margins",
         {{0, 2}, {0, 1}, {120, 0}, {300, 3}, {200, 4}, {280, 5}},
         700,
         {0, 0, 24, 148, 224, 304}},
        {"narrower still: the web server's field gives way before the network's",
         {{0, 2}, {0, 1}, {120, 0}, {0, 3}, {200, 4}, {280, 5}},
         500,
         {0, 0, 24, 0, 172, 304}},
        {"narrower than the margins: every field keeps its margin",
         {{10, 0}, {10, 1}, {10, 2}},
         50,
         {kMargin, kMargin, kMargin}},
    };
    for (const Case& c : cases) {
        const std::vector<int> widths = StatusFieldWidths::Compute(c.fields, c.barWidth, 3);
        EXPECT_EQ(c.widths, widths) << c.what;
        if (c.barWidth >= static_cast<int>(c.fields.size()) * kMargin) {
            EXPECT_EQ(c.barWidth, std::accumulate(widths.begin(), widths.end(), 0)) << c.what;
        }
        for (size_t i = 0; i < widths.size(); ++i) {
            const bool fitsWhole = widths[i] >= c.fields[i].textWidth + kMargin;
            // A field cut short is never one of a higher rank than a field left whole that
            // still holds more than its margin.
            for (size_t j = 0; j < widths.size() && !fitsWhole; ++j) {
                if (c.fields[j].rank < c.fields[i].rank && c.fields[j].textWidth > 0) {
                    EXPECT_LE(widths[j], kMargin) << c.what << ": field " << j;
                }
            }
        }
    }
}

}  // namespace
