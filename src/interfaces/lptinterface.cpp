/*
 * Scans fifteen seat pads through a parallel port and turns changes into events. The constructor
 * picks the address, times the port and then starts the thread that executes Run. Each pass there
 * works on one copy of dataPort, asks for the ports again if it moved, compares the new mask with
 * the previous one, posts a report for each changed line that carries a seat, and then commits the
 * states that IsSeatActive reads.
 */
#include "interfaces/lptinterface.h"

#include <cstdio>
#include <cstdlib>

#include "interfaces/interfacetype.h"
#include "platform/millitime.h"
#include "platform/portio.h"
#include "platform/soundplayer.h"
#include "support/textcompare.h"
#include "weblib/config.h"
#include "weblib/logger.h"

namespace {

constexpr char kParameterLptIOAddress[] = "LptIOAddress";
// Bit 3 of the status register carries the selected pad.
constexpr uint8_t kPadBit = 0x08;
constexpr uint32_t kEveryLine = 0xFFFF;
constexpr int kCalibratingPauseMs = 2000;
constexpr int kDisarmedPauseMs = 10;
constexpr int kSlowScanPauseMs = 100;
constexpr int kAfterChangePauseMs = 1;
constexpr int kNoAccessPauseMs = 1000;

const char* const kColourSounds[] = {"sounds/red.wav", "sounds/yellow.wav", "sounds/green.wav"};
const char* const kNumberSounds[] = {"sounds/one.wav", "sounds/two.wav", "sounds/three.wav",
                                     "sounds/four.wav", "sounds/five.wav"};

LptOptionsDialogHook gOptionsDialogHook = nullptr;

// The data register's address from a decimal text, or 0 when it is not one from 1 up to the
// last address that leaves room for the status and control registers.
int AddressFromText(const std::string& text) {
    // strtol stops at the first character that does not fit, so "888x" gives 888, while an empty
    // text gives 0 and is refused like 65534.
    long value = std::strtol(text.c_str(), nullptr, 10);
    return value > 0 && value <= LptInterface::kLastDataPort ? static_cast<int>(value) : 0;
}

}  // namespace

LptInterface::LptInterface(PortIo* ports, SoundPlayer* sounds)
    : ports_(ports ? *ports : SystemPortIo()), sounds_(sounds ? *sounds : SystemSoundPlayer()) {
    int address = AddressFromText(gConfig ? gConfig->Get(kConfigLptIOAddress) : "");
    dataPort = address != 0 ? address : kDefaultDataPort;
    Calibrate();
    stopRequested = false;
    StartThread();
}

// The thread uses ports_ and sounds_ and runs this class's Run, so it must have ended before the
// object is torn down.
LptInterface::~LptInterface() { StopAndWait(); }

int LptInterface::RequestStop(int value) {
    SignalStop();
    return value;
}

int LptInterface::Calibrate() {
    int data = dataPort;
    if (!GrantPorts(data)) return bogoLoops;
    // Run reads this flag at the top of its loop and adds 2000 ms before the next pass; a pass
    // already under way carries on.
    calibrating = true;
    uint16_t dataAddress = static_cast<uint16_t>(data);
    uint16_t statusAddress = static_cast<uint16_t>(data + 1);
    ports_.Write(static_cast<uint16_t>(data + 2), 0);
    MilliTime start = NowMilliTime();
    for (int scan = 0; scan < kCalibrationScans; ++scan) {
        for (int line = 1; line <= kLineCount; ++line) {
            ports_.Write(dataAddress, static_cast<uint8_t>(line));
            ports_.Read(statusAddress);
        }
    }
    MilliTime end = NowMilliTime();
    calibrating = false;
    // Scans per second: the figure's scale is the scan count times 1000 ms.
    bogoLoops = CalibrationFigure(start, end);
    LogInfo("BogoLoops %d", bogoLoops.load());
    return bogoLoops;
}

bool LptInterface::IsSeatActive(int set, int seat) { return IsSeatActiveFromLines(set, seat); }

void LptInterface::ShowOptionsDialog() {
    LogInfo("LPT Interface Option Dialog Called");
    if (gOptionsDialogHook) gOptionsDialogHook(*this);
}

void LptInterface::SetParameter(const std::string& name, const std::string& value) {
    if (!EqualsNoCase(name, kParameterLptIOAddress)) return;
    if (int address = AddressFromText(value)) dataPort = address;
}

std::string LptInterface::GetInterfaceType() const { return kInterfaceTypeLpt; }

void LptInterface::AnnounceSeat(int line) {
    int colour = (line - 1) / kSeatsPerSet;
    int number = (line - 1) % kSeatsPerSet;
    if (colour >= 0 && colour < kSetCount) {
        sounds_.PlayWave(kColourSounds[colour]);
    } else {
        LogError("Illegal color %d %d", colour, line);
    }
    if (number >= 0 && number < kSeatsPerSet) {
        sounds_.PlayWave(kNumberSounds[number]);
    } else {
        LogError("Illegal number %d %d", number, line);
    }
}

void LptInterface::Run() {
    if (!WaitForAppInitialised()) return;
    // -1 matches no port, so the first pass asks for access on this thread even though Calibrate
    // already asked on its own.
    int grantedPort = -1;
    bool firstPass = true;
    lineMask = 0;
    while (!IsStopRequested()) {
        // The pauses add up: disarmed with slowScan waits 110 ms, while armed without it scans
        // with no pause.
        int pause = (calibrating ? kCalibratingPauseMs : 0) + (armed ? 0 : kDisarmedPauseMs) +
                    (slowScan ? kSlowScanPauseMs : 0);
        if (pause > 0 && !Pause(pause)) break;

        int data = dataPort;
        if (data != grantedPort) {
            if (!GrantPorts(data)) {
                if (!Pause(kNoAccessPauseMs)) break;
                continue;
            }
            grantedPort = data;
            ports_.Write(static_cast<uint16_t>(data + 2), 0);
        }

        uint32_t mask = ScanLines(static_cast<uint16_t>(data), static_cast<uint16_t>(data + 1));
        uint32_t change = mask ^ lineMask.exchange(mask);
        if (firstPass) change = kEveryLine;
        firstPass = false;

        if (change != 0) {
            int32_t s[kLineCount + 1];
            for (int line = 1; line <= kLineCount; ++line) s[line] = scanState[line];
            char states[160];
            snprintf(states, sizeof states,
                     "%x %x %x %x %x      %x %x %x %x %x      %x %x %x %x %x", s[1], s[2], s[3],
                     s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15]);
            LogInfo("%s", states);

            int pressedCount = 0;
            for (int line = 1; line <= kLineCount; ++line) {
                if ((change & (1u << line)) && (mask & (1u << line))) ++pressedCount;
            }
            // Taken once, so pads that change in the same pass carry the same time.
            MilliTime now = NowMilliTime();
            for (int line = 1; line <= kLineCount; ++line) {
                if (!(change & (1u << line))) continue;
                if (!PostLineChange(line, (mask & (1u << line)) != 0, now)) continue;
                if (announceSeats) AnnounceSeat(line);
            }
            if (pressedCount > 1) LogInfo("Multiple jump! - 0x%4.4x", change);
            armed = false;
            if (!Pause(kAfterChangePauseMs)) break;
        }
        // Copied only after the whole pass, so lineState never takes results from a pass still in
        // progress.
        CommitScanStates();
    }
}

uint32_t LptInterface::ScanLines(uint16_t data, uint16_t status) {
    uint32_t mask = 0;
    int type = seatType;
    for (int line = 1; line <= kLineCount; ++line) {
        ports_.Write(data, static_cast<uint8_t>(line));
        bool high = (ports_.Read(status) & kPadBit) != 0;
        bool active = !ignoreLine[line] &&
                      ((type == kSeatTypeHigh && high) || (type == kSeatTypeLow && !high));
        scanState[line] = active ? line : 0;
        mask = (mask >> 1) | (active ? 0x8000u : 0u);
    }
    return mask;
}

bool LptInterface::GrantPorts(int data) {
    int error = ports_.Grant(static_cast<uint16_t>(data), 3);
    if (error == 0) {
        refusedPort = -1;
        return true;
    }
    // exchange returns the last refused address: a second refusal of 888 finds 888 and stays
    // quiet. A grant resets it to -1, so a later refusal is logged again.
    if (refusedPort.exchange(data) != data) {
        LogError("No access to the parallel port at 0x%x (error %d)", data, error);
    }
    return false;
}

void SetLptOptionsDialogHook(LptOptionsDialogHook hook) { gOptionsDialogHook = hook; }
