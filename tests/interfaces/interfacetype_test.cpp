#include "interfaces/interfacetype.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/kivointerface.h"
#include "interfaces/seatinterface.h"
#include "interfaces/seattestsupport.h"
#include "interfaces/usbinterface.h"
#include "platform/serialportlist.h"
#include "testlib/ptypair.h"

namespace {

// The parallel-port type is left out here: made for real it would reach for the machine's
// ports.

TEST(InstallSeatInterface, OtherTypesChangeNothing) {
    seattest::ScopedConfig config("/SeatType=1\n");
    ReplaceSeatInterface(new SeatInterface);
    SeatInterface* plain = gSeatInterface;
    // An unknown name gives null and leaves the installed object in place.
    EXPECT_EQ(nullptr, InstallSeatInterface("Game Port"));
    EXPECT_EQ(plain, gSeatInterface);
    // Names match whatever their case, and the installed object reports the canonical spelling.
    SeatInterface* corvane = InstallSeatInterface("usb corvane");
    ASSERT_NE(nullptr, corvane);
    EXPECT_EQ(corvane, gSeatInterface);
    EXPECT_NE(nullptr, dynamic_cast<USBInterface*>(gSeatInterface));
    EXPECT_EQ(kInterfaceTypeCorvane, gSeatInterface->GetInterfaceType());
    StopSeatInterface();
}

// A stand-in interface of a named type that writes its life into a shared journal.
std::vector<std::string> gJournal;

// Making, stopping and destroying each leave a line, so the order of a switch can be compared as
// one list.
class JournalInterface : public SeatInterface {
  public:
    explicit JournalInterface(std::string type) : type_(std::move(type)) {
        gJournal.push_back("make " + type_);
    }
    ~JournalInterface() override { gJournal.push_back("gone " + type_); }
    void StopAndWait() override { gJournal.push_back("stop " + type_); }
    std::string GetInterfaceType() const override { return type_; }

  private:
    std::string type_;
};

SeatInterface* MakeJournalInterface(const std::string& type) { return new JournalInterface(type); }

TEST(SwitchSeatInterface, KeepsARunningInterfaceOfTheChosenTypeAndStopsAnyOtherFirst) {
    seattest::ScopedConfig config("/SeatType=1\n");
    // With this maker a switch creates journal objects and reaches for no device. It is global
    // too, and the null at the end of the test takes it out again.
    SetSeatInterfaceMaker(&MakeJournalInterface);
    ReplaceSeatInterface(new SeatInterface);
    gJournal.clear();

    struct Case {
        const char* chosen;
        bool replaced;
        std::vector<std::string> journal;
    };
    // The cases build on one another, each starting with the interface the one before left. The
    // second finds "Lpt Interface" running and asks for it in capitals, so nothing is stopped or
    // made.
    const Case cases[] = {
        // The plain start-up interface always gives way.
        {"lpt interface", true, {"make Lpt Interface"}},
        {"LPT INTERFACE", false, {}},
        {"Benchwick USB Kivo",
         true,
         {"stop Lpt Interface", "gone Lpt Interface", "make Benchwick USB Kivo"}},
        {"Benchwick USB Kivo", false, {}},
        {"Game Port", false, {}},
        {"USB Corvane",
         true,
         {"stop Benchwick USB Kivo", "gone Benchwick USB Kivo", "make USB Corvane"}},
    };
    for (const Case& c : cases) {
        gJournal.clear();
        SeatInterface* before = gSeatInterface;
        SeatInterface* result = SwitchSeatInterface(c.chosen);
        EXPECT_EQ(c.journal, gJournal) << c.chosen;
        // A new interface may take the freed one's address, so its making is read from the
        // journal, not from the pointer.
        const bool made = !gJournal.empty() && gJournal.back().rfind("make ", 0) == 0;
        EXPECT_EQ(c.replaced, made) << c.chosen;
        if (!c.replaced) EXPECT_EQ(before, gSeatInterface) << c.chosen;
        if (CanonicalInterfaceType(c.chosen).empty()) {
            EXPECT_EQ(nullptr, result) << c.chosen;
        } else {
            EXPECT_EQ(gSeatInterface, result) << c.chosen;
            EXPECT_EQ(CanonicalInterfaceType(c.chosen), gSeatInterface->GetInterfaceType());
        }
    }
    StopSeatInterface();
    SetSeatInterfaceMaker(nullptr);
}

TEST(InstallSeatInterface, TheOldBoxReaderLetsGoBeforeTheNewOneStarts) {
    seattest::ScopedConfig config("/SeatType=1\n");
    seattest::ScopedAppInitialised started;
    seattest::RecordingRoomView view;
    testenv::PtyPair pair;
    ASSERT_TRUE(pair.IsReady());
    int box = pair.OpenBox();
    ASSERT_GE(box, 0);
    std::string path = pair.PortPath();
    SetSerialPortListHook([path] {
        return std::vector<SerialPortInfo>{{path, kUsbSerialPortName}};
    });
    // A box that answers every probe.
    std::atomic<bool> stop{false};
    // The read gives up after 100 ms, so that stop is noticed even when nothing arrives. A reply
    // that does not fit (EAGAIN) is dropped and the thread goes on; other write errors end it.
    std::thread answering([&] {
        char buffer[256];
        while (!stop) {
            long n = testenv::PtyPair::ReadSome(box, buffer, sizeof buffer, 100);
            std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
            if (text.find("ver") != std::string::npos) {
                std::string reply = "USB Kivo Version 1.0 Millis 1 BogoLoops 2\r\n";
                if (write(box, reply.data(), reply.size()) < 0 && errno != EAGAIN) break;
            }
        }
    });

    ASSERT_NE(nullptr, InstallSeatInterface(kInterfaceTypeKivo));
    ASSERT_TRUE(view.target.WaitForHardware(1, 30000));
    // The same type in other letters: unlike SwitchSeatInterface, this call replaces a running
    // interface of an equal type.
    ASSERT_NE(nullptr, InstallSeatInterface("BENCHWICK USB KIVO"));
    // When the call returns the old reader has ended and reported the box lost.
    EXPECT_EQ((std::vector<int>{2, 1}), view.target.HardwareStatuses());
    ASSERT_TRUE(view.target.WaitForHardware(3, 30000));
    EXPECT_EQ((std::vector<int>{2, 1, 2}), view.target.HardwareStatuses());

    StopSeatInterface();
    // The answering thread uses box, so it is ended and joined before the descriptor is closed.
    stop = true;
    answering.join();
    close(box);
    SetSerialPortListHook(nullptr);
}

}  // namespace
