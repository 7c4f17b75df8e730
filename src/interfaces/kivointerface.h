#pragma once

// The USB seat boxes Kivo and Pavo ("Benchwick USB Kivo"), seen as a serial port speaking a
// line protocol at 115200 baud.
//
// The interface's thread searches the serial ports named "USB Serial Port" for a box: it
// opens each in turn and sends "ver\r\n" until the box answers with its version line or the
// probe time runs out, then moves on to the next port; after the last one it lists the ports
// anew. Consecutive failed opens are about a second apart, and a port that keeps failing the
// same way is logged once. When a box answers, the thread sends "b\n", "o\n" and "s\n", posts
// HardwareReport 2 and polls: every ReadLine begins with "o\n" and the box answers with
// "o=<mask> <n>", the pad inputs (bit v-1 for line v, clear = pressed). Every change of a pad
// that is neither dropped nor ignored posts a JumpReport. A box silent for longer than the
// silence limit, or a failed read or write, ends the connection: HardwareReport 1 and a new
// search. Received lines are logged at a bounded rate.
//
// lineMask holds the last mask as the box sent it. The box's version line gives the speed
// figure (boxBogoLoops, -1 until read), which Calibrate and GetBogoLoops report.
//
// Threads: the interface's thread owns the port and is the only one that opens, reads or
// closes it; the main thread's Diagnose and ArmBox write to it under portMutex. A write that
// fails on the main thread marks the port broken and the interface's thread closes it.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/hardwareseatinterface.h"
#include "interfaces/logthrottle.h"
#include "platform/millitime.h"
#include "platform/serialport.h"
#include "platform/serialportlist.h"

// The waits of the search and the connection. Tests shorten them or move the clock.
struct KivoTiming {
    // A connection ends when the box has sent nothing for more than this.
    int silenceLimitSeconds = 30;
    // How long one port is probed for a version line.
    int probeSeconds = 5;
    // The pause after a failed open and after a search that found no box.
    int retryPauseMs = 1000;
    // The clock every wait above is measured on; NowMilliTime when empty.
    std::function<MilliTime()> clock;
};

class KivoInterface : public HardwareSeatInterface {
  public:
    // Probes of one Diagnose at most.
    static constexpr int kMaxProbes = 102300;
    static constexpr int kDiagnoseSeconds = 60;

    // Starts the search thread; the port is opened only after start-up has finished.
    explicit KivoInterface(const KivoTiming& timing = KivoTiming());
    ~KivoInterface() override;

    // Sets the stop flag; -1.
    int RequestStop(int unused) override;
    // True when every line is ignored or released by the last mask the box sent; sends
    // nothing to the box and changes neither armed nor slowScan.
    bool SetArmed(bool arm) override;
    // Logs "BogoLoops %d" with the box's figure and returns it.
    int Calibrate() override;
    int GetBogoLoops() override;
    bool IsSeatActive(int set, int seat) override;
    // The 60-second link test (main thread): probes "e <n> <seconds>\n" one after another,
    // each answered by an echo line, with a progress display the user may abort, then a
    // message with the round-trip figures. False when no box is connected.
    bool Diagnose() override;
    std::string GetInterfaceType() const override;

    // Sends a command line. False when the port is not open or the write failed (the
    // connection then ends).
    bool WriteLine(const std::string& text);
    // The next line from the box with its CR or LF, "" when none came in time or the port
    // failed. Interface's thread only.
    std::string ReadLine();
    // One search over the listed ports; true with the box's port left open. Interface's
    // thread only.
    bool FindPort();
    // The serial ports of the machine.
    static std::vector<SerialPortInfo> ListPorts();
    // The seat test has no sound on this interface.
    void AnnounceSeat(int line) {}
    // The arming exchange with the box ("a=<mask>\n", waiting up to 3 s for "a=1"; "d\n" to
    // disarm); nothing calls it.
    bool ArmBox(bool arm);

    // True while a box is connected.
    bool IsConnected() const { return connected.load(); }

  private:
    void Run() override;
    // Handles one line of a connection; firstMask is true until the first "o=" line.
    void HandleLine(const std::string& line, bool& firstMask);
    void HandleMask(const std::string& line, bool& firstMask);
    void ClosePort();
    MilliTime Now() const;
    // The mask of the ignored lines, bit v-1 for line v.
    uint32_t IgnoredMask() const;

    std::atomic<int32_t> boxBogoLoops{-1};
    // The box's arming answer: 2 waiting, 1 accepted, 0 refused.
    std::atomic<int32_t> armAck{2};
    std::atomic<bool> echoReceived{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> portBroken{false};

    KivoTiming timing_;
    std::mutex portMutex;
    SerialPort port;
    int lineLength = 0;
    char lineBuffer[2048] = {};
    int64_t lastSendSecond_ = 0;
    // Per path, the error of the last failed open that was logged.
    std::vector<std::pair<std::string, int>> openFailures_;
    bool noPortLogged_ = false;
    LogThrottle lineLog_;
    LogThrottle outqueueLog_;

    // The times of the Diagnose probes; main thread only.
    std::vector<MilliTime> sentTimes;
    std::vector<MilliTime> receivedTimes;
};
