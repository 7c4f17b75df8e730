#pragma once

// The rooms page of the tournament window: one row per room machine that has reported within
// the last two hours, in the room registry's order (by building/room name).
//
// RoomsPageRows is the page's content without a window: each room is read as one consistent
// copy under the registry's lock (RoomInfo::GetCopyAt); the walk ends at the first index that
// gives none (past the end, or the lock timed out). DrawRoomsPage writes the rows into the grid.
// Main thread for DrawRoomsPage; RoomsPageRows may be called from any thread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class RoomInfo;
class TournamentGrid;

inline constexpr int kRoomsPageColumns = 11;
// A room silent for longer than this, below question 21 and without a status, is called late.
inline constexpr int64_t kRoomLateSeconds = 300;
// A room silent for longer than this is not listed.
inline constexpr int64_t kRoomHiddenSeconds = 7200;
// From this question on a room has finished its quiz and is never late.
inline constexpr int32_t kRoomLastQuestion = 21;
inline constexpr char kRoomLateText[] = "Quiz stalled?? Late??";
// Shown in the "Status/Error" cell while a command waits for the room's ping (after the
// room's own status, if any); it does not paint the row red.
inline constexpr char kRoomResendWaitingText[] = "Resend waiting";

struct RoomsPageRow {
    std::array<std::string, kRoomsPageColumns> cells;
    // The room has a status (an error, a help message, late): the row is painted red.
    bool red = false;
};

// The column labels, "Bldg/Room" to "Status/Error".
const std::array<const char*, kRoomsPageColumns>& RoomsPageLabels();
// The local time "hh:mm" of a check-in time; "" when it cannot be converted.
std::string CheckInText(int64_t checkInTime);
// The row of one room at now (seconds since 1970); false when the room is hidden.
bool RoomsPageRowOf(const RoomInfo& room, int64_t now, RoomsPageRow& row);
// Every listed room's row at now.
std::vector<RoomsPageRow> RoomsPageRows(int64_t now);

// Fills the grid with the page: mode 2, the eleven labels, one row per listed room, text black
// on white, or on red for a row with a status; grid rows are reused, surplus ones deleted.
// Drawn over the rooms page itself, the rows are not emptied first and the view keeps its
// first visible cell and the selected rooms (by building/room), wherever their rows now are.
void DrawRoomsPage(TournamentGrid& grid, int64_t now);
