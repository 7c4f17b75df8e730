#include "views/gamesort.h"

#include <cstdlib>
#include <utility>

namespace {

// Negative, zero or positive as a sorts before, with or after b.
int CompareTexts(const std::string& a, const std::string& b) {
    long numberA = std::atol(a.c_str());
    long numberB = std::atol(b.c_str());
    if (numberA >= 1 && numberB >= 1) return numberA < numberB ? -1 : numberA > numberB ? 1 : 0;
    return a.compare(b);
}

}  // namespace

std::vector<int> SortGameRows(std::vector<int> ids, int sortColumn, int columnCount,
                              const GameColumnText& text) {
    if (sortColumn < 0 || sortColumn >= columnCount || ids.size() < 2) return ids;
    auto greater = [&](int a, int b) {
        for (int step = 0; step < columnCount; ++step) {
            int column = (sortColumn + step) % columnCount;
            int order = CompareTexts(text(a, column), text(b, column));
            if (order != 0) return order > 0;
        }
        return false;
    };
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i + 1 < ids.size(); ++i) {
            if (greater(ids[i], ids[i + 1])) {
                std::swap(ids[i], ids[i + 1]);
                exchanged = true;
            }
        }
    }
    return ids;
}
