/*
 * Lists the tty entries that are serial ports and gives each a device path and a display name.
 * ListSerialPorts takes the hook's answer if one is set; otherwise ListSerialPortsIn walks the
 * class folder, where KindAndNumber filters the names, and symbolic links and the type file decide
 * what stays. The hook is the one piece of changing shared state, guarded by a mutex.
 */
#include "platform/serialportlist.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <tuple>

namespace {

std::mutex gHookMutex;
SerialPortListHook gHook;

// The order here is also the sort order, and ListSerialPortsIn relies on index 2 being the
// built-in kind.
const char* const kPrefixes[] = {"ttyUSB", "ttyACM", "ttyS"};

// The last part of the path a symbolic link points to ("" when it is no link).
std::string LinkTargetName(const std::string& link) {
    char target[PATH_MAX];
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return "";
    // readlink adds no terminating zero, so the length has to come from its result.
    std::string text(target, static_cast<size_t>(n));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The index of the name's kind in kPrefixes and its number; -1 when it is no serial port.
std::pair<int, long> KindAndNumber(const std::string& name) {
    for (int kind = 0; kind < 3; ++kind) {
        std::string prefix = kPrefixes[kind];
        // A bare prefix is refused; ttyS4 gives {2, 4}, while ttySAC0 fails the digit test below.
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) continue;
        std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        return {kind, std::strtol(digits.c_str(), nullptr, 10)};
    }
    return {-1, 0};
}

}  // namespace

std::vector<SerialPortInfo> ListSerialPortsIn(const std::string& classFolder,
                                              const std::string& deviceFolder) {
    std::vector<std::tuple<int, long, SerialPortInfo>> found;
    DIR* dir = opendir(classFolder.c_str());
    if (dir == nullptr) return {};
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        auto [kind, number] = KindAndNumber(name);
        if (kind < 0) continue;
        std::string device = classFolder + "/" + name + "/device";
        std::string portName;
        if (LinkTargetName(device + "/subsystem") == "usb-serial" ||
            LinkTargetName(device + "/driver") == "cdc_acm") {
            portName = kUsbSerialPortName;
        } else if (kind == 2 && access(device.c_str(), F_OK) == 0 &&
                   FirstLine(classFolder + "/" + name + "/type") != "0") {
            // FirstLine gives an empty text when the type file cannot be opened, which differs
            // from 0, so such a port is kept.
            portName = kBuiltInSerialPortName;
        } else {
            continue;
        }
        found.emplace_back(kind, number, SerialPortInfo{deviceFolder + "/" + name, portName});
    }
    closedir(dir);
    // Kind decides before number: ttyUSB10 (0, 10) comes before ttyACM0 (1, 0).
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<SerialPortInfo> ports;
    for (auto& entry : found) ports.push_back(std::move(std::get<2>(entry)));
    return ports;
}

std::vector<SerialPortInfo> ListSerialPorts() {
    SerialPortListHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = gHook;
    }
    // The copy is called after the lock is released, so a hook may itself call
    // SetSerialPortListHook without deadlock.
    if (hook) return hook();
    return ListSerialPortsIn("/sys/class/tty", "/dev");
}

void SetSerialPortListHook(SerialPortListHook hook) {
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = std::move(hook);
}
