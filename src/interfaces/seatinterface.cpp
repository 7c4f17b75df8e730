/*
 * Holds the state shared by the seat interfaces and the operations that need no device. Dropped
 * pads determine lineToSeat, and that together with seatEnabled determines ignoreLine, so a change
 * to an earlier table must be followed by recomputing the later ones. In the other direction,
 * CommitScanStates copies a finished scan to lineState for seat queries, and PostLineChange turns
 * a line into a set and seat for the room window. The functions at the end own the current
 * interface and stop its thread before deleting it.
 */
#include "interfaces/seatinterface.h"

#include <wx/event.h>

#include <cstdlib>

#include "interfaces/jumpreport.h"
#include "model/roomview.h"
#include "support/textcompare.h"
#include "weblib/config.h"
#include "weblib/logger.h"

SeatInterface* gSeatInterface = nullptr;

namespace {

std::string ConfigValue(const std::string& key) { return gConfig ? gConfig->Get(key) : ""; }

// A set and seat that name no seat; negative numbers and a seat beyond the fifth are
// caller faults, a set beyond the third is a team without pads.
bool IsSeatFault(int set, int seat) {
    return set < 0 || seat < 0 || seat >= SeatInterface::kSeatsPerSet;
}

}  // namespace

SeatInterface::SeatInterface() {
    armed = true;
    announceSeats = false;
    lineMask = 0;

    std::string typeText = ConfigValue(kConfigSeatType);
    // An empty or non-numeric text gives 0, which takes the error path; the fallback is not
    // written back to the settings.
    long type = std::strtol(typeText.c_str(), nullptr, 10);
    if (type != kSeatTypeHigh && type != kSeatTypeLow) {
        LogError("Illegal seat type %s", typeText.c_str());
        type = kSeatTypeHigh;
    }
    seatType = static_cast<int32_t>(type);

    // Each call rebuilds lineToSeat, so even with no pad dropped the lines get their seat numbers
    // here.
    for (int set = 0; set < kSetCount; ++set) {
        for (int seat = 0; seat < kSeatsPerSet; ++seat) {
            SetDropSeat(set, seat, EqualsNoCase(ConfigValue(DropSeatKey(set, seat)), "1"));
        }
    }
    UpdateIgnoreFlags();
}

SeatInterface::~SeatInterface() = default;

int SeatInterface::RequestStop(int unused) { return -1; }

// Successful arming turns slowScan on, and it stays on until SetSlowScan clears it; disarming or a
// refusal leaves it as it was.
bool SeatInterface::SetArmed(bool arm) {
    armed = arm;
    if (arm && lineMask.load() != 0) return false;
    if (arm) slowScan = true;
    return arm;
}

int SeatInterface::Calibrate() { return bogoLoops; }

bool SeatInterface::IsSeatActive(int set, int seat) { return false; }

int SeatInterface::GetBogoLoops() { return bogoLoops; }

void SeatInterface::SetSeatEnabled(int set, int seat, bool enabled) {
    int number = SeatNumber(set, seat);
    if (number == 0) {
        if (IsSeatFault(set, seat)) LogError("Illegal seat %d %d", set, seat);
        return;
    }
    seatEnabled[number] = enabled;
    UpdateIgnoreFlags();
}

bool SeatInterface::IsSeatEnabled(int set, int seat) {
    int number = SeatNumber(set, seat);
    return number != 0 && seatEnabled[number].load();
}

int SeatInterface::GetSeatType() { return seatType; }

void SeatInterface::SetSeatType(int type) {
    seatType = type;
    if (gConfig) {
        gConfig->Set(kConfigSeatType, std::to_string(type));
        gConfig->Save();
    }
}

int SeatInterface::GetSetCount() { return kSetCount; }

int SeatInterface::GetSeatsPerSet() { return kSeatsPerSet; }

void SeatInterface::ShowOptionsDialog() {}

void SeatInterface::SetParameter(const std::string& name, const std::string& value) {}

bool SeatInterface::Diagnose() { return false; }

std::string SeatInterface::GetInterfaceType() const { return std::string(); }

void SeatInterface::StopAndWait() {}

void SeatInterface::SetAnnounceSeats(bool announce) { announceSeats = announce; }

bool SeatInterface::GetAnnounceSeats() const { return announceSeats; }

void SeatInterface::SetSlowScan(bool slow) { slowScan = slow; }

void SeatInterface::SetDropSeat(int set, int seat, bool dropped) {
    int number = SeatNumber(set, seat);
    if (number == 0) {
        LogError("Illegal seat %d %d", set, seat);
        return;
    }
    seatDropped[number - 1] = dropped;
    // ignoreLine is worked out from lineToSeat, so the map must be rebuilt first.
    RebuildLineToSeat();
    UpdateIgnoreFlags();
}

bool SeatInterface::IsSeatDropped(int set, int seat) {
    int number = SeatNumber(set, seat);
    // The number serves as a line index here, since pad positions and lines are counted the same
    // way.
    return number != 0 && lineToSeat[number].load() < 0;
}

void SeatInterface::UpdateIgnoreFlags() {
    for (int line = 1; line <= kLineCount; ++line) {
        int number = lineToSeat[line];
        // The range tests come first so that the -1 of a dropped pad never indexes seatEnabled.
        ignoreLine[line] = number < 1 || number > kLineCount || !seatEnabled[number].load();
    }
}

int SeatInterface::GetLineSeat(int line) const {
    return IsLine(line) ? lineToSeat[line].load() : 0;
}

bool SeatInterface::IsLineIgnored(int line) const { return !IsLine(line) || ignoreLine[line]; }

int SeatInterface::SeatNumber(int set, int seat) {
    if (set < 0 || set >= kSetCount || seat < 0 || seat >= kSeatsPerSet) return 0;
    return set * kSeatsPerSet + seat + 1;
}

bool SeatInterface::IsSeatActiveFromLines(int set, int seat) const {
    int number = SeatNumber(set, seat);
    if (number == 0) return false;
    int found = 0;
    for (int line = 1; line <= kLineCount; ++line) {
        if (lineToSeat[line].load() == number) found = line;
    }
    return found != 0 && lineState[found].load() != 0;
}

void SeatInterface::CommitScanStates() {
    for (int line = 0; line <= kLineCount; ++line) lineState[line] = scanState[line].load();
}

bool SeatInterface::PostLineChange(int line, bool active, const MilliTime& time) {
    int number = GetLineSeat(line);
    if (number < 1) return false;
    // Seat number 7 becomes set 6 / 5 = 1 and seat 6 % 5 = 1.
    JumpReport report((number - 1) / kSeatsPerSet, (number - 1) % kSeatsPerSet, 1, time, false);
    report.SetPressed(active);
    PostToRoomWindow(report);
    return true;
}

void SeatInterface::PostToRoomWindow(const wxEvent& event) {
    // GetEventTarget only hands out the window's own handler, which is safe from any thread;
    // the queued clone is delivered on the main thread.
    if (RoomView* view = gRoomView.load()) {
        if (wxEvtHandler* target = view->GetEventTarget()) target->AddPendingEvent(event);
    }
}

void SeatInterface::RebuildLineToSeat() {
    for (int set = 0; set < kSetCount; ++set) {
        int next = set * kSeatsPerSet + 1;
        for (int position = 0; position < kSeatsPerSet; ++position) {
            int index = set * kSeatsPerSet + position;
            lineToSeat[index + 1] = seatDropped[index].load() ? -1 : next++;
        }
    }
}

void StopSeatInterface() {
    SeatInterface* current = gSeatInterface;
    // Cleared first, so code that looks at the pointer during the wait finds null rather than an
    // object about to be deleted.
    gSeatInterface = nullptr;
    if (current == nullptr) return;
    current->RequestStop(0);
    current->StopAndWait();
    delete current;
}

// next must not be the current interface, because that one is deleted before next is stored.
void ReplaceSeatInterface(SeatInterface* next) {
    StopSeatInterface();
    gSeatInterface = next;
}
