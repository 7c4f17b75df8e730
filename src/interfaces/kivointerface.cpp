/*
 * Finds a seat box on a serial port, keeps polling it and turns its answers into pad events. Run
 * drives everything on the interface's thread: FindPort leaves a port open, ReadLine collects
 * bytes into lines, and HandleLine sorts them by prefix into the speed figure, the arming answer,
 * the pad mask or the echo flag. Diagnose and ArmBox write from another thread and wait on atomics
 * that HandleLine sets, so they depend on Run still reading.
 */
#include "interfaces/kivointerface.h"

#include <wx/defs.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "interfaces/hardwarereport.h"
#include "interfaces/interfacetype.h"
#include "support/textcompare.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

constexpr char kKivoVersion[] = "USB Kivo Version ";
constexpr char kPavoVersion[] = "USB Pavo Version ";
constexpr char kVersionPattern[] = "USB Kivo Version %d.%d Millis %ld BogoLoops %ld";
constexpr char kProbeCommand[] = "ver\r\n";
constexpr char kPollCommand[] = "o\n";
// One less than the size of lineBuffer, which leaves room for the terminating zero.
constexpr int kLineLimit = 2047;
constexpr int kStartPauseMs = 250;
constexpr uint32_t kEveryLine = 0xFFFF;
constexpr uint32_t kAllPadsBits = 0x7FFF;
constexpr int kArmWaitSeconds = 3;
// Received lines: changes are logged, a steady stream once a minute, at most five a second.
constexpr int kLinesLoggedPerSecond = 5;
constexpr int kRepeatLogSeconds = 60;

bool IsVersionLine(const std::string& line) {
    return StartsWithNoCase(line, kKivoVersion) || StartsWithNoCase(line, kPavoVersion);
}

void SleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace

KivoInterface::KivoInterface(const KivoTiming& timing)
    : timing_(timing),
      lineLog_(kLinesLoggedPerSecond, kRepeatLogSeconds),
      outqueueLog_(1, kRepeatLogSeconds) {
    boxBogoLoops = -1;
    stopRequested = false;
    StartThread();
}

// The thread uses the port, the buffer and the logs, so it must end before these members are
// destroyed.
KivoInterface::~KivoInterface() { StopAndWait(); }

int KivoInterface::RequestStop(int unused) {
    SignalStop();
    return -1;
}

bool KivoInterface::SetArmed(bool arm) { return (lineMask.load() | IgnoredMask()) == kAllPadsBits; }

int KivoInterface::Calibrate() {
    int figure = boxBogoLoops;
    LogInfo("BogoLoops %d", figure);
    return figure;
}

int KivoInterface::GetBogoLoops() { return boxBogoLoops; }

bool KivoInterface::IsSeatActive(int set, int seat) { return IsSeatActiveFromLines(set, seat); }

bool KivoInterface::WriteLine(const std::string& text) {
    std::lock_guard<std::mutex> lock(portMutex);
    if (!port.IsOpen() || portBroken) return false;
    long written = port.Write(text);
    if (written < 0) {
        // Only the interface's thread closes the port; a failure elsewhere is handed to it.
        if (IsOwnThread()) {
            // Closes the port directly because portMutex is already held; ClosePort would lock it
            // a second time and deadlock.
            port.Close();
        } else {
            portBroken = true;
        }
        return false;
    }
    if (written < static_cast<long>(text.size())) {
        LogInfo("Bad write %d %d", static_cast<int>(text.size()), static_cast<int>(written));
    }
    return true;
}

// Sends a poll, then reads byte by byte until a line is complete, polling again whenever the
// clock's second changes.
std::string KivoInterface::ReadLine() {
    WriteLine(kPollCommand);
    lastSendSecond_ = Now().seconds;
    for (;;) {
        if (!port.IsOpen() || portBroken) return "";
        MilliTime now = Now();
        if (now.seconds != lastSendSecond_) {
            WriteLine(kPollCommand);
            lastSendSecond_ = now.seconds;
        }
        int queued = port.OutputQueued();
        if (queued < 0) {
            LogInfo("Unable to clearcommerror %d", port.LastError());
            ClosePort();
            return "";
        }
        if (queued > 0 && outqueueLog_.Allow(std::to_string(queued), now.seconds)) {
            LogWarning("Outqueue = %d", queued);
        }
        char byte;
        int got = port.ReadByte(byte);
        if (got < 0) {
            ClosePort();
            return "";
        }
        // The bytes read so far stay in lineBuffer with lineLength, so the next call continues the
        // same line. A line that arrives in two pieces is therefore still returned whole.
        if (got == 0) return "";
        lineBuffer[lineLength] = byte;
        lineBuffer[lineLength + 1] = 0;
        if (byte == '\r' || byte == '\n') {
            // With "\r\n" the line is returned at the CR, and the LF then arrives at length 0 and
            // is dropped. The returned text includes its line end, hence the + 1.
            if (lineLength >= 2) {
                std::string line(lineBuffer, static_cast<size_t>(lineLength) + 1);
                lineLength = 0;
                return line;
            }
            // A line end right after another is dropped; after one character it is kept.
            if (lineLength == 0) continue;
        }
        // An overlong line is handed out in pieces of kLineLimit characters, so the buffer cannot
        // overflow.
        if (++lineLength == kLineLimit) {
            lineLength = 0;
            return std::string(lineBuffer, kLineLimit);
        }
    }
}

bool KivoInterface::FindPort() {
    if (IsStopRequested()) return false;
    ClosePort();
    bool anyCandidate = false;
    for (const SerialPortInfo& info : ListPorts()) {
        if (IsStopRequested()) return false;
        if (!EqualsNoCase(info.name, kUsbSerialPortName)) continue;
        anyCandidate = true;
        // Drops a partial line left from the previous port, which would otherwise be joined to
        // this box's first answer.
        lineLength = 0;
        int error;
        {
            // Opening and clearing portBroken under one lock keeps WriteLine on another thread
            // from seeing a new port with the old port's flag.
            std::lock_guard<std::mutex> lock(portMutex);
            error = port.Open(info.path);
            portBroken = false;
        }
        auto failure = openFailures_.begin();
        while (failure != openFailures_.end() && failure->first != info.path) ++failure;
        if (error != 0) {
            // A port that keeps failing the same way is logged once, not once a second.
            if (failure == openFailures_.end()) {
                openFailures_.emplace_back(info.path, error);
                LogInfo("Unable to open %s %d", info.path.c_str(), error);
            } else if (failure->second != error) {
                failure->second = error;
                LogInfo("Unable to open %s %d", info.path.c_str(), error);
            }
            if (!Pause(timing_.retryPauseMs)) return false;
            continue;
        }
        // After a successful open the path is forgotten, so a later failure is logged again.
        if (failure != openFailures_.end()) openFailures_.erase(failure);

        int64_t end = Now().seconds + timing_.probeSeconds;
        // ReadLine closes the port on a failure, and the IsOpen test then ends the probing early.
        while (Now().seconds < end && !IsStopRequested() && port.IsOpen()) {
            WriteLine(kProbeCommand);
            for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) {
                std::string text = WithoutLineEnd(line);
                if (lineLog_.Allow(text, Now().seconds)) {
                    LogInfo("KivoInput: %s: %s", info.path.c_str(), text.c_str());
                }
                // The version text may follow leftover bytes in the same line, so it is searched
                // for anywhere.
                size_t version = line.find(kKivoVersion);
                if (version == std::string::npos) version = line.find(kPavoVersion);
                if (version != std::string::npos) {
                    LogInfo("Found Kivo/Pavo Port=%s\n%s", info.path.c_str(), text.c_str());
                    // The box's figure is in the line that found it.
                    bool firstMask = true;
                    // HandleLine tests the start of a line, so whatever precedes the version text
                    // is cut off. The local firstMask only fills the parameter; a version line
                    // does not touch it.
                    HandleLine(line.substr(version), firstMask);
                    return true;
                }
            }
        }
        ClosePort();
    }
    if (!anyCandidate && !noPortLogged_) LogInfo("No USB serial port found");
    // Remembered so that the message appears once, and again only after a candidate port has come
    // and gone.
    noPortLogged_ = !anyCandidate;
    return false;
}

std::vector<SerialPortInfo> KivoInterface::ListPorts() { return ListSerialPorts(); }

bool KivoInterface::ArmBox(bool arm) {
    uint32_t mask = kAllPadsBits & ~IgnoredMask();
    // Must be set before the command is sent, or a quick answer stored by the interface's thread
    // would be overwritten.
    armAck = 2;
    char command[32];
    snprintf(command, sizeof command, "a=%4.4x\n", mask);
    LogInfo("Arming IgnoreSeats = %4.4x", mask);
    if (!arm) {
        WriteLine("d\n");
        return SeatInterface::SetArmed(false);
    }
    WriteLine(command);
    int64_t start = Now().seconds;
    int64_t sentSecond = start;
    // Waits for HandleLine to change armAck and repeats the command once per clock second. Called
    // on the interface's thread, it would read no answer and run into the time limit.
    while (armAck == 2 && Now().seconds < start + kArmWaitSeconds) {
        int64_t second = Now().seconds;
        if (second != sentSecond) {
            sentSecond = second;
            WriteLine(command);
        }
        SleepOneMillisecond();
    }
    // The base version is named because this class's SetArmed only tests the mask. Without an
    // answer armAck is still 2, which counts as not armed.
    return SeatInterface::SetArmed(armAck == 1);
}

bool KivoInterface::Diagnose() {
    if (!connected) return false;
    LogInfo("Ready to diagnose");
    int64_t start = Now().seconds;
    echoReceived = false;
    // Both lists get their full size here, so the index n stays valid for as long as n is below
    // kMaxProbes.
    sentTimes.assign(kMaxProbes, MilliTime());
    receivedTimes.assign(kMaxProbes, MilliTime());
    int n = 0;
    bool aborted = false;
    ProgressSink& progress = CurrentProgressSink();
    progress.Begin("Diagnosing", "Diagnosing", kDiagnoseSeconds);
    auto passed = [&] { return static_cast<int>(Now().seconds - start); };
    auto showProgress = [&] {
        // Clamped to the range given to Begin, also when the clock has been set back.
        int value = std::min(std::max(passed(), 0), kDiagnoseSeconds);
        if (!progress.Update(value, "Diagnosing")) aborted = true;
    };
    while (passed() < kDiagnoseSeconds && !echoReceived && n < kMaxProbes && !aborted) {
        sentTimes[n] = Now();
        char probe[48];
        snprintf(probe, sizeof probe, "e %d %d\n", n, static_cast<int32_t>(sentTimes[n].seconds));
        WriteLine(probe);
        // Waits for the interface's thread to set echoReceived. Without an echo the loop ends by
        // time or abort, which ends the outer loop too, so an unanswered probe is the last one.
        while (passed() < kDiagnoseSeconds && !echoReceived && !aborted) {
            showProgress();
            SleepOneMillisecond();
        }
        if (echoReceived) {
            receivedTimes[n] = Now();
        } else {
            receivedTimes[n] = MilliTime();
            receivedTimes[n].seconds = -1;
        }
        ++n;
        // Cleared after each probe, otherwise the outer loop would stop after the first echo.
        echoReceived = false;
        showProgress();
    }
    progress.End();
    LogInfo("Diagnose Done");

    // The last probe may have been cut short by the end of the test; it is left out.
    uint32_t maximum = 0, minimum = 99999;
    uint64_t slowSum = 0, fastSum = 0;
    long slowCount = 0, fastCount = 0;
    // Stops one short of n to leave out the last probe; with n = 5, probes 0 to 3 count.
    for (int i = 0; i + 1 < n; ++i) {
        uint32_t d = static_cast<uint32_t>(ElapsedMillis(sentTimes[i], receivedTimes[i]));
        maximum = std::max(maximum, d);
        minimum = std::min(minimum, d);
        // Round trips above a second are averaged apart. Times of 4, 6 and 1500 ms give a fast
        // average of 5 (count 2) and a slow average of 1500 (count 1).
        if (d > 1000) {
            slowSum += d;
            ++slowCount;
        } else {
            fastSum += d;
            ++fastCount;
        }
    }
    // An empty group reports 0 instead of dividing by zero.
    long slowAverage = slowCount ? static_cast<long>(slowSum / slowCount) : 0;
    long fastAverage = fastCount ? static_cast<long>(fastSum / fastCount) : 0;
    LogInfo("Computing all done for ever!");
    char text[256];
    snprintf(text, sizeof text,
             "Diagnose Results: (>1 average: %ld count %ld) Max %ld Min %ld Average %ld Count "
             "%ld Number %ld",
             slowAverage, slowCount, static_cast<long>(maximum), static_cast<long>(minimum),
             fastAverage, fastCount, static_cast<long>(n));
    NotifyUser(text, "Diagnose Kivo", wxYES_NO | wxNO_DEFAULT | wxCENTRE, wxNO);
    return true;
}

void KivoInterface::Run() {
    if (!WaitForAppInitialised()) return;
    lineMask = 0;
    while (!IsStopRequested()) {
        bool found = false;
        while (!(found = FindPort())) {
            // Pause returns false only on a stop request, so found is still false and the test
            // below leaves the main loop.
            if (!Pause(timing_.retryPauseMs)) break;
        }
        if (!found) break;
        WriteLine("b\n");
        Pause(kStartPauseMs);
        WriteLine(kPollCommand);
        WriteLine("s\n");
        // Set before the report is posted, so its handler can already find IsConnected true.
        connected = true;
        PostToRoomWindow(HardwareReport(HardwareReport::kFound));

        lineMask = 0;
        // Belongs to one connection: after a reconnect the first mask again reports the state of
        // the pads, whatever changed in between.
        bool firstMask = true;
        int64_t lastLineSecond = Now().seconds;
        while (!IsStopRequested()) {
            std::string line = ReadLine();
            int64_t now = Now().seconds;
            if (!line.empty()) {
                lastLineSecond = now;
                std::string text = WithoutLineEnd(line);
                if (lineLog_.Allow(text, now)) {
                    if (int left = lineLog_.TakeHeldBack()) {
                        LogInfo("Kivo lines not logged: %d", left);
                    }
                    LogInfo("Kivo Line = %s", text.c_str());
                }
                HandleLine(line, firstMask);
            }
            // The comparison is strict, so with a limit of 30 the connection ends once 31 clock
            // seconds have passed.
            if (now - lastLineSecond > timing_.silenceLimitSeconds) {
                LogInfo("No line from the seat box for %d seconds", timing_.silenceLimitSeconds);
                ClosePort();
            }
            // Set when a write on another thread failed; closing here keeps that on the thread
            // that reads the port.
            if (portBroken) ClosePort();
            // Leaves before CommitScanStates, so a pass that lost its port commits nothing.
            if (!port.IsOpen()) break;
            CommitScanStates();
        }
        connected = false;
        // Reached after a lost connection and after a stop request alike, so a kFound is followed
        // by a kLost.
        PostToRoomWindow(HardwareReport(HardwareReport::kLost));
    }
    ClosePort();
}

void KivoInterface::HandleLine(const std::string& line, bool& firstMask) {
    if (IsVersionLine(line)) {
        int major = 0, minor = 0;
        long millis = 0, figure = 0;
        // The figure is taken only when all four numbers were read; a cut-off line keeps the
        // previous one.
        if (sscanf(line.c_str(), kVersionPattern, &major, &minor, &millis, &figure) == 4) {
            boxBogoLoops = static_cast<int32_t>(figure);
        }
    } else if (StartsWithNoCase(line, "a=")) {
        armAck = StartsWithNoCase(line, "a=1") ? 1 : 0;
    } else if (StartsWithNoCase(line, "o=")) {
        HandleMask(line, firstMask);
    } else if (StartsWithNoCase(line, "e ")) {
        // Any echo counts, since the number in it is not compared with the probe's.
        echoReceived = true;
    }
}

void KivoInterface::HandleMask(const std::string& line, bool& firstMask) {
    unsigned long sent = 0;
    int number = 0;
    // A line without a readable mask says nothing about the pads.
    if (sscanf(line.c_str() + 2, "%lx %d", &sent, &number) < 1) return;
    uint32_t mask = static_cast<uint32_t>(sent);
    uint32_t change = mask ^ lineMask.exchange(mask);
    // Read once, so all changes found in one mask carry the same time.
    MilliTime now = Now();
    // There is no earlier mask to compare with, so every line counts as changed and its current
    // state is posted.
    if (firstMask) change = kEveryLine;
    firstMask = false;
    for (int line = 1; line <= kLineCount; ++line) {
        uint32_t bit = 1u << (line - 1);
        bool pressed = (mask & bit) == 0;
        // Recorded ahead of the filter below, so ignored lines and lines without a seat keep a
        // current state too.
        scanState[line] = pressed ? 1 : 0;
        if (!(change & bit) || lineToSeat[line] < 0 || ignoreLine[line]) continue;
        int seatNumber = lineToSeat[line];
        // Seat numbers start at 1 across all sets; subtracting 1 first gives a set and a seat that
        // both count from 0.
        LogInfo("Set=%d Seat=%d", (seatNumber - 1) / kSeatsPerSet, (seatNumber - 1) % kSeatsPerSet);
        PostLineChange(line, pressed, now);
        if (announceSeats) AnnounceSeat(line);
    }
    armed = false;
}

// Takes portMutex itself, so it must not be called with the mutex held. Clearing portBroken keeps
// an old failure from ending the next connection.
void KivoInterface::ClosePort() {
    std::lock_guard<std::mutex> lock(portMutex);
    port.Close();
    portBroken = false;
}

MilliTime KivoInterface::Now() const { return timing_.clock ? timing_.clock() : NowMilliTime(); }

uint32_t KivoInterface::IgnoredMask() const {
    uint32_t mask = 0;
    for (int line = 1; line <= kLineCount; ++line) {
        if (ignoreLine[line]) mask |= 1u << (line - 1);
    }
    return mask;
}

// Must match the canonical name exactly, or SwitchSeatInterface would replace a running interface
// of the same type.
std::string KivoInterface::GetInterfaceType() const { return kInterfaceTypeKivo; }
