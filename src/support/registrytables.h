#pragma once

// The tables that keep the registries' make-up across restarts.
//
// Table statitems holds the named statistics: a statistic is one row (name, -1), written when
// it is created, plus one row (name, game) per game that belongs to it. Table bldgroom holds
// the buildings and rooms: a building is the row (building, building), written when it is
// created, and each of its rooms one more row (building, room). Both pairs are unique.
//
// Each operation runs in a database bracket of its own with every value bound, logs its
// failure at ERROR and returns false. Main thread (the tournament office and start-up).

#include <cstdint>
#include <string>

// Inserts the row (name, tdrri); -1 creates the statistic, a game index adds that game.
// A duplicate row fails (logged with SQLite's message) and the table keeps its one row.
bool InsertStatItem(const std::string& name, int32_t tdrri);

// With tdrri below 0 deletes every row of the statistic, otherwise the row (name, tdrri).
// True also when no row matched.
bool DeleteStatItem(const std::string& name, int32_t tdrri);

// Loads every row into the statistics registry: a statistic missing from the registry
// (names compared without regard to case) is created and added; a row of a game above 1
// adds that game to it. The statistics made here live until the process ends. Nothing is
// removed from the registry; on failure it keeps what the rows read so far made.
bool LoadStatItems();

// Inserts the row (building, room). A duplicate row fails (logged with SQLite's message).
bool InsertBldgRoom(const std::string& building, const std::string& room);

// When room equals building without regard to case, deletes every row of the building
// (building compared exactly); otherwise the row (building, room). True also when no row
// matched.
bool DeleteBldgRoom(const std::string& building, const std::string& room);

// Loads every row, ordered by building and room, into the buildings registry: a building
// missing from the registry (exact name) is created and added; a row whose room is not empty
// and not the building's own name (ignoring case) adds that room to it. The buildings made
// here live until the process ends. Nothing is removed from the registry.
bool LoadBldgRooms();
