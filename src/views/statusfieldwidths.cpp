#include "views/statusfieldwidths.h"

#include <algorithm>
#include <numeric>

std::vector<int> StatusFieldWidths::Compute(const std::vector<StatusField>& fields, int barWidth,
                                            int stretching) {
    std::vector<int> widths;
    widths.reserve(fields.size());
    for (const StatusField& field : fields) {
        const int wanted = field.textWidth > 0 ? field.textWidth + kMargin : kMargin;
        widths.push_back((wanted + kStep - 1) / kStep * kStep);
    }
    int excess = std::accumulate(widths.begin(), widths.end(), 0) - barWidth;
    if (excess <= 0) {
        if (stretching >= 0 && stretching < static_cast<int>(widths.size())) {
            widths[stretching] -= excess;
        }
        return widths;
    }
    // Empty fields first, as they have nothing to show; then the texts by rank, each field
    // giving up all of its room before one of a higher rank is cut.
    std::vector<size_t> order(fields.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool emptyA = fields[a].textWidth <= 0;
        const bool emptyB = fields[b].textWidth <= 0;
        if (emptyA != emptyB) return emptyA;
        return fields[a].rank < fields[b].rank;
    });
    for (size_t index : order) {
        if (excess <= 0) break;
        // A field keeps its margin or nothing: less leaves no room even for the ellipsis, and
        // a field narrower than its borders has nothing inside to draw.
        int given = std::min(excess, widths[index]);
        if (widths[index] - given < kMargin) given = widths[index];
        widths[index] -= given;
        excess -= given;
    }
    if (excess < 0) {
        // What the last field gave beyond the need goes to a field that shows: the stretching
        // one, else the one of the highest rank.
        int taker = -1;
        if (stretching >= 0 && stretching < static_cast<int>(widths.size()) &&
            widths[stretching] > 0) {
            taker = stretching;
        }
        for (auto index = order.rbegin(); taker < 0 && index != order.rend(); ++index) {
            if (widths[*index] > 0) taker = static_cast<int>(*index);
        }
        if (taker >= 0) widths[taker] -= excess;
    }
    return widths;
}
