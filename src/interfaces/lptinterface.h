#pragma once

// Seat pads wired to a PC parallel port ("Lpt Interface").
//
// The pads sit behind a selector: writing a line number 1..15 to the data register selects
// one pad, whose input is bit 3 (value 8) of the status register. The scan thread reads the
// fifteen lines pass after pass, keeps the line states and posts a JumpReport for every line
// that changed; the first pass reports every line once. lineMask has bit v set exactly for
// the active lines v, so arming is refused while a pad is pressed.
//
// The three registers are consecutive (status = data + 1, control = data + 2); the data
// register comes from "/LptIOAddress" (888 when absent or outside 1..65533, so that all three
// are ports) and may be changed by SetParameter between two passes.
//
// Ports are reached through a PortIo and sounds through a SoundPlayer, both given to the
// constructor (not owned; they must outlive the interface), or the system ones. When the
// process may not use the ports, that is logged at ERROR once per address and no pass runs
// (no pad is ever reported) until the address changes or the right is granted.

#include <atomic>
#include <cstdint>
#include <string>

#include "interfaces/hardwareseatinterface.h"

class PortIo;
class SoundPlayer;

class LptInterface : public HardwareSeatInterface {
  public:
    static constexpr int kDefaultDataPort = 888;
    // The highest data register whose status and control registers are ports too.
    static constexpr int kLastDataPort = 0xFFFD;
    // Transfers per calibration: this many full fifteen-line scans.
    static constexpr int kCalibrationScans = 12500;

    // Reads the address, calibrates on the calling thread and starts the scan thread.
    explicit LptInterface(PortIo* ports = nullptr, SoundPlayer* sounds = nullptr);
    ~LptInterface() override;

    // Sets the stop flag; returns value.
    int RequestStop(int value) override;
    // Times 12,500 fifteen-line scans on the calling thread and stores the scans per second
    // in bogoLoops ("BogoLoops %d"); a time below 1 ms counts as 1 ms. Without the right to
    // the ports it logs and returns the previous figure.
    int Calibrate() override;
    bool IsSeatActive(int set, int seat) override;
    // Logs and opens the parallel-port options dialog through the installed hook.
    void ShowOptionsDialog() override;
    // "LptIOAddress" (any case) with a decimal address 1..65533 moves the three registers
    // there; anything else changes nothing.
    void SetParameter(const std::string& name, const std::string& value) override;
    std::string GetInterfaceType() const override;

    // Plays the seat test announcement of a line on the calling thread: the colour of its
    // set, then its position ("sounds/red.wav", "sounds/one.wav", ...). A sound that cannot be
    // loaded is skipped.
    void AnnounceSeat(int line);

    int GetDataPort() const { return dataPort.load(); }
    int GetStatusPort() const { return dataPort.load() + 1; }
    int GetControlPort() const { return dataPort.load() + 2; }

  private:
    void Run() override;
    // One pass over the fifteen lines; returns the mask of active lines (bit v for line v).
    uint32_t ScanLines(uint16_t data, uint16_t status);
    // Asks for the ports of the current address on the calling thread; logs a refusal once
    // per address.
    bool GrantPorts(int data);

    std::atomic<bool> calibrating{false};
    std::atomic<int> dataPort{kDefaultDataPort};
    std::atomic<int> refusedPort{-1};
    PortIo& ports_;
    SoundPlayer& sounds_;
};

// What ShowOptionsDialog opens: the window layer installs the parallel-port options dialog
// here (shown modally on the main thread; its OK calls the interface's SetParameter). Null
// shows nothing.
using LptOptionsDialogHook = void (*)(SeatInterface& seats);
void SetLptOptionsDialogHook(LptOptionsDialogHook hook);
