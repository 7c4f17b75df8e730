// The built program as a user starts it: a copy of the build's install folder, a fresh data folder,
// its own virtual display, a web server port of the test's own on this machine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/filename.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/runprogram.h"
#include "platform/tcpsocket.h"
#include "rhserver/xdisplay.h"
#include "servlets/browserscript.h"
#include "testlib/httptexts.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using Clock = std::chrono::steady_clock;
using testenv::FileExists;
using testenv::ReadFile;

const char kTournamentTitle[] = "RallyHall Server : (default)";
const char kRoomTitle[] = "RallyHall";
const char kSecondCopyTitle[] = "RallyHall is already running";
const char kQuitTitle[] = "Quit?";

std::string ProgramFolder() {
    std::string path = RH_PROGRAM_PATH;
    return path.substr(0, path.rfind('/'));
}

// A child process with its own environment and working folder; output into a file.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
            const std::string& folder, const std::string& outputPath, int keepFd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(output, 1);
        ::dup2(output, 2);
        if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(output);
    return child;
}

// The exit status of child, or -1 when it has not ended within the time.
int WaitForExit(pid_t child, std::chrono::seconds limit) {
    Clock::time_point deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        int status = 0;
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

void Stop(pid_t child) {
    if (child <= 0) return;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

template <class Ready>
bool WaitUntil(Ready ready, std::chrono::seconds limit) {
    Clock::time_point deadline = Clock::now() + limit;
    while (!ready()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The first line written to fd (without its line end), "" when none comes in time. Signals that
// interrupt the wait are waited out.
std::string ReadLine(int fd, std::chrono::seconds limit) {
    Clock::time_point deadline = Clock::now() + limit;
    std::string line;
    while (Clock::now() < deadline) {
        struct pollfd wait = {fd, POLLIN, 0};
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        int ready = ::poll(&wait, 1, left > 0 ? left : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char byte = 0;
        ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (byte == '\n') return line;
        line += byte;
    }
    return std::string();
}

int FreeLoopbackPort() {
    TcpListener probe;
    if (probe.Listen("127.0.0.1", 0, 1) != 0) return -1;
    return probe.Port();
}

std::set<std::string> TablesOf(const std::string& path) {
    std::set<std::string> tables;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1,
                               &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return tables;
}

// The first column of every row of a query on the database file, read as a reader beside the
// running program.
std::vector<std::string> Column(const std::string& path, const char* sql) {
    std::vector<std::string> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(statement, 0);
                values.push_back(text ? reinterpret_cast<const char*>(text) : "");
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

// The value after "name " on a line of the script's output, "" without such a line.
std::string Said(const std::string& output, const std::string& name) {
    const std::string mark = name + " ";
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (output.compare(start, mark.size(), mark) == 0) {
            return output.substr(start + mark.size(), end - start - mark.size());
        }
        start = end + 1;
    }
    return std::string();
}

// The reply's status code ("200"), "" when there is no reply.
std::string StatusCode(const std::string& reply) {
    if (reply.compare(0, 5, "HTTP/") != 0) return std::string();
    size_t space = reply.find(' ');
    return space == std::string::npos ? std::string() : reply.substr(space + 1, 3);
}

class ProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        // A machine of each test's own: the data folder of one test is no fresh start for the
        // next one in the same process.
        root_ = testenv::Root() + "/program-" +
                testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string& root = root_;
        install_ = root + "/install";
        appdata_ = root + "/appdata";
        home_ = root + "/home";
        startFolder_ = root + "/elsewhere";
        for (const std::string& folder : {root, install_, appdata_, home_, startFolder_}) {
            ::mkdir(folder.c_str(), 0700);
        }
        // A copy of what the build installs beside the program, with a port of our own.
        const std::string from = ProgramFolder();
        for (const char* item : {"rhserver", "data", "web", "sounds"}) {
            ASSERT_EQ(0, RunProgram({"cp", "-a", from + "/" + item, install_ + "/"})) << item;
        }
        port_ = FreeLoopbackPort();
        ASSERT_GT(port_, 0);
        std::string settings = ReadFile(from + "/RallyHall.ini");
        size_t line = settings.find("/Http/Port=80\n");
        ASSERT_NE(std::string::npos, line) << settings;
        settings.replace(line, std::string("/Http/Port=80\n").size(),
                         "/Http/Port=" + std::to_string(port_) + "\n");
        ASSERT_TRUE(testenv::WriteFile(install_ + "/RallyHall.ini", settings));

        StartDisplay(root);
        dataFolder_ = appdata_ + "/Benchwick/RallyHall";

        // The system's sound player: a stand-in that takes only wave files and notes each one
        // it is given (the test machine has no sound device).
        bin_ = root + "/bin";
        ::mkdir(bin_.c_str(), 0700);
        played_ = root + "/played.txt";
        ASSERT_TRUE(testenv::WriteFile(bin_ + "/aplay",
                                       "#!/bin/sh\n"
                                       "f=\"$3\"\n"
                                       "[ \"$(head -c 4 \"$f\")\" = RIFF ] || exit 1\n"
                                       "[ \"$(tail -c +9 \"$f\" | head -c 4)\" = WAVE ] || exit 1\n"
                                       "echo \"$f\" >> '" +
                                           played_ + "'\n"));
        ::chmod((bin_ + "/aplay").c_str(), 0700);
    }

    void TearDown() override {
        Stop(program_);
        Stop(windowManager_);
        Stop(xvfb_);
    }

    // The virtual display's screen: width x height x depth.
    virtual std::string Screen() const { return "1280x1024x24"; }
    int ScreenWidth() const { return std::stoi(Screen()); }
    int ScreenHeight() const { return std::stoi(Screen().substr(Screen().find('x') + 1)); }

    // Runs openbox, a common window manager, on the test's display, and waits until it manages
    // the display. It places the program's windows itself as it maps them, each at the
    // display's corner, whatever place the program asked for before (as openbox does on the
    // machines where the room window opened over the tournament window); a place the program
    // asks for once a window is shown, it grants.
    void StartWindowManager() {
        SpawnWindowManager();
        WaitForWindowManager();
    }
    void SpawnWindowManager() {
        const std::string settings = root_ + "/openbox-rc.xml";
        ASSERT_TRUE(testenv::WriteFile(settings,
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                                       "  <applications>\n"
                                       "    <application class=\"Rhserver\">\n"
                                       "      <position><x>0</x><y>0</y></position>\n"
                                       "    </application>\n"
                                       "  </applications>\n"
                                       "</openbox_config>\n"));
        windowManager_ = Spawn({"openbox", "--sm-disable", "--config-file", settings},
                               Environment(), root_, root_ + "/openbox.out");
        ASSERT_GT(windowManager_, 0);
    }
    void WaitForWindowManager() {
        ASSERT_TRUE(WaitUntil([&] { return testenv::HasWindowManager(display_); },
                              std::chrono::seconds(30)))
            << ReadFile(root_ + "/openbox.out");
    }

    // Starts the program and expects its two windows apart on the display, then and after a
    // pause for a picture of the display.
    void StartAndLookAtBothWindows(const std::string& where, const std::string& picture) {
        program_ = StartProgram();
        ASSERT_GT(program_, 0);
        std::string places;
        EXPECT_TRUE(WindowsApart(places)) << places << ReadFile(root_ + "/rhserver.out");
        std::printf("%s: %s\n", where.c_str(), places.c_str());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(testenv::SaveDisplayPng(display_, ScreenWidth(), ScreenHeight(),
                                            RH_BINARY_DIR "/screenshots/" + picture));
        EXPECT_TRUE(WindowsApart(places)) << "still apart: " << places;
    }

    // Waits until the program shows both windows and they lie apart, the room window on the
    // display; false (with the places said) when they do not within the time.
    bool WindowsApart(std::string& places) {
        int tx = 0, ty = 0, tw = 0, th = 0, rx = 0, ry = 0, rw = 0, rh = 0;
        auto apart = [&] {
            if (!testenv::TopLevelRect(display_, kTournamentTitle, tx, ty, tw, th) ||
                !testenv::TopLevelRect(display_, kRoomTitle, rx, ry, rw, rh)) {
                return false;
            }
            return (rx >= tx + tw || tx >= rx + rw || ry >= ty + th || ty >= ry + rh) && rx >= 0 &&
                   ry >= 0 && rx + rw <= ScreenWidth() && ry + rh <= ScreenHeight();
        };
        const bool ok = WaitUntil(apart, std::chrono::seconds(60));
        places = "tournament " + std::to_string(tx) + "," + std::to_string(ty) + " " +
                 std::to_string(tw) + "x" + std::to_string(th) + ", room " + std::to_string(rx) +
                 "," + std::to_string(ry) + " " + std::to_string(rw) + "x" + std::to_string(rh);
        return ok;
    }

    // A virtual display of the test's own; started again on another number when the first one
    // does not take connections. The server picks a free number itself (its socket's name is
    // taken or refused at once), and it does not reset when its last client leaves: a reset
    // closes every connection made while it runs, so a client that connects just after another
    // one left (openbox after the readiness check, the program after a look at its windows)
    // would be refused by chance, the more often the busier the machine.
    void StartDisplay(const std::string& root) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            int ready[2];
            ASSERT_EQ(0, ::pipe2(ready, O_CLOEXEC));
            xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", Screen(),
                           "-nolisten", "tcp", "-noreset"},
                          {"PATH=" + std::string(std::getenv("PATH"))}, root, root + "/xvfb.out",
                          ready[1]);
            ::close(ready[1]);
            std::string number = ReadLine(ready[0], std::chrono::seconds(60));
            ::close(ready[0]);
            bool told = !number.empty();
            display_ = ":" + number;
            if (told && WaitUntil([&] { return testenv::CanOpenDisplay(display_); },
                                  std::chrono::seconds(10))) {
                return;
            }
            Stop(xvfb_);
            xvfb_ = -1;
        }
        FAIL() << "no virtual display: " << ReadFile(root + "/xvfb.out");
    }

    // Environment of a user's session: a fresh home and data folder, the test's display.
    std::vector<std::string> Environment() const {
        std::vector<std::string> env = {"HOME=" + home_, "APPDATA=" + appdata_,
                                        "DISPLAY=" + display_, "TZ=UTC",
                                        "PATH=" + bin_ + ":" + std::getenv("PATH")};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        }
        return env;
    }

    pid_t StartProgram() {
        return Spawn({install_ + "/rhserver"}, Environment(), startFolder_,
                     root_ + "/rhserver.out");
    }

    std::string Get(const std::string& path) {
        return testenv::Curl("http://127.0.0.1:" + std::to_string(port_) + path);
    }

    // Starts the program and waits until its web server answers.
    void StartAndWaitUntilServing() {
        program_ = StartProgram();
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(WaitUntil([&] { return StatusCode(Get("/HttpStatus")) == "200"; },
                              std::chrono::seconds(90)))
            << ReadFile(root_ + "/rhserver.out");
        ASSERT_TRUE(WaitUntil([&] { return testenv::HasTopLevel(display_, kTournamentTitle); },
                              std::chrono::seconds(30)));
    }

    // The room machines' client of the test's own with the command's arguments, started; its
    // output goes to the file named after the command.
    pid_t StartRooms(const std::vector<std::string>& command) {
        std::vector<std::string> arguments = {"/usr/bin/python3",
                                              RH_SOURCE_DIR "/tests/rhserver/roomclient.py",
                                              "127.0.0.1:" + std::to_string(port_)};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const std::string output = RoomsOutput(command);
        ::unlink(output.c_str());
        return Spawn(arguments, {"PATH=" + std::string(std::getenv("PATH"))}, root_, output);
    }
    std::string RoomsOutput(const std::vector<std::string>& command) const {
        return root_ + "/rooms-" + command.front() + ".out";
    }
    // The client run to its end; its output.
    std::string Rooms(const std::vector<std::string>& command,
                      std::chrono::seconds limit = std::chrono::seconds(120)) {
        const pid_t rooms = StartRooms(command);
        const int status = WaitForExit(rooms, limit);
        if (status < 0) Stop(rooms);
        EXPECT_EQ(0, status) << command.front() << ": " << ReadFile(RoomsOutput(command));
        return ReadFile(RoomsOutput(command));
    }

    // The director's hand on the tournament window: a click into the tree's empty part below
    // its nodes gives the tree the keyboard without choosing a node.
    bool FocusTree() {
        int x = 0, y = 0, width = 0, height = 0;
        return testenv::TopLevelRect(display_, kTournamentTitle, x, y, width, height) &&
               testenv::ClickAt(display_, x + width / 4, y + height - 60, 1);
    }
    // Opens the pop-up menu of the tree's current node with the keyboard's menu key, chooses
    // the item that the keys lead to and waits until the menu has gone.
    bool ChooseFromNodeMenu(const std::vector<std::string>& keys) {
        if (!testenv::PressKeys(display_, {"Menu"}) ||
            !WaitUntil([&] { return testenv::ShowsPopup(display_); }, std::chrono::seconds(10))) {
            return false;
        }
        return testenv::PressKeys(display_, keys) &&
               WaitUntil([&] { return !testenv::ShowsPopup(display_); }, std::chrono::seconds(10));
    }
    // The "Network" node (the tree's second), its menu's "On" (the item above the last).
    bool SwitchNetworkOn() {
        return FocusTree() && testenv::PressKeys(display_, {"Home", "Down"}) &&
               ChooseFromNodeMenu({"End", "Up", "Return"});
    }
    // The "Rooms" node (the third) shows the Rooms page; its first row is chosen in the grid
    // (the cursor to the first cell, the row selected), and the node's menu asks for a resend
    // of that row's quiz (its last item). The window draws a page it was switched to at its
    // next tick: the row is chosen after a pause, as a person looks before clicking.
    bool ResendFirstRoomsQuiz() {
        const auto look = std::chrono::seconds(1);
        if (!FocusTree() || !testenv::PressKeys(display_, {"Home", "Down", "Down"})) return false;
        std::this_thread::sleep_for(look);
        if (!testenv::PressKeys(display_, {"Tab", "Control+Home", "Shift+space"})) return false;
        std::this_thread::sleep_for(look);
        return FocusTree() && ChooseFromNodeMenu({"End", "Return"});
    }

    // Starts the program and switches the network on in its window, as the director does
    // before a day; returns once a room's event is acknowledged.
    void ServeTheRooms() {
        ASSERT_NO_FATAL_FAILURE(StartAndWaitUntilServing());
        ASSERT_TRUE(SwitchNetworkOn());
        ASSERT_EQ("on", Said(Rooms({"wait-network", "60"}), "network"));
    }

    // File > Exit from the keyboard (the menu bar's first menu, its last item); true once the
    // question "Quit?" shows.
    bool AskToQuit() {
        return FocusTree() && testenv::PressKeys(display_, {"F10"}) &&
               WaitUntil([&] { return testenv::ShowsPopup(display_); }, std::chrono::seconds(10)) &&
               testenv::PressKeys(display_, {"Up", "Return"}) &&
               WaitUntil([&] { return testenv::HasTopLevel(display_, kQuitTitle); },
                         std::chrono::seconds(30));
    }

    std::string root_, install_, appdata_, home_, startFolder_, dataFolder_, display_, bin_,
        played_;
    int port_ = 0;
    pid_t xvfb_ = -1;
    pid_t windowManager_ = -1;
    pid_t program_ = -1;
};

// The program on a screen of 1024 x 768.
class SmallScreenProgramTest : public ProgramTest {
  protected:
    std::string Screen() const override { return "1024x768x24"; }
};

TEST_F(ProgramTest, StartsOnAFreshMachineServesAndRefusesASecondCopy) {
    Clock::time_point start = Clock::now();
    program_ = StartProgram();
    ASSERT_GT(program_, 0);

    const std::string log = dataFolder_ + "/RHServer.1";
    ASSERT_TRUE(
        WaitUntil([&] { return ReadFile(log).find("Job Handler started") != std::string::npos; },
                  std::chrono::seconds(60)))
        << ReadFile(root_ + "/rhserver.out") << ReadFile(root_ + "/xvfb.out");
    ASSERT_TRUE(WaitUntil([&] { return StatusCode(Get("/HttpStatus")) == "200"; },
                          std::chrono::seconds(60)))
        << Get("/HttpStatus");
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("The program answered %.1f s after its start\n", seconds);

    // Before any results are published the site's first page leads to one that says so and
    // how to publish them, in a browser too.
    const std::string home = Get("/");
    EXPECT_EQ("200", StatusCode(home));
    EXPECT_NE(std::string::npos, home.find("statindex.html")) << home;
    const std::string placeholder = Get("/statindex.html");
    EXPECT_EQ("200", StatusCode(placeholder));
    EXPECT_NE(std::string::npos, placeholder.find("No results are published yet")) << placeholder;
    auto shown = browsertest::RunBrowserScript("firstpagebrowser.py",
                                               {"http://127.0.0.1:" + std::to_string(port_)},
                                               std::string(RH_BINARY_DIR) + "/screenshots");
    EXPECT_EQ("\"/statindex.html\"", shown["path"]) << shown["output"];
    EXPECT_NE(std::string::npos, shown["text"].find("No results are published yet"))
        << shown["output"];
    EXPECT_NE(std::string::npos, shown["text"].find("Generate Now")) << shown["output"];

    // The settings file came from the install folder's template, not the start folder.
    std::string settings = ReadFile(dataFolder_ + "/RallyHall.ini");
    EXPECT_NE(std::string::npos, settings.find("/Http/Port=" + std::to_string(port_)));
    EXPECT_EQ((std::set<std::string>{"bldgroom", "games", "jobs", "propitems", "quiz", "schedule",
                                     "statitems", "teamind"}),
              TablesOf(dataFolder_ + "/RHServer2.sdb"));

    // The web server says it has started once it listens, on the port of the settings.
    std::string text = ReadFile(log);
    size_t configuration = text.find("Loading Configuration information.");
    size_t bound = text.find("Http server listening on port " + std::to_string(port_));
    size_t http = text.find("Http server started");
    ASSERT_NE(std::string::npos, configuration);
    ASSERT_NE(std::string::npos, bound) << text;
    EXPECT_LT(configuration, bound);
    EXPECT_LT(bound, http);

#if __has_include("servlets/scoreeventservlet.h")
    EXPECT_EQ("400", StatusCode(Get("/scoreevent"))) << "the network is off at start";
#endif

    // A first start on an empty data folder is no error and leaves no backup of a database
    // that never was.
    EXPECT_EQ(std::string::npos, ReadFile(log).find(" ERROR ")) << ReadFile(log);
    EXPECT_FALSE(FileExists(dataFolder_ + "/RHServer2.sdb.0"));

    // A room's help message sounds the program's three sounds (also while the network is
    // off), after whatever the room window played on its own.
    const std::string playedBefore = ReadFile(played_);
    EXPECT_EQ("400", StatusCode(Get("/helpmsg?bldgroom=North+7&key=room-7&msg=Help%21")));
    const std::string helpSounds = "sounds/Beep.wav\nsounds/Beepone.wav\nsounds/Beeptwo.wav\n";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(played_) == playedBefore + helpSounds; },
                          std::chrono::seconds(30)))
        << ReadFile(played_);
    EXPECT_EQ(std::string::npos, ReadFile(log).find("Unable to play"));

    // A second copy for the same user says once on its terminal, and in a message box, that a
    // copy is running; it ends when the box is closed and leaves the first serving.
    const std::string refused = "Mutex creation failed 11 Exiting (another instance exist?)";
    const std::string secondOut = root_ + "/second.out";
    pid_t second = Spawn({install_ + "/rhserver"}, Environment(), startFolder_, secondOut);
    EXPECT_TRUE(WaitUntil([&] { return testenv::HasTopLevel(display_, kSecondCopyTitle); },
                          std::chrono::seconds(60)))
        << ReadFile(secondOut);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(testenv::SaveDisplayPng(display_, 1280, 1024,
                                        RH_BINARY_DIR "/screenshots/program-second-copy.png"));
    EXPECT_EQ(-1, WaitForExit(second, std::chrono::seconds(1))) << "waits for the box";
    EXPECT_TRUE(testenv::CloseTopLevel(display_, kSecondCopyTitle));
    EXPECT_EQ(255, WaitForExit(second, std::chrono::seconds(60)));
    const std::string said = ReadFile(secondOut);
    EXPECT_NE(std::string::npos, said.find(refused)) << said;
    EXPECT_EQ(said.find("Mutex creation failed"), said.rfind("Mutex creation failed")) << said;
    EXPECT_NE(std::string::npos, ReadFile(log).find(refused));
    EXPECT_EQ("200", StatusCode(Get("/HttpStatus")));
    // On a virtual display that no one sees (make run without a display) no box waits.
    std::vector<std::string> unseen = Environment();
    unseen.push_back("RH_VIRTUAL_DISPLAY=1");
    pid_t third = Spawn({install_ + "/rhserver"}, unseen, startFolder_, root_ + "/third.out");
    EXPECT_EQ(255, WaitForExit(third, std::chrono::seconds(60)));
    EXPECT_NE(std::string::npos, ReadFile(root_ + "/third.out").find(refused));

    // A fresh start opens the two windows side by side, not one over the other.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return testenv::HasTopLevel(display_, kTournamentTitle) &&
                   testenv::HasTopLevel(display_, kRoomTitle);
        },
        std::chrono::seconds(30)));
    int tx = 0, ty = 0, tw = 0, th = 0, rx = 0, ry = 0, rw = 0, rh = 0;
    ASSERT_TRUE(testenv::TopLevelRect(display_, kTournamentTitle, tx, ty, tw, th));
    ASSERT_TRUE(testenv::TopLevelRect(display_, kRoomTitle, rx, ry, rw, rh));
    const bool apart = rx >= tx + tw || tx >= rx + rw || ry >= ty + th || ty >= ry + rh;
    EXPECT_TRUE(apart) << "tournament " << tx << "," << ty << " " << tw << "x" << th << ", room "
                       << rx << "," << ry << " " << rw << "x" << rh;
    EXPECT_LE(rx + rw, 1280) << "on the display";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(
        testenv::SaveDisplayPng(display_, 1280, 440, RH_BINARY_DIR "/screenshots/program.png"));
    // Its terminal shows no "*** BUG ***" block of the drawing library's: nothing of the
    // tournament window (600 pixels wide at a fresh start) was drawn outside its room.
    const std::string terminal = ReadFile(root_ + "/rhserver.out");
    EXPECT_EQ(std::string::npos, terminal.find("*** BUG ***")) << terminal;
    EXPECT_EQ(std::string::npos, terminal.find("pixman")) << terminal;
}

// A start after the first, without a window manager: the tournament window opens at the place
// its last closing stored, and the room window, whose own place would lie over the tournament
// window's tree, opens beside it.
TEST_F(ProgramTest, ALaterStartOpensTheRoomWindowBesideTheStoredTournamentWindow) {
    // The settings as an earlier run left them: its closing stored the window's place.
    ASSERT_TRUE(wxFileName::Mkdir(dataFolder_, 0700, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(testenv::WriteFile(
        dataFolder_ + "/RallyHall.ini",
        ReadFile(install_ + "/RallyHall.ini") + "/RHServerPos=0,0,640,480,200\n"));
    program_ = StartProgram();
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return testenv::HasTopLevel(display_, kTournamentTitle) &&
                   testenv::HasTopLevel(display_, kRoomTitle);
        },
        std::chrono::seconds(90)))
        << ReadFile(root_ + "/rhserver.out");
    int tx = 0, ty = 0, tw = 0, th = 0, rx = 0, ry = 0, rw = 0, rh = 0;
    ASSERT_TRUE(testenv::TopLevelRect(display_, kTournamentTitle, tx, ty, tw, th));
    ASSERT_TRUE(testenv::TopLevelRect(display_, kRoomTitle, rx, ry, rw, rh));
    EXPECT_EQ(0, tx);
    EXPECT_EQ(0, ty);
    EXPECT_EQ(640, tw);
    EXPECT_EQ(480, th);
    const bool apart = rx >= tx + tw || tx >= rx + rw || ry >= ty + th || ty >= ry + rh;
    EXPECT_TRUE(apart) << "room " << rx << "," << ry << " " << rw << "x" << rh;
    EXPECT_LE(rx + rw, 1280) << "on the display";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(testenv::SaveDisplayPng(display_, 1280, 520,
                                        RH_BINARY_DIR "/screenshots/program_laterstart.png"));
}

// Under a common window manager (openbox), which places each window as it maps it and sets
// aside the place the program asked for before, the room window ends up beside the tournament
// window, not over it, on a fresh start as on a later one.
TEST_F(ProgramTest, UnderAWindowManagerTheRoomWindowOpensBesideTheTournamentWindow) {
    StartWindowManager();
    StartAndLookAtBothWindows("Under openbox", "program_openbox.png");
}

// The test's display keeps a client that connects while the server has not yet seen the last
// one leave, as on a busy machine where the server gets no time in between (the readiness
// check's connection goes, openbox comes): it does not reset and close the newcomer's connection.
TEST_F(ProgramTest, TheTestsDisplayKeepsAClientThatComesAsTheLastOneLeaves) {
    testenv::HeldConnection check(display_);
    ASSERT_TRUE(check.IsOpen());
    ASSERT_EQ(0, ::kill(xvfb_, SIGSTOP));
    check.Drop();
    SpawnWindowManager();
    // Openbox connects and waits for the server's answer meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(0, ::kill(xvfb_, SIGCONT));
    WaitForWindowManager();
    const std::string said = ReadFile(root_ + "/openbox.out");
    EXPECT_EQ(std::string::npos, said.find("Failed to open the display")) << said;
}

// A fresh start on a 1024 x 768 screen without a window manager: the room window fits neither
// beside nor below the tournament window whole, and it covers none of it, the status bar's
// network field least of all.
TEST_F(SmallScreenProgramTest, TheRoomWindowLeavesTheTournamentWindowUncovered) {
    StartAndLookAtBothWindows("On 1024 x 768", "program_1024x768.png");
}

// A tournament day as the director and the rooms live it: the director switches the network on
// in the tournament window, sixty rooms report their score events through a client of the
// test's own that signs them as the request format says (with the built-in shared key), the
// program is ended abruptly and started again, and a resend that the director asks for on the
// Rooms page reaches the room at its next ping.
TEST_F(ProgramTest, ServesTheRoomsAtOnceOnceTheDirectorSwitchesTheNetworkOn) {
    StartAndWaitUntilServing();
    const std::string database = dataFolder_ + "/RHServer2.sdb";
    EXPECT_EQ("400", StatusCode(Get("/scoreevent"))) << "the network is off at start";

    ASSERT_TRUE(SwitchNetworkOn());
    EXPECT_EQ("on", Said(Rooms({"wait-network", "60"}), "network"));

    // A room's first event: a game of its own, its address kept, the event stored. Its proven
    // address is in the tournament's property store by the time the answer comes, stored with
    // the event's commit instead of waiting on the file that commit holds.
    const char kRoomHost[] = "select propsval from propitems where propsname = '/RoomHost/room-0'";
    const std::string first = Rooms({"first-event"});
    EXPECT_EQ("200", Said(first, "status")) << first;
    EXPECT_EQ(std::vector<std::string>{"127.0.0.1"}, Column(database, kRoomHost));
    EXPECT_LE(std::stod("0" + Said(first, "seconds")), 1.0) << first;

    // Sixty rooms at once, each sending its twenty events one after the other.
    const std::string day = Rooms({"rooms", "60", "20"});
    EXPECT_EQ("1200", Said(day, "acknowledged")) << day;
    EXPECT_EQ("0", Said(day, "refused")) << day;
    const char kGames[] = "select count(*) from games where tournament = 'Spring'";
    const char kEvents[] =
        "select count(*) from quiz where tdrri in (select tdrri from games where tournament = "
        "'Spring')";
    const char kWholeGames[] =
        "select count(*) from (select tdrri from quiz where tdrri in (select tdrri from games "
        "where tournament = 'Spring') group by tdrri having count(*) = 20)";
    const char kFirstEventOfRoom0[] =
        "select name || '|' || team || '|' || quizzer || '|' || event from quiz where question "
        "= 1 and eventnum = 0 and tdrri = (select tdrri from games where tournament = 'Spring' "
        "and room = 'Room 0')";
    EXPECT_EQ(std::vector<std::string>{"60"}, Column(database, kGames));
    EXPECT_EQ(std::vector<std::string>{"1200"}, Column(database, kEvents));
    EXPECT_EQ(std::vector<std::string>{"60"}, Column(database, kWholeGames));
    const std::vector<std::string> stored = Column(database, kFirstEventOfRoom0);
    EXPECT_EQ(std::vector<std::string>{"Quizzer 1|1|1|TC"}, stored);

    // An event sent again is acknowledged and stays stored once; a forged one is refused.
    EXPECT_EQ("200", Said(Rooms({"again"}), "status"));
    EXPECT_EQ("400", Said(Rooms({"forged"}), "status"));
    EXPECT_EQ(std::vector<std::string>{"1200"}, Column(database, kEvents));
    EXPECT_EQ(stored, Column(database, kFirstEventOfRoom0));
    EXPECT_TRUE(Column(database, "select name from quiz where name = 'Mallory'").empty());
    // The room's address is stored once, unchanged by its later events.
    EXPECT_EQ(std::vector<std::string>{"127.0.0.1"}, Column(database, kRoomHost));
    const std::string log = ReadFile(dataFolder_ + "/RHServer.1");
    EXPECT_EQ(std::string::npos, log.find("database is locked")) << "a write waited on itself";

    // The program ends abruptly and starts again; the room pings, and the director asks for
    // its quiz again on the Rooms page.
    Stop(program_);
    program_ = -1;
    StartAndWaitUntilServing();
    const std::string ping = Rooms({"ping"});
    EXPECT_EQ("200", Said(ping, "status")) << ping;
    EXPECT_EQ("", Said(ping, "command")) << ping;
    // A key press that reaches the window while it redraws the page may be lost; the director
    // then tries again, as a person would.
    std::string command;
    int attempt = 0;
    for (; attempt < 5 && command.empty(); ++attempt) {
        ASSERT_TRUE(ResendFirstRoomsQuiz());
        const pid_t listening = StartRooms({"await-command", "10"});
        if (WaitForExit(listening, std::chrono::seconds(60)) < 0) Stop(listening);
        command = Said(ReadFile(RoomsOutput({"await-command"})), "command");
    }
    EXPECT_EQ("quizzes?cmd=Resend&tournament=Spring&division=Senior&room=Room+0&round=1", command);
    std::printf("The resend reached the room after %d request(s) on the Rooms page\n", attempt);
    wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(testenv::SaveDisplayPng(display_, 1280, 440,
                                        RH_BINARY_DIR "/screenshots/program_rooms_resend.png"));
}

// The director quits in the tournament window (File > Exit, Yes) after the rooms' events were
// acknowledged: the program ends with status 0 and leaves the tournament file whole, with no
// write-ahead log beside it, so that a copy of the file alone holds every acknowledged event.
TEST_F(ProgramTest, AQuitLeavesEveryAcknowledgedEventInTheFileItself) {
    ASSERT_NO_FATAL_FAILURE(ServeTheRooms());
    const std::string day = Rooms({"rooms", "15", "23"});
    EXPECT_EQ("345", Said(day, "acknowledged")) << day;
    EXPECT_EQ("0", Said(day, "refused")) << day;

    // File > Exit from the keyboard, then Yes in the question.
    ASSERT_TRUE(AskToQuit());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(testenv::SaveDisplayPng(display_, 1280, 1024,
                                        RH_BINARY_DIR "/screenshots/program_quit_question.png"));
    ASSERT_TRUE(testenv::PressKeys(display_, {"Alt+y"}));
    EXPECT_EQ(0, WaitForExit(program_, std::chrono::seconds(120)))
        << ReadFile(root_ + "/rhserver.out");
    program_ = -1;

    const std::string database = dataFolder_ + "/RHServer2.sdb";
    EXPECT_FALSE(FileExists(database + "-wal"));
    EXPECT_FALSE(FileExists(database + "-shm"));
    const std::string stick = root_ + "/stick";
    ::mkdir(stick.c_str(), 0700);
    ASSERT_EQ(0, RunProgram({"cp", database, stick + "/RHServer2.sdb"}));
    EXPECT_EQ(std::vector<std::string>{"345"},
              Column(stick + "/RHServer2.sdb",
                     "select count(*) from quiz where tdrri in (select tdrri from games where "
                     "tournament = 'Spring')"));
    EXPECT_NE(std::string::npos, ReadFile(dataFolder_ + "/RHServer.1").find("Exiting 0"));
}

// The director quits (File > Exit, Yes) while another program reads the tournament file, as the
// sqlite3 shell does with a read transaction open: the windows and the question leave the screen
// at once, while the closing work, which waits for that reader up to the database's busy time,
// goes on without them. The log says what became of the checkpoint, the program ends with status
// 0, and every acknowledged event is in the file and the write-ahead log beside it.
TEST_F(ProgramTest, AQuitWhileAnotherProgramReadsTheFileTakesTheWindowsAwayAtOnce) {
    ASSERT_NO_FATAL_FAILURE(ServeTheRooms());
    const std::string day = Rooms({"rooms", "5", "10"});
    EXPECT_EQ("50", Said(day, "acknowledged")) << day;

    const std::string database = dataFolder_ + "/RHServer2.sdb";
    sqlite3* reader = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(database.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr));
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(reader, "begin; select count(*) from quiz;", nullptr, nullptr, nullptr));

    ASSERT_TRUE(AskToQuit());
    const std::string log = dataFolder_ + "/RHServer.1";
    const Clock::time_point yes = Clock::now();
    ASSERT_TRUE(testenv::PressKeys(display_, {"Alt+y"}));
    Clock::time_point exiting{}, gone{};
    bool runningWhenGone = false;
    const Clock::time_point deadline = yes + std::chrono::seconds(60);
    while ((exiting == Clock::time_point{} || gone == Clock::time_point{}) &&
           Clock::now() < deadline) {
        if (exiting == Clock::time_point{} &&
            ReadFile(log).find("Exiting 0") != std::string::npos) {
            exiting = Clock::now();
        }
        if (exiting != Clock::time_point{} && gone == Clock::time_point{} &&
            !testenv::ShowsTopLevel(display_, kTournamentTitle) &&
            !testenv::ShowsTopLevel(display_, kRoomTitle) &&
            !testenv::ShowsTopLevel(display_, kQuitTitle)) {
            gone = Clock::now();
            // Looked at without reaping it: WaitForExit below takes its status.
            siginfo_t ended = {};
            runningWhenGone = ::waitid(P_PID, static_cast<id_t>(program_), &ended,
                                       WEXITED | WNOHANG | WNOWAIT) == 0 &&
                              ended.si_pid == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(Clock::time_point{}, exiting) << ReadFile(root_ + "/rhserver.out");
    ASSERT_NE(Clock::time_point{}, gone);
    EXPECT_EQ(0, WaitForExit(program_, std::chrono::seconds(60)))
        << ReadFile(root_ + "/rhserver.out");
    const Clock::time_point ended = Clock::now();
    program_ = -1;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    std::printf("Yes to the windows gone %.2f s (after the quit began %.2f s), to the end %.2f s\n",
                seconds(gone - yes), seconds(gone - exiting), seconds(ended - yes));
    EXPECT_LT(seconds(gone - exiting), 1.0);
    EXPECT_TRUE(runningWhenGone) << "the windows went before the closing work was done";
    EXPECT_NE(std::string::npos,
              ReadFile(log).find("Database checkpoint of " + database + " left pages behind"))
        << ReadFile(log);

    sqlite3_close(reader);
    EXPECT_TRUE(FileExists(database + "-wal"));
    EXPECT_EQ(std::vector<std::string>{"50"},
              Column(database,
                     "select count(*) from quiz where tdrri in (select tdrri from games where "
                     "tournament = 'Spring')"));
}

// The served site lives in the data folder: the first start copies the shipped one there, and
// neither a restart nor a rebuild (a new shipped copy) changes what the user made of it.
TEST_F(ProgramTest, KeepsTheWebSiteInTheDataFolderAcrossRestartsAndRebuilds) {
    const std::string log = dataFolder_ + "/RHServer.1";
    const std::string site = dataFolder_ + "/web";
    auto startAndWait = [&] {
        program_ = StartProgram();
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(WaitUntil([&] { return StatusCode(Get("/HttpStatus")) == "200"; },
                              std::chrono::seconds(90)))
            << ReadFile(root_ + "/rhserver.out") << ReadFile(log);
    };

    startAndWait();
    const std::string shippedStyle = ReadFile(install_ + "/web/site.css");
    ASSERT_FALSE(shippedStyle.empty());
    EXPECT_EQ(shippedStyle, ReadFile(site + "/site.css"));
    EXPECT_EQ(ReadFile(install_ + "/web/index.html"), ReadFile(site + "/index.html"));
    EXPECT_EQ(ReadFile(install_ + "/web/templates/bldgcoord.html"),
              ReadFile(site + "/templates/bldgcoord.html"));
    EXPECT_EQ(shippedStyle, testenv::BodyOf(Get("/site.css")));
    EXPECT_EQ(1, testenv::CountOf(ReadFile(log), "Copied the default web site"));
    Stop(program_);
    program_ = -1;

    // The user's style sheet, then a rebuild that brings a new shipped one.
    const std::string userStyle = "body { background: #ffe; }\n";
    ASSERT_TRUE(testenv::WriteFile(site + "/site.css", userStyle));
    ASSERT_TRUE(testenv::WriteFile(install_ + "/web/site.css", "body { color: red; }\n"));
    startAndWait();
    EXPECT_EQ(userStyle, ReadFile(site + "/site.css"));
    EXPECT_EQ(userStyle, testenv::BodyOf(Get("/site.css")));
    EXPECT_EQ(ReadFile(site + "/index.html"), testenv::BodyOf(Get("/")));
    EXPECT_EQ(1, testenv::CountOf(ReadFile(log), "Copied the default web site"));
}

}  // namespace
