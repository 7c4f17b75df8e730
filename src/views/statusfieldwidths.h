#pragma once

// How the tournament window's status bar shares its width among its fields, so that each text
// is read whole where the bar has room for it.
//
// Every field asks for its text's width plus a margin, rounded up to a step (an empty field
// for the margin alone), so that a text that grows by a digit does not move the fields each
// time. When the bar is wider than all asks together, every field gets what it asks and the
// stretching field gets the rest as well. When it is narrower, fields give up room in order of
// their rank, the lowest rank first, each down to the margin (an empty field to nothing), until
// the rest fits; what still does not fit is cut from the highest ranks last.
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

    // The widths in pixels, one per field, summing to barWidth (or to the margins of the
    // fields with a text when the bar is narrower than they are).
    static std::vector<int> Compute(const std::vector<StatusField>& fields, int barWidth,
                                    int stretching);
};
