/*
 * Checks the serial port list against a made-up class folder, so the outcome does not depend on
 * the machine's own ports. TtyClassFolder writes the entries, and ListSerialPortsIn turns them
 * into paths below the given device folder. The other test sets a hook that supplies the list to
 * ListSerialPorts.
 */
#include "platform/serialportlist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// A tty class folder laid out like the kernel's: each port a folder whose "device" links to
// its device, which links to its subsystem and driver.
class TtyClassFolder {
  public:
    TtyClassFolder() : root_(testenv::WorkFolder() + "/sys-class-tty") {
        mkdir(root_.c_str(), 0700);
    }
    void Add(const std::string& name, const std::string& subsystem, const std::string& driver,
             const char* type = nullptr) {
        std::string port = root_ + "/" + name;
        mkdir(port.c_str(), 0700);
        if (type) testenv::WriteFile(port + "/type", std::string(type) + "\n");
        // With neither name given, the port gets no "device" folder at all, as for ttyS2 and tty0.
        if (subsystem.empty() && driver.empty()) return;
        std::string device = port + "/device";
        mkdir(device.c_str(), 0700);
        // symlink stores its target without looking for it, so the bus folders need not exist; the
        // last part of the link carries the name.
        if (!subsystem.empty())
            symlink(("../../../bus/" + subsystem).c_str(), (device + "/subsystem").c_str());
        if (!driver.empty())
            symlink(("../../../bus/drivers/" + driver).c_str(), (device + "/driver").c_str());
    }
    const std::string& Root() const { return root_; }

  private:
    std::string root_;
};

TEST(SerialPortList, NamesUsbPortsAndSortsByNumber) {
    TtyClassFolder folder;
    folder.Add("ttyUSB10", "usb-serial", "ftdi_sio");
    folder.Add("ttyUSB2", "usb-serial", "cp210x");
    folder.Add("ttyACM0", "usb", "cdc_acm");
    // ttyS0 and ttyS1 differ only in number and type: with type 4 the port is listed, with type 0
    // it is left out.
    folder.Add("ttyS0", "platform", "serial8250", "4");
    folder.Add("ttyS1", "platform", "serial8250", "0");  // no hardware behind it
    folder.Add("ttyS2", "", "");                         // no device at all
    folder.Add("tty0", "", "");
    // Left out as well, since no number follows the prefix.
    folder.Add("ttyUSBx", "usb-serial", "ftdi_sio");

    std::vector<SerialPortInfo> ports = ListSerialPortsIn(folder.Root(), "/dev");
    // Of eight entries, ttyS1, ttyS2, tty0 and ttyUSBx drop out. Numbers compare as numbers, so 2
    // comes before 10, which text order would reverse; the ttyUSB ports precede ttyACM0, and the
    // built-in port comes last.
    ASSERT_EQ(4u, ports.size());
    EXPECT_EQ("/dev/ttyUSB2", ports[0].path);
    EXPECT_EQ("/dev/ttyUSB10", ports[1].path);
    EXPECT_EQ("/dev/ttyACM0", ports[2].path);
    EXPECT_EQ("/dev/ttyS0", ports[3].path);
    EXPECT_EQ(kUsbSerialPortName, ports[0].name);
    EXPECT_EQ(kUsbSerialPortName, ports[1].name);
    EXPECT_EQ(kUsbSerialPortName, ports[2].name);
    EXPECT_EQ(kBuiltInSerialPortName, ports[3].name);
}

TEST(SerialPortList, AHookStandsInForTheMachine) {
    SetSerialPortListHook([] {
        return std::vector<SerialPortInfo>{{"/tmp/pty-port", kUsbSerialPortName}};
    });
    std::vector<SerialPortInfo> ports = ListSerialPorts();
    ASSERT_EQ(1u, ports.size());
    EXPECT_EQ("/tmp/pty-port", ports[0].path);
    // The hook would outlive this test and feed its list to later callers, so it is taken out
    // again.
    SetSerialPortListHook(nullptr);
    // A missing class folder means no ports, not an error.
    EXPECT_TRUE(ListSerialPortsIn(testenv::WorkFolder() + "/missing", "/dev").empty());
}

}  // namespace
