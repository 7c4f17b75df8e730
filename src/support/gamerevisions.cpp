/*
 * Keeps change numbers for single games, for the list and for everything at once in one
 * process-wide table behind a mutex. One counter supplies them all, so any two can be compared,
 * and a reader gets the larger of its own number and that of the last change of everything.
 */
#include "support/gamerevisions.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Revisions {
    std::mutex lock;
    uint64_t last = 0;
    uint64_t allChanged = 0;
    uint64_t listChanged = 0;
    std::unordered_map<int32_t, uint64_t> games;
};

Revisions& Table() {
    // Never destroyed: writers on other threads may still note a change at process exit.
    static Revisions* table = new Revisions;
    return *table;
}

}  // namespace

void GameRevisions::NoteChanged(int32_t tdrri) {
    Revisions& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.games[tdrri] = ++table.last;
}

void GameRevisions::NoteAllChanged() {
    Revisions& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.allChanged = ++table.last;
    // The entries are now all below allChanged, so Of would pass them over anyway.
    table.games.clear();
}

uint64_t GameRevisions::Of(int32_t tdrri) {
    Revisions& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.games.find(tdrri);
    const uint64_t own = found == table.games.end() ? 0 : found->second;
    // With game 7 noted at 3 and everything at 5, the result is 5; the next note of game 7 makes
    // it 6.
    return own > table.allChanged ? own : table.allChanged;
}

void GameRevisions::NoteListChanged() {
    Revisions& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.listChanged = ++table.last;
}

uint64_t GameRevisions::OfList() {
    Revisions& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.listChanged > table.allChanged ? table.listChanged : table.allChanged;
}
