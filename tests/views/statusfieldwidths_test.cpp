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
        {"too narrow: the empty fields, then the idle counters give way to the web server and "
         "the network",
         {{0, 2}, {0, 1}, {120, 0}, {0, 3}, {200, 4}, {280, 5}},
         600,
         {0, 0, 72, 0, 224, 304}},
        {"a fresh start's 600 pixels with the audit's text: the web server and the network whole",
         {{0, 2}, {0, 1}, {110, 0}, {140, 3}, {215, 4}, {280, 5}},
         600,
         {0, 0, 0, 56, 240, 304}},
        {"far too narrow: the fields ranked above give way after, all of their room first",
         {{0, 2}, {0, 1}, {120, 0}, {300, 3}, {200, 4}, {280, 5}},
         700,
         {0, 0, 0, 172, 224, 304}},
        {"narrower still: the web server's field gives way before the network's",
         {{0, 2}, {0, 1}, {120, 0}, {0, 3}, {200, 4}, {280, 5}},
         500,
         {0, 0, 0, 0, 196, 304}},
        {"narrower than the texts: the highest rank keeps what there is, and a field that "
         "would keep less than its margin gives all of it",
         {{10, 0}, {10, 1}, {10, 2}},
         50,
         {0, 0, 50}},
        {"a field left less than its margin gives it to the stretching field",
         {{0, 2}, {0, 1}, {120, 0}, {100, 3}, {200, 4}, {280, 5}},
         670,
         {0, 0, 0, 142, 224, 304}},
        {"the counters keep their margin or nothing; with the stretching field empty, the "
         "highest rank takes what they gave beyond the need",
         {{0, 2}, {0, 1}, {150, 0}, {0, 3}, {200, 4}, {240, 5}},
         510,
         {0, 0, 0, 0, 224, 286}},
        {"narrower than a margin: no field shows",
         {{0, 2}, {0, 1}, {120, 0}, {0, 3}, {200, 4}, {280, 5}},
         20,
         {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<int> widths = StatusFieldWidths::Compute(c.fields, c.barWidth, 3);
        EXPECT_EQ(c.widths, widths) << c.what;
        if (c.barWidth >= kMargin) {
            EXPECT_EQ(c.barWidth, std::accumulate(widths.begin(), widths.end(), 0)) << c.what;
        }
        for (size_t i = 0; i < widths.size(); ++i) {
            // Less than the margin is no room to draw in: the toolkit's rectangle inside the
            // field's borders would be empty or of negative width.
            EXPECT_TRUE(widths[i] == 0 || widths[i] >= kMargin)
                << c.what << ": field " << i << " " << widths[i];
        }
        for (size_t i = 0; i < widths.size(); ++i) {
            if (c.fields[i].textWidth <= 0 || widths[i] >= c.fields[i].textWidth + kMargin) {
                continue;
            }
            // A text cut short leaves no room to an empty field or to a text of a lower rank.
            for (size_t j = 0; j < widths.size(); ++j) {
                if (c.fields[j].textWidth <= 0 || c.fields[j].rank < c.fields[i].rank) {
                    EXPECT_EQ(0, widths[j]) << c.what << ": field " << j;
                }
            }
        }
    }
}

}  // namespace
