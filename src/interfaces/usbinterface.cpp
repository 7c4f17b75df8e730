/*
 * Calibrates by timing a one-second sleep, then starts a thread whose Run returns at once; seat
 * queries read line states that nothing here changes from their initial zero.
 */
#include "interfaces/usbinterface.h"

#include <chrono>
#include <thread>

#include "interfaces/interfacetype.h"
#include "platform/millitime.h"
#include "weblib/logger.h"

namespace {

constexpr int kCalibrationPauseMs = 1000;

}  // namespace

USBInterface::USBInterface() {
    Calibrate();
    stopRequested = false;
    StartThread();
}

USBInterface::~USBInterface() { StopAndWait(); }

int USBInterface::RequestStop(int unused) {
    SignalStop();
    return -1;
}

int USBInterface::Calibrate() {
    calibrating = true;
    MilliTime start = NowMilliTime();
    // Blocks the caller, and so the constructor, for about a second; the elapsed time is measured
    // because a sleep may last longer than asked.
    std::this_thread::sleep_for(std::chrono::milliseconds(kCalibrationPauseMs));
    MilliTime end = NowMilliTime();
    calibrating = false;
    bogoLoops = CalibrationFigure(start, end);
    LogInfo("BogoLoops %d", bogoLoops.load());
    return bogoLoops;
}

bool USBInterface::IsSeatActive(int set, int seat) { return IsSeatActiveFromLines(set, seat); }

std::string USBInterface::GetInterfaceType() const { return kInterfaceTypeCorvane; }

void USBInterface::Run() {}
