/*
 * Decides which rooms are listed, builds each row's texts and colour, and writes them into the
 * grid. RoomsPageRows walks the registry and passes each copy to RoomsPageRowOf, which filters and
 * formats it; DrawRoomsPage collects all rows before it writes a cell. The caller supplies the
 * time, so one drawing judges every room against the same instant.
 */
#include "views/roomspage.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/grid.h>

#include <cstdio>
#include <ctime>
#include <optional>

#include "model/tournamentofficeview.h"
#include "support/roominfo.h"
#include "utils/wxtext.h"
#include "views/gridpage.h"
#include "views/gridselection.h"
#include "views/tournamentgrid.h"

// The order must match the cells filled in RoomsPageRowOf. A label too few would leave a null
// pointer, from which DrawRoomsPage would build a string.
const std::array<const char*, kRoomsPageColumns>& RoomsPageLabels() {
    static const std::array<const char*, kRoomsPageColumns> labels = {
        "Bldg/Room", "Chkd In", "Tournament", "Division", "Room",        "Round",
        "Question",  "Host/IP", "RHVersion",  "Pending",  "Status/Error"};
    return labels;
}

std::string CheckInText(int64_t checkInTime) {
    const time_t time = static_cast<time_t>(checkInTime);
    struct tm local;
    // localtime_r fills the caller's own buffer, whereas localtime shares one between threads.
    if (localtime_r(&time, &local) == nullptr) return std::string();
    char text[16];
    std::snprintf(text, sizeof text, "%2.2d:%2.2d", local.tm_hour, local.tm_min);
    return text;
}

bool RoomsPageRowOf(const RoomInfo& room, int64_t now, RoomsPageRow& row) {
    const int64_t lastContact = room.GetLastContact();
    // Exactly 7200 seconds of silence still lists the room; when it is hidden, row is left
    // untouched.
    if (lastContact + kRoomHiddenSeconds < now) return false;
    std::string status = room.GetStatus();
    // At question 20 without a status, 300 seconds of silence is not yet late and 301 is.
    if (lastContact + kRoomLateSeconds < now && room.GetQuestion() < kRoomLastQuestion &&
        status.empty()) {
        status = kRoomLateText;
    }
    // Taken before the waiting text is added, which would otherwise turn the row red by itself.
    const bool red = !status.empty();
    // A command the office queued waits for the room's next ping; the operator sees it until
    // the room has taken it.
    if (room.GetPendingCommandCount() > 0) {
        status = status.empty() ? std::string(kRoomResendWaitingText)
                                : status + "; " + kRoomResendWaitingText;
    }
    row.cells = {room.GetBldgRoom(),
                 CheckInText(room.GetCheckInTime()),
                 room.GetTournament(),
                 room.GetDivision(),
                 room.GetRoom(),
                 room.GetRound(),
                 std::to_string(room.GetQuestion()),
                 room.GetHost(),
                 room.GetVersion(),
                 std::to_string(room.GetPendingJobs()),
                 status};
    row.red = red;
    return true;
}

std::vector<RoomsPageRow> RoomsPageRows(int64_t now) {
    std::vector<RoomsPageRow> rows;
    for (int index = 0;; ++index) {
        std::optional<RoomInfo> room = RoomInfo::GetCopyAt(index);
        if (!room) break;
        RoomsPageRow row;
        // Hidden rooms leave no gap, so a row number is not a registry index.
        if (RoomsPageRowOf(*room, now, row)) rows.push_back(std::move(row));
    }
    return rows;
}

void DrawRoomsPage(TournamentGrid& grid, int64_t now) {
    const auto& labels = RoomsPageLabels();
    // Rooms report all the time: a redraw over the rooms page reuses its rows and keeps the
    // operator's place, the first visible cell and the rooms selected (by building/room).
    int viewX = 0;
    int viewY = 0;
    // The view and the selection must be read before the page is prepared and its rows rewritten.
    grid.GetViewStart(&viewX, &viewY);
    const std::vector<std::string> selected = SelectedGridKeys(grid, 0);
    const bool inPlace = PrepareGridPageInPlace(
        grid, kPageRooms, std::vector<std::string>(labels.begin(), labels.end()));
    const wxColour black = wxTheColourDatabase->Find("BLACK");
    const wxColour white = wxTheColourDatabase->Find("WHITE");
    const wxColour red = wxTheColourDatabase->Find("RED");
    std::vector<RoomsPageRow> rows = RoomsPageRows(now);
    {
        // Holds back repainting until this block ends, so the new rows appear at once.
        wxGridUpdateLocker oneRepaint(&grid);
        SetGridRowCount(grid, static_cast<int>(rows.size()));
        SparseGridTable& table = grid.GetSparseTable();
        for (size_t index = 0; index < rows.size(); ++index) {
            const int row = static_cast<int>(index);
            table.SetRowValues(row, rows[index].cells);
            // White is written too, because a reused row may still be red from the room it showed
            // before.
            table.SetRowColours(row, black, rows[index].red ? red : white);
        }
    }
    FinishGridPage(grid);
    if (inPlace) {
        // Rows may have shifted, so the selection is restored by the name in column 0, not by row
        // number.
        SelectGridRowsByKey(grid, 0, selected);
        grid.Scroll(viewX, viewY);
    }
}
