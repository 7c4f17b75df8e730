#include "views/gamesort.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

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
    // One reading of every row's columns, then a stable sort over the copies: the order of
    // repeated neighbour exchanges, without asking the registry again for every comparison.
    std::vector<std::vector<std::string>> rows(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        rows[i].reserve(columnCount);
        for (int step = 0; step < columnCount; ++step) {
            rows[i].push_back(text(ids[i], (sortColumn + step) % columnCount));
        }
    }
    std::vector<size_t> order(ids.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&rows](size_t a, size_t b) {
        for (size_t step = 0; step < rows[a].size(); ++step) {
            int compared = CompareTexts(rows[a][step], rows[b][step]);
            if (compared != 0) return compared < 0;
        }
        return false;
    });
    std::vector<int> sorted;
    sorted.reserve(ids.size());
    for (size_t index : order) sorted.push_back(ids[index]);
    return sorted;
}
