#pragma once

// The program's view of the seat pads: three seat sets of five seats, fifteen pads.
//
// Two numberings meet here. A line is a pad position 1..15 as the pads are wired: line v is
// the pad of set (v-1)/5 at position (v-1)%5. A seat number is a seat as the match model sees
// it, set*5+seat+1 (set 0..2, seat 0..4). With no pad dropped, line v carries seat number v;
// when pads are dropped the remaining pads of a set take the set's seat numbers in order and
// the last seat numbers of that set have no pad (lineToSeat).
//
// The plain SeatInterface has no hardware: it never reports a pad and gives the neutral
// answer to every hardware question. Hardware classes derive from it, scan their device on a
// thread of their own and post a JumpReport to the quiz-room window for every pad that
// changes.
//
// Threads: the main thread calls every operation. A scan thread writes lineMask, scanState and
// lineState and clears armed; it reads ignoreLine, lineToSeat, seatType, slowScan and
// announceSeats. No lock guards these: each is a single value held as an atomic, so every read
// sees a whole value.
//
// Seat numbers and lines from callers are range-checked before they index a table; a set and
// seat outside 0..2 and 0..4 reads as "no such seat" (false), and a write to one is logged at
// ERROR and skipped (except that SetSeatEnabled ignores a whole seat set beyond the third
// silently, which the controller relies on for teams without pads).

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/millitime.h"

class wxEvent;

class SeatInterface {
  public:
    static constexpr int kSetCount = 3;
    static constexpr int kSeatsPerSet = 5;
    static constexpr int kLineCount = 15;
    // Seat types: a pad is active when its input reads 1, or when it reads 0.
    static constexpr int kSeatTypeHigh = 1;
    static constexpr int kSeatTypeLow = 2;

    // Armed, not announcing, no line seen. The seat type comes from "/SeatType" (1 with the
    // ERROR line "Illegal seat type %s" unless it is 1 or 2) and the dropped pads from the
    // keys "/DropSeat/<set>/<seat>" holding "1" (any case). No seat is enabled until the
    // controller enables it. Reads gConfig when it is set.
    SeatInterface();
    virtual ~SeatInterface();
    SeatInterface(const SeatInterface&) = delete;
    SeatInterface& operator=(const SeatInterface&) = delete;

    // Asks the interface's thread to end. The plain interface has none and answers -1.
    virtual int RequestStop(int unused);
    // Arms (true) or disarms. Stores the flag; arming is refused (false) while a pad is
    // active (lineMask not 0), and the flag stays stored even then. Otherwise arming also
    // sets slowScan. Returns the flag on success.
    virtual bool SetArmed(bool arm);
    // Measures and returns the speed figure; the plain interface returns bogoLoops.
    virtual int Calibrate();
    // Whether the seat's pad is pressed. Always false here; the hardware classes read the
    // state of the line that carries the seat (false when no line carries it).
    virtual bool IsSeatActive(int set, int seat);
    virtual int GetBogoLoops();
    // Enables or disables a seat for jumping and recomputes the ignore flags.
    virtual void SetSeatEnabled(int set, int seat, bool enabled);
    virtual bool IsSeatEnabled(int set, int seat);
    virtual int GetSeatType();
    // Stores the type and writes "/SeatType" to the settings file (saved at once).
    virtual void SetSeatType(int type);
    virtual int GetSetCount();
    virtual int GetSeatsPerSet();
    // The interface's own options dialog; the plain interface has none.
    virtual void ShowOptionsDialog();
    // A named setting of the interface; the plain interface ignores every name.
    virtual void SetParameter(const std::string& name, const std::string& value);
    // The interface's link test; false when the interface cannot be tested.
    virtual bool Diagnose();
    // The "/InterfaceType" name of the interface's kind (interfaces/interfacetype.h); "" for
    // the plain interface.
    virtual std::string GetInterfaceType() const;

    // Stops the interface's thread and waits until it has ended and let go of its device.
    // Nothing to do for the plain interface. Main thread only.
    virtual void StopAndWait();

    // Seat test mode: every pad change is announced.
    void SetAnnounceSeats(bool announce);
    bool GetAnnounceSeats() const;
    // While set, the parallel-port scan pauses 100 ms before each pass.
    void SetSlowScan(bool slow);
    // Drops or restores the pad at a position, renumbers the lines and recomputes the ignore
    // flags.
    void SetDropSeat(int set, int seat, bool dropped);
    // True when the pad at that position is dropped.
    bool IsSeatDropped(int set, int seat);
    // A line is ignored when it carries no seat or its seat is not enabled.
    void UpdateIgnoreFlags();

    // The seat number a line carries (-1 for a dropped pad, 0 for a line outside 1..15).
    int GetLineSeat(int line) const;
    bool IsLineIgnored(int line) const;
    bool IsArmed() const { return armed.load(); }
    bool IsSlowScan() const { return slowScan.load(); }
    uint32_t GetLineMask() const { return lineMask.load(); }

  protected:
    // True for a line 1..15.
    static bool IsLine(int line) { return line >= 1 && line <= kLineCount; }
    // set*5+seat+1 for a set 0..2 and a seat 0..4, else 0.
    static int SeatNumber(int set, int seat);

    // The hardware classes' IsSeatActive: the state of the (last) line carrying the seat.
    bool IsSeatActiveFromLines(int set, int seat) const;
    // lineState := scanState, every entry.
    void CommitScanStates();
    // Posts the JumpReport of a changed line (kind 1, not synthetic) with the pad's state.
    // A dropped line gives none; returns whether one was posted. Any thread.
    bool PostLineChange(int line, bool active, const MilliTime& time);
    // Queues a copy of the event for the quiz-room window when it exists and takes events.
    // Any thread; never calls the window itself.
    static void PostToRoomWindow(const wxEvent& event);

    // The mask of lines seen by the last scan pass; the hardware class gives it meaning.
    std::atomic<uint32_t> lineMask{0};
    // Per line 1..15 (entry 0 unused): the state found by the pass in progress, and after the
    // last complete pass (non-zero: the pad is active).
    std::atomic<int32_t> scanState[kLineCount + 1] = {};
    std::atomic<int32_t> lineState[kLineCount + 1] = {};
    std::atomic<bool> armed{true};
    std::atomic<bool> slowScan{false};
    std::atomic<bool> announceSeats{false};
    std::atomic<int32_t> bogoLoops{0};
    // Per line: its changes are not reported.
    std::atomic<bool> ignoreLine[kLineCount + 1] = {};
    // Per seat number 1..15: the seat may jump.
    std::atomic<bool> seatEnabled[kLineCount + 1] = {};
    std::atomic<int32_t> seatType{kSeatTypeHigh};
    // Per pad position set*5+seat (0..14).
    std::atomic<bool> seatDropped[kLineCount] = {};
    // Per line 1..15: the seat number the line carries, -1 when its pad is dropped.
    std::atomic<int32_t> lineToSeat[kLineCount + 1] = {};

  private:
    void RebuildLineToSeat();
};

// The current seat interface (owned); null until start-up installs a plain one. Read and
// replaced on the main thread only; the seat threads work on their own object.
extern SeatInterface* gSeatInterface;

// Stops the current interface, waits for its thread and destroys it; gSeatInterface is null
// afterwards. The device the interface held is free when this returns. Main thread only.
void StopSeatInterface();

// StopSeatInterface, then installs next (owned, may be null). next exists before the old
// interface stops, so an interface that may open the same device is made only after
// StopSeatInterface and then installed.
void ReplaceSeatInterface(SeatInterface* next);
