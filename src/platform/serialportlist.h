#pragma once

// The serial ports of the machine, as the seat-box search needs them: a path to open and a
// name, "USB Serial Port" for USB serial adapters (usb-serial drivers) and USB modems
// (cdc_acm), "Communications Port" for the built-in ports that have hardware behind them.
//
// The ports are found under /sys/class/tty: ttyUSB*, ttyACM* and ttyS* (built-in ports whose
// "type" reads 0 have no hardware and are left out). The list is sorted by kind and number,
// so ttyUSB2 comes before ttyUSB10. Safe on any thread.

#include <functional>
#include <string>
#include <vector>

inline constexpr char kUsbSerialPortName[] = "USB Serial Port";
inline constexpr char kBuiltInSerialPortName[] = "Communications Port";

struct SerialPortInfo {
    std::string path;  // the device to open, "/dev/ttyUSB0"
    std::string name;
};

// The machine's ports, or what the installed hook answers.
std::vector<SerialPortInfo> ListSerialPorts();

// The lister itself over a given tty class folder and device folder (for tests).
std::vector<SerialPortInfo> ListSerialPortsIn(const std::string& classFolder,
                                              const std::string& deviceFolder);

// Replaces the machine's list, so a test can offer a pseudo-terminal as a port; an empty
// hook restores the machine's list. Any thread.
using SerialPortListHook = std::function<std::vector<SerialPortInfo>()>;
void SetSerialPortListHook(SerialPortListHook hook);
