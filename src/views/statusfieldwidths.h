#pragma once

// How the tournament window's status bar shares its width among its fields, so that each text
// is read whole where the bar has room for it.
//
// Every field asks for its text's width plus a margin, rounded up to a step (an empty field
// for the margin alone), so that a text that grows by a digit does not move the fields each
// time. When the bar is wider than all asks together, every field gets what it asks and the
// stretching field gets the rest as well. When it is narrower, the empty fields give up their
// room first, then the fields with a text in order of their rank, the lowest rank first, each
// all of its room before a field of a higher rank gives up any, until the rest fits: a text of
// a higher rank is never cut short while one of a lower rank still shows. A field keeps either
// none of its room or at least kMargin; what the last field to give way gives beyond the need
// goes to the stretching field when that shows, else to the field of the highest rank.
//
// Pure function; any thread.

#include <vector>

struct StatusField {
    int textWidth = 0;  // pixels; 0 for an empty field
    int rank = 0;       // fields of a lower rank give up their room first
};

class StatusFieldWidths {
  public:
    static constexpr int kMargin = 24;
    static constexpr int kStep = 16;

    // The widths in pixels, one per field, each 0 or at least kMargin, summing to barWidth
    // (all 0 when barWidth is below kMargin).
    static std::vector<int> Compute(const std::vector<StatusField>& fields, int barWidth,
                                    int stretching);
};
