/*
 * Runs the Kivo seat interface against a scripted box at the far end of a pty pair. The interface
 * finds the port through a replaced port list, asks for the version and then polls the pad mask;
 * changes in the mask come back as jump reports, and finding or losing the box as hardware reports
 * 2 and 1. The tests steer the box by its mask and its silence, move the interface's clock instead
 * of waiting out a timeout, and read the reports, the log and the commands received. Box,
 * interface and test work on different threads, so results are waited for before they are checked.
 */
#include "interfaces/kivointerface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/seattestsupport.h"
#include "support/usernotifier.h"
#include "testlib/ptypair.h"
#include "testlib/testfiles.h"

namespace {

using seattest::Jump;
using seattest::ScopedConfig;

constexpr int kWaitMs = 30000;
constexpr char kVersionLine[] = "USB Kivo Version 2.3 Millis 1234 BogoLoops 5678";

// A seat box on the far end of a pty pair, answering the way the box does: the version line
// to "ver", the pad mask to "o", an echo to "e", "a=1" to an arming command. A silent box
// answers nothing.
class ScriptedBox {
  public:
    // The thread starts in the body and not in the initialiser list, because stop_, the mutex and
    // the command list are declared after thread_ and would not exist yet.
    explicit ScriptedBox(const testenv::PtyPair& pair) : fd_(pair.OpenBox()) {
        thread_ = std::thread([this] { Serve(); });
    }
    // Stop, join, close, in this order: the thread may still be reading from fd_ until it is
    // joined. The join can take as long as one read, about 100 ms.
    ~ScriptedBox() {
        stop_ = true;
        thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }
    void SetMask(uint32_t mask) { mask_ = mask; }
    void SetSilent(bool silent) { silent_ = silent; }
    // How many commands that begin with prefix have arrived.
    int Count(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(mutex_);
        int count = 0;
        for (const std::string& command : commands_) count += command.rfind(prefix, 0) == 0;
        return count;
    }

  private:
    void Serve() {
        // Holds what has arrived but is not yet a whole line. If "ve" comes first and "r\r\no\r\n"
        // next, the loop below answers "ver" and then "o".
        std::string pending;
        char buffer[256];
        while (!stop_) {
            long n = testenv::PtyPair::ReadSome(fd_, buffer, sizeof buffer, 100);
            // A failed read may return at once, so the pause keeps the loop from spinning until it
            // works again or stop_ is set.
            if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (n <= 0) continue;
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string command = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!command.empty() && command.back() == '\r') command.pop_back();
                Answer(command);
            }
        }
    }
    // The command is noted before the silence check, so a silent box still counts what it
    // receives. Commands not listed here, such as those beginning with "s" or "b", are counted but
    // get no reply.
    void Answer(const std::string& command) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            commands_.push_back(command);
        }
        if (silent_) return;
        std::string reply;
        if (command == "ver") {
            reply = std::string(kVersionLine) + "\r\n";
        } else if (command == "o") {
            char line[32];
            // The mask goes out as four hex digits: 0x7FFE becomes "o=7ffe 0".
            snprintf(line, sizeof line, "o=%4.4x 0\r\n", mask_.load());
            // The first answer begins with an empty line, which the reader drops.
            reply = (firstMask_.exchange(false) ? "\r\n" : "") + std::string(line);
        } else if (command.rfind("e ", 0) == 0) {
            reply = command + "\r\n";
        } else if (command.rfind("a=", 0) == 0) {
            reply = "a=1\r\n";
        }
        if (!reply.empty() && write(fd_, reply.data(), reply.size()) < 0) return;
    }

    int fd_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::atomic<bool> firstMask_{true};
    // Fifteen bits, one for each pad line, where a set bit means released. All set is a box with
    // no pad pressed.
    std::atomic<uint32_t> mask_{0x7FFF};
    std::mutex mutex_;
    std::vector<std::string> commands_;
};

// A box on a pty pair listed as the machine's one USB serial port, and a clock the test can
// move forward.
class KivoBox : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pair_.IsReady());
        ASSERT_TRUE(box_.IsOpen());
        std::string path = pair_.PortPath();
        // The list puts a built-in port ahead of the pty, so the interface has to pick by the
        // port's name and not simply take the first.
        SetSerialPortListHook([path] {
            return std::vector<SerialPortInfo>{{"/dev/ttyS0", kBuiltInSerialPortName},
                                               {path, kUsbSerialPortName}};
        });
        timing_.retryPauseMs = 50;
        // The real time plus an offset, which lets a test make seconds pass at once. The offset is
        // atomic because the interface may ask for the time from its own thread.
        timing_.clock = [this] {
            MilliTime now = NowMilliTime();
            now.seconds += offset_.load();
            return now;
        };
    }
    // The interface goes before the port list is put back, so its search cannot run against the
    // machine's real ports.
    void TearDown() override {
        seats_.reset();
        SetSerialPortListHook(nullptr);
    }
    // Makes the interface with every seat enabled before the box first answers.
    void Connect() {
        box_.SetSilent(true);
        seats_ = std::make_unique<KivoInterface>(timing_);
        seattest::EnableAllSeats(*seats_);
        box_.SetSilent(false);
        ASSERT_TRUE(view_.target.WaitForHardware(1, kWaitMs));
        ASSERT_TRUE(view_.target.WaitForJumps(15, kWaitMs));
    }

    ScopedConfig config_{"/SeatType=1\n"};
    seattest::ScopedAppInitialised started_;
    seattest::RecordingRoomView view_;
    testenv::PtyPair pair_;
    // Declared after pair_, whose far end it opens, so it is also destroyed, thread and all,
    // before the pair is.
    ScriptedBox box_{pair_};
    KivoTiming timing_;
    std::atomic<int64_t> offset_{0};
    std::unique_ptr<KivoInterface> seats_;
};

TEST_F(KivoBox, FindsTheBoxAndReportsPadChanges) {
    size_t mark = testenv::LogMark();
    Connect();
    EXPECT_EQ((std::vector<int>{2}), view_.target.HardwareStatuses());
    // The first mask reports every pad, all released.
    std::vector<Jump> jumps = view_.target.Jumps();
    ASSERT_EQ(15u, jumps.size());
    for (int line = 1; line <= 15; ++line) {
        EXPECT_EQ((Jump{(line - 1) / 5, (line - 1) % 5, false}), jumps[line - 1]);
    }
    EXPECT_TRUE(seats_->IsConnected());
    // The number comes from the end of the box's version line, and Calibrate gives the same one.
    EXPECT_EQ(5678, seats_->GetBogoLoops());
    EXPECT_EQ(5678, seats_->Calibrate());
    EXPECT_TRUE(seattest::Eventually([&] { return box_.Count("s") == 1; }, kWaitMs));
    EXPECT_EQ(1, box_.Count("b"));

    view_.target.Clear();
    box_.SetMask(0x7FFE);
    ASSERT_TRUE(view_.target.WaitForJumps(1, kWaitMs));
    EXPECT_EQ((Jump{0, 0, true}), view_.target.Jumps()[0]);
    // The seat's state may follow a moment after its report, so it is polled for and not read
    // once.
    ASSERT_TRUE(seattest::Eventually([&] { return seats_->IsSeatActive(0, 0); }, kWaitMs));

    box_.SetMask(0x7FFF);
    // The count runs from the last Clear, so the second jump is the release.
    ASSERT_TRUE(view_.target.WaitForJumps(2, kWaitMs));
    EXPECT_EQ((Jump{0, 0, false}), view_.target.Jumps()[1]);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Found Kivo/Pavo Port=" + pair_.PortPath()));
    EXPECT_NE(std::string::npos, log.find("Set=0 Seat=0"));
    EXPECT_NE(std::string::npos, log.find("Kivo Line = o=7ffe 0"));
}

TEST_F(KivoBox, SteadyPollRepliesAreNotLoggedEachTime) {
    size_t mark = testenv::LogMark();
    Connect();
    int polls = box_.Count("o");
    ASSERT_TRUE(seattest::Eventually([&] { return box_.Count("o") > polls + 200; }, kWaitMs));
    std::string log = testenv::LogSince(mark);
    // Over more than 200 polls with an unchanged mask the reply may be logged at most twice;
    // without that limit the log would grow with each poll.
    EXPECT_LE(testenv::CountOf(log, "Kivo Line = o=7fff 0"), 2) << box_.Count("o") << " polls";
}

TEST_F(KivoBox, IgnoredAndDroppedLinesFollowTheBoxWithoutReports) {
    Connect();
    view_.target.Clear();
    seats_->SetSeatEnabled(0, 0, false);
    box_.SetMask(0x7FFE);
    ASSERT_TRUE(seattest::Eventually([&] { return seats_->IsSeatActive(0, 0); }, kWaitMs));
    box_.SetMask(0x7FFC);  // line 2 pressed as well, and reported
    ASSERT_TRUE(view_.target.WaitForJumps(1, kWaitMs));
    EXPECT_EQ((std::vector<Jump>{{0, 1, true}}), view_.target.Jumps());
}

TEST_F(KivoBox, ArmingFollowsTheLastMask) {
    Connect();
    box_.SetMask(0x7FFE);
    ASSERT_TRUE(seattest::Eventually([&] { return seats_->IsSeatActive(0, 0); }, kWaitMs));
    // Arming is refused while an enabled pad is pressed. Once that seat is ignored the same mask
    // no longer stands in the way.
    EXPECT_FALSE(seats_->SetArmed(true));
    seats_->SetSeatEnabled(0, 0, false);  // line 1 is ignored now
    EXPECT_TRUE(seats_->SetArmed(true));
    EXPECT_TRUE(seats_->SetArmed(false));
}

TEST_F(KivoBox, SilenceLosesTheBoxAndAnAnswerFindsItAgain) {
    Connect();
    box_.SetSilent(true);
    // Replies already on their way are read first; then the box says nothing more.
    int polls = box_.Count("o");
    // Waiting for further polls lets the replies already sent be read under the old time. One read
    // after the jump could count as a fresh sign of life.
    ASSERT_TRUE(seattest::Eventually([&] { return box_.Count("o") >= polls + 3; }, kWaitMs));
    // Makes 31 seconds of silence pass in one step.
    offset_ += 31;
    ASSERT_TRUE(view_.target.WaitForHardware(2, kWaitMs));
    EXPECT_EQ((std::vector<int>{2, 1}), view_.target.HardwareStatuses());
    EXPECT_FALSE(seats_->IsConnected());

    box_.SetSilent(false);
    ASSERT_TRUE(view_.target.WaitForHardware(3, kWaitMs));
    EXPECT_EQ((std::vector<int>{2, 1, 2}), view_.target.HardwareStatuses());
    // Finding the box again means asking for its version again, so "ver" has arrived at least
    // twice.
    EXPECT_GE(box_.Count("ver"), 2);
}

TEST_F(KivoBox, AHungUpBoxIsLostAtOnce) {
    Connect();
    // The far end hangs up, and the loss follows without any change to the clock, unlike the
    // silent box above.
    pair_.Stop();
    ASSERT_TRUE(view_.target.WaitForHardware(2, kWaitMs));
    EXPECT_EQ((std::vector<int>{2, 1}), view_.target.HardwareStatuses());
}

TEST_F(KivoBox, StoppingPostsTheLossAndLetsGoOfThePort) {
    Connect();
    seats_->StopAndWait();
    // Read without waiting: the loss has to be posted by the time StopAndWait returns.
    EXPECT_EQ((std::vector<int>{2, 1}), view_.target.HardwareStatuses());
    // The port is free: it opens again without exclusivity in the way.
    SerialPort again;
    EXPECT_EQ(0, again.Open(pair_.PortPath()));
}

class RecordingProgress : public ProgressSink {
  public:
    explicit RecordingProgress(int abortAfter) : abortAfter_(abortAfter) {}
    void Begin(const std::string& title, const std::string& message, int maximum) override {
        title_ = title;
        maximum_ = maximum;
    }
    // Returns true until the given number of updates is reached, then false to abort. With 400,
    // the first 399 calls let the work go on.
    bool Update(int value, const std::string& message) override { return ++updates_ < abortAfter_; }
    void End() override { ended_ = true; }
    std::string title_;
    int maximum_ = 0;
    int updates_ = 0;
    bool ended_ = false;

  private:
    int abortAfter_;
};

// Keeps the text and title that would have been shown and answers wxNO at once, so no box waits
// for a user.
class RecordingNotifier : public UserNotifier {
  public:
    int ShowMessage(const std::string& text, const std::string& title, int style) override {
        text_ = text;
        title_ = title;
        return wxNO;
    }
    std::string text_, title_;
};

TEST_F(KivoBox, DiagnoseMeasuresEchoesUntilAborted) {
    Connect();
    RecordingProgress progress(400);
    RecordingNotifier notifier;
    SetProgressSink(&progress);
    SetUserNotifier(&notifier);
    bool result = seats_->Diagnose();
    // Both globals are cleared before the first ASSERT, which would leave the function and let
    // them point to dead local objects.
    SetProgressSink(nullptr);
    SetUserNotifier(nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ("Diagnosing", progress.title_);
    EXPECT_EQ(60, progress.maximum_);
    EXPECT_TRUE(progress.ended_);
    EXPECT_EQ("Diagnose Kivo", notifier.title_);
    int number = 0;
    size_t at = notifier.text_.find(" Number ");
    ASSERT_NE(std::string::npos, at) << notifier.text_;
    // The number of probes depends on the machine's speed, so it is read from the message and then
    // compared with what the box received.
    ASSERT_EQ(1, sscanf(notifier.text_.c_str() + at, " Number %d", &number));
    ASSERT_GE(number, 2);
    EXPECT_TRUE(seattest::Eventually([&] { return box_.Count("e ") == number; }, kWaitMs));
    // Every probe but the last is counted among the fast ones.
    EXPECT_EQ(0u, notifier.text_.find("Diagnose Results: (>1 average: 0 count 0) Max "));
    EXPECT_NE(std::string::npos, notifier.text_.find("Count " + std::to_string(number - 1) +
                                                     " Number " + std::to_string(number)))
        << notifier.text_;
}

// The port list is empty here. With a pause of 20 ms the search repeats many times in the 300 ms
// slept, yet the missing port must be logged once.
TEST(KivoInterface, WithoutABoxThereIsNothingToDiagnose) {
    ScopedConfig config("/SeatType=1\n");
    SetSerialPortListHook([] { return std::vector<SerialPortInfo>(); });
    size_t mark = testenv::LogMark();
    {
        // The inner block ends the interface before the hook is taken out and the log is read, so
        // no later search can use the real ports or add a line.
        seattest::ScopedAppInitialised started;
        KivoTiming timing;
        timing.retryPauseMs = 20;
        KivoInterface seats(timing);
        EXPECT_FALSE(seats.Diagnose());
        EXPECT_EQ(-1, seats.GetBogoLoops());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(-1, seats.RequestStop(0));
    }
    SetSerialPortListHook(nullptr);
    EXPECT_EQ(1, testenv::CountOf(testenv::LogSince(mark), "No USB serial port found"));
}

TEST(KivoInterface, AnUnopenablePortIsLoggedOnceAndRetriedCalmly) {
    ScopedConfig config("/SeatType=1\n");
    std::atomic<int> listings{0};
    // The hook holds a reference to listings, so it is removed before the function ends. Counting
    // its calls shows how often the interface searches.
    SetSerialPortListHook([&] {
        ++listings;
        return std::vector<SerialPortInfo>{{"/dev/no-such-kivo", kUsbSerialPortName}};
    });
    size_t mark = testenv::LogMark();
    {
        seattest::ScopedAppInitialised started;
        KivoTiming timing;
        timing.retryPauseMs = 100;
        KivoInterface seats(timing);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    SetSerialPortListHook(nullptr);
    std::string log = testenv::LogSince(mark);
    EXPECT_EQ(1, testenv::CountOf(log, "Unable to open /dev/no-such-kivo 2")) << log;
    // One failed open and one pause per search: about five searches in a second, not thousands.
    EXPECT_GE(listings.load(), 2);
    EXPECT_LE(listings.load(), 8);
}

}  // namespace
