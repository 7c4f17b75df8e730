#include "interfaces/lptinterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/seattestsupport.h"
#include "platform/portio.h"
#include "platform/soundplayer.h"
#include "testlib/testfiles.h"

namespace {

using seattest::Jump;
using seattest::ScopedConfig;

constexpr int kWaitMs = 20000;

// The selector and the fifteen pads behind a parallel port. Writing a line number to any
// port selects that pad; reading gives bit 3 as the pad's input level. New levels set by the
// test take effect when the next pass begins (line 1 selected), so a test can change several
// pads "at once".
class FakeParallelPort : public PortIo {
  public:
    int Grant(uint16_t first, int count) override { return refuse_ ? EPERM : 0; }
    void Write(uint16_t port, uint8_t value) override {
        written_[port] = true;
        if (value == 1) {
            WaitWhileHeld();
            levels_ = pendingLevels_.load();
        }
        selected_ = value;
        if (value == 15) ++selections_;
    }
    uint8_t Read(uint16_t port) override {
        read_[port] = true;
        return (levels_.load() & (1u << selected_.load())) ? 0x08 : 0x00;
    }

    // Holds every other thread at the start of its next pass until ReleasePasses, so a test
    // can set the interface up before the first pass.
    void HoldPasses() {
        std::lock_guard<std::mutex> lock(mutex_);
        // The calling thread is remembered as the holder and passes freely, since the interface's
        // constructor calibrates on this same thread and would otherwise wait for a release that
        // can't come.
        holder_ = std::this_thread::get_id();
        held_ = true;
    }
    void ReleasePasses() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    // Input level 1 for each line v with bit v set.
    void SetLevels(uint32_t levels) { pendingLevels_ = levels; }
    void Refuse() { refuse_ = true; }
    // Waits until n more passes have selected every line.
    bool WaitForPasses(int n) {
        int target = selections_.load() + n;
        return seattest::Eventually([&] { return selections_.load() >= target; }, kWaitMs);
    }
    std::set<int> Written() const { return Ports(written_); }
    std::set<int> ReadFrom() const { return Ports(read_); }
    void ForgetPorts() {
        for (auto& port : written_) port = false;
        for (auto& port : read_) port = false;
    }

  private:
    static std::set<int> Ports(const std::atomic<bool> (&touched)[0x10000]) {
        std::set<int> ports;
        for (int port = 0; port < 0x10000; ++port) {
            if (touched[port]) ports.insert(port);
        }
        return ports;
    }
    void WaitWhileHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [&] { return !held_ || holder_ == std::this_thread::get_id(); });
    }

    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::thread::id holder_;
    std::atomic<bool> written_[0x10000] = {};
    std::atomic<bool> read_[0x10000] = {};
    std::atomic<uint32_t> pendingLevels_{0};
    std::atomic<uint32_t> levels_{0};
    std::atomic<int> selected_{0};
    std::atomic<int> selections_{0};
    std::atomic<bool> refuse_{false};
};

// Keeps the requested paths in order and reports failure for each of them; the tests expect the
// second sound of a pair even so. The lock is needed because the scanning thread plays while the
// test polls.
class RecordingSounds : public SoundPlayer {
  public:
    bool PlayWave(const std::string& path) override {
        std::lock_guard<std::mutex> lock(mutex_);
        played_.push_back(path);
        return false;
    }
    std::vector<std::string> Played() {
        std::lock_guard<std::mutex> lock(mutex_);
        return played_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> played_;
};

bool LogEventually(size_t mark, const std::string& text) {
    return seattest::Eventually(
        [&] { return testenv::LogSince(mark).find(text) != std::string::npos; }, kWaitMs);
}

uint32_t Lines(std::initializer_list<int> lines) {
    uint32_t mask = 0;
    for (int line : lines) mask |= 1u << line;
    return mask;
}

// A scanning interface over the fake port with a recording window and sounds.
class LptScan : public testing::Test {
  protected:
    void Start(const std::string& settings) {
        config_.reset();
        config_ = std::make_unique<ScopedConfig>(settings);
        // Passes stay held until all seats are enabled; a pass before that would report pressed
        // pads on disabled seats as released.
        port_.HoldPasses();
        seats_ = std::make_unique<LptInterface>(&port_, &sounds_);
        seattest::EnableAllSeats(*seats_);
        port_.ReleasePasses();
    }
    void TearDown() override { seats_.reset(); }
    // Waits for the first pass, which reports every line once, and forgets its reports.
    void SkipFirstPass(size_t reports) {
        ASSERT_TRUE(view_.target.WaitForJumps(reports, kWaitMs));
        // Two more passes give surplus reports a chance to show up, which the exact count then
        // catches. A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(port_.WaitForPasses(2));
        ASSERT_EQ(reports, view_.target.Jumps().size());
        view_.target.Clear();
    }

    seattest::ScopedAppInitialised started_;
    seattest::RecordingRoomView view_;
    FakeParallelPort port_;
    RecordingSounds sounds_;
    std::unique_ptr<ScopedConfig> config_;
    // Declared after port_ and sounds_, whose addresses it is given, so that it is destroyed
    // before them.
    std::unique_ptr<LptInterface> seats_;
};

// The highest base accepted is 65533, because the control port at base + 2 is then 65535, the last
// 16-bit port; 65534 falls back to 888. So does the text 0x278, as the setting isn't read as
// hexadecimal.
TEST(LptInterface, PortsComeFromTheConfiguredAddress) {
    struct Case {
        const char* settings;
        int data;
    };
    const Case cases[] = {
        {"/LptIOAddress=632\n", 632},     {"/LptIOAddress=65535\n", 888},
        {"/LptIOAddress=-5\n", 888},      {"/LptIOAddress=0\n", 888},
        {"/LptIOAddress=0x278\n", 888},   {"", 888},
        {"/LptIOAddress=65533\n", 65533}, {"/LptIOAddress=65534\n", 888},
    };
    for (const Case& c : cases) {
        ScopedConfig config(std::string("/SeatType=1\n") + c.settings);
        FakeParallelPort port;
        RecordingSounds sounds;
        LptInterface seats(&port, &sounds);  // start-up is not finished: calibration only
        EXPECT_EQ(c.data, seats.GetDataPort()) << c.settings;
        EXPECT_EQ(c.data + 1, seats.GetStatusPort());
        EXPECT_EQ(c.data + 2, seats.GetControlPort());
        EXPECT_EQ((std::set<int>{c.data, c.data + 2}), port.Written()) << c.settings;
        EXPECT_EQ((std::set<int>{c.data + 1}), port.ReadFrom()) << c.settings;
    }
}

TEST(LptInterface, SetParameterMovesThePorts) {
    ScopedConfig config("/SeatType=1\n");
    FakeParallelPort port;
    RecordingSounds sounds;
    LptInterface seats(&port, &sounds);
    seats.SetParameter("lptioaddress", "956");
    EXPECT_EQ(956, seats.GetDataPort());
    EXPECT_EQ(957, seats.GetStatusPort());
    EXPECT_EQ(958, seats.GetControlPort());
    // An unknown name, an address out of range and text that is no number each leave 956 in place;
    // unlike at start-up, there is no return to 888.
    seats.SetParameter("LptAddress", "632");
    seats.SetParameter("LptIOAddress", "65535");
    seats.SetParameter("LptIOAddress", "none");
    EXPECT_EQ(956, seats.GetDataPort());

    port.ForgetPorts();
    seats.Calibrate();
    EXPECT_EQ((std::set<int>{956, 958}), port.Written());
}

TEST(LptInterface, CalibrationGivesScansPerSecond) {
    ScopedConfig config("/SeatType=1\n");
    FakeParallelPort port;
    RecordingSounds sounds;
    size_t mark = testenv::LogMark();
    LptInterface seats(&port, &sounds);
    int figure = seats.GetBogoLoops();
    // However fast the ports answer, the figure is a whole number of scans per second.
    EXPECT_GT(figure, 0);
    EXPECT_LE(figure, LptInterface::kCalibrationScans * 1000);
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("BogoLoops " + std::to_string(figure)));
    EXPECT_GT(seats.Calibrate(), 0);
    EXPECT_EQ(7, seats.RequestStop(7));
}

TEST_F(LptScan, FirstPassReportsEveryLineThenChanges) {
    port_.SetLevels(Lines({4}));
    Start("/SeatType=1\n");
    ASSERT_TRUE(view_.target.WaitForJumps(15, kWaitMs));
    std::vector<Jump> jumps = view_.target.Jumps();
    ASSERT_EQ(15u, jumps.size());
    for (int line = 1; line <= 15; ++line) {
        EXPECT_EQ((Jump{(line - 1) / 5, (line - 1) % 5, line == 4}), jumps[line - 1]);
    }
    ASSERT_TRUE(port_.WaitForPasses(2));
    EXPECT_TRUE(seats_->IsSeatActive(0, 3));
    EXPECT_FALSE(seats_->IsSeatActive(0, 2));
    view_.target.Clear();

    size_t mark = testenv::LogMark();
    port_.SetLevels(Lines({1, 2}));
    ASSERT_TRUE(view_.target.WaitForJumps(3, kWaitMs));
    std::vector<Jump> expected = {{0, 0, true}, {0, 1, true}, {0, 3, false}};
    EXPECT_EQ(expected, view_.target.Jumps());
    // The pass logs the multiple jump after it has posted its reports.
    EXPECT_TRUE(LogEventually(mark, "Multiple jump! - 0x0016")) << testenv::LogSince(mark);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("1 2 0 0 0      0 0 0 0 0      0 0 0 0 0")) << log;
}

TEST_F(LptScan, TwoPadsPressedInOnePassAreAMultipleJump) {
    Start("/SeatType=1\n");
    SkipFirstPass(15);
    size_t mark = testenv::LogMark();
    port_.SetLevels(Lines({1, 2}));
    ASSERT_TRUE(view_.target.WaitForJumps(2, kWaitMs));
    std::vector<Jump> expected = {{0, 0, true}, {0, 1, true}};
    EXPECT_EQ(expected, view_.target.Jumps());
    EXPECT_TRUE(LogEventually(mark, "Multiple jump! - 0x0006")) << testenv::LogSince(mark);

    port_.SetLevels(0);
    ASSERT_TRUE(view_.target.WaitForJumps(4, kWaitMs));
    EXPECT_EQ((Jump{0, 0, false}), view_.target.Jumps()[2]);
}

TEST_F(LptScan, SeatTypeDecidesWhichLevelIsPressed) {
    struct Case {
        const char* settings;
        uint32_t levels;
        int pressed;
    };
    const Case cases[] = {
        {"/SeatType=1\n", 0xFFFE, 15},
        {"/SeatType=2\n", 0xFFFE, 0},
        {"/SeatType=2\n", 0, 15},
        {"/SeatType=2\n", Lines({1, 2, 3}), 12},
    };
    for (const Case& c : cases) {
        // The old interface has to go before the view is cleared, or it could still add reports
        // that the new count would include.
        seats_.reset();
        view_.target.Clear();
        port_.SetLevels(c.levels);
        Start(c.settings);
        ASSERT_TRUE(view_.target.WaitForJumps(15, kWaitMs));
        int pressed = 0;
        for (const Jump& jump : view_.target.Jumps()) pressed += jump.pressed;
        EXPECT_EQ(c.pressed, pressed) << c.settings << c.levels;
    }
}

TEST_F(LptScan, DroppedAndDisabledPadsReadReleased) {
    Start("/SeatType=1\n/DropSeat/0/1=1\n");
    SkipFirstPass(14);  // the dropped pad on line 2 is never reported

    port_.SetLevels(Lines({2}));
    ASSERT_TRUE(port_.WaitForPasses(3));
    EXPECT_TRUE(view_.target.Jumps().empty());

    port_.SetLevels(Lines({2, 3}));  // line 3 carries set 0, seat 1
    ASSERT_TRUE(view_.target.WaitForJumps(1, kWaitMs));
    EXPECT_EQ((Jump{0, 1, true}), view_.target.Jumps()[0]);

    // The pad is held while its seat is switched off: the next pass reports it released.
    seats_->SetSeatEnabled(0, 1, false);
    ASSERT_TRUE(view_.target.WaitForJumps(2, kWaitMs));
    EXPECT_EQ((Jump{0, 1, false}), view_.target.Jumps()[1]);
}

TEST_F(LptScan, ArmingIsRefusedWhileAPadIsPressed) {
    Start("/SeatType=1\n");
    SkipFirstPass(15);
    port_.SetLevels(Lines({9}));
    ASSERT_TRUE(view_.target.WaitForJumps(1, kWaitMs));
    EXPECT_FALSE(seats_->SetArmed(true));
    EXPECT_TRUE(seats_->IsArmed());

    port_.SetLevels(0);
    ASSERT_TRUE(view_.target.WaitForJumps(2, kWaitMs));
    ASSERT_TRUE(port_.WaitForPasses(1));
    EXPECT_TRUE(seats_->SetArmed(true));
    EXPECT_TRUE(seats_->IsSlowScan());
}

TEST_F(LptScan, SeatTestAnnouncesColourAndPosition) {
    Start("/SeatType=1\n");
    SkipFirstPass(15);
    seats_->SetAnnounceSeats(true);
    port_.SetLevels(Lines({7}));
    ASSERT_TRUE(view_.target.WaitForJumps(1, kWaitMs));
    ASSERT_TRUE(seattest::Eventually([&] { return sounds_.Played().size() >= 2; }, kWaitMs));
    std::vector<std::string> expected = {"sounds/yellow.wav", "sounds/two.wav"};
    EXPECT_EQ(expected, sounds_.Played());
}

TEST(LptInterface, AnnouncementOfALineOutsideTheSetsIsAnError) {
    ScopedConfig config("/SeatType=1\n");
    FakeParallelPort port;
    RecordingSounds sounds;
    LptInterface seats(&port, &sounds);
    size_t mark = testenv::LogMark();
    seats.AnnounceSeat(16);
    seats.AnnounceSeat(15);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Illegal color 3 16"));
    std::vector<std::string> expected = {"sounds/one.wav", "sounds/green.wav", "sounds/five.wav"};
    EXPECT_EQ(expected, sounds.Played());
}

TEST(LptInterface, RefusedPortAccessIsLoggedOnceAndReportsNothing) {
    ScopedConfig config("/SeatType=1\n/LptIOAddress=632\n");
    seattest::ScopedAppInitialised started;
    seattest::RecordingRoomView view;
    FakeParallelPort port;
    port.Refuse();
    RecordingSounds sounds;
    size_t mark = testenv::LogMark();
    {
        LptInterface seats(&port, &sounds);
        seattest::EnableAllSeats(seats);
        EXPECT_EQ(0, seats.GetBogoLoops());
        EXPECT_EQ(0, seats.Calibrate());
        // Gives the scanning thread time to read a port or post a report. The block then destroys
        // the interface before the checks below look at the results.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(view.target.Jumps().empty());
    EXPECT_TRUE(port.ReadFrom().empty());
    // 632 is 0x278 in the message. One line is expected although both construction and Calibrate
    // met the refusal.
    EXPECT_EQ(1,
              testenv::CountOf(testenv::LogSince(mark), "No access to the parallel port at 0x278"));
}

LptInterface* gDialogSeats = nullptr;
void RecordDialog(SeatInterface& seats) { gDialogSeats = static_cast<LptInterface*>(&seats); }

TEST(LptInterface, OptionsDialogGoesThroughTheWindowHook) {
    ScopedConfig config("/SeatType=1\n");
    FakeParallelPort port;
    RecordingSounds sounds;
    LptInterface seats(&port, &sounds);
    size_t mark = testenv::LogMark();
    seats.ShowOptionsDialog();  // no hook: logged only
    SetLptOptionsDialogHook(RecordDialog);
    seats.ShowOptionsDialog();
    // The hook outlives this test, so it is cleared to keep later tests from calling RecordDialog.
    SetLptOptionsDialogHook(nullptr);
    EXPECT_EQ(&seats, gDialogSeats);
    EXPECT_EQ(2, testenv::CountOf(testenv::LogSince(mark), "LPT Interface Option Dialog Called"));
}

}  // namespace
