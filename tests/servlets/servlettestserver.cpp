#include "servlets/servlettestserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "controller/tournamentfixture.h"
#include "servlets/helpmsgservlet.h"
#include "servlets/helpsounds.h"
#include "support/jobtestsupport.h"
#include "support/roominfo.h"
#include "support/tdrrinfo.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"

namespace servlettest {

bool RecordingSoundPlayer::PlayWave(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    played_.push_back(path);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
    --waiting_;
    return true;
}

std::vector<std::string> RecordingSoundPlayer::Played() {
    std::lock_guard<std::mutex> lock(mutex_);
    return played_;
}

void RecordingSoundPlayer::Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void RecordingSoundPlayer::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

bool RecordingSoundPlayer::WaitUntilPlaying() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_ > 0; });
}

RecordingSoundPlayer& TestSoundPlayer() {
    static RecordingSoundPlayer* player = new RecordingSoundPlayer();
    return *player;
}

namespace {

std::atomic<int64_t> gSoundClockMs{0};

HelpSounds& TestHelpSounds() {
    static HelpSounds* sounds = new HelpSounds(
        TestSoundPlayer(), {"sounds/Beep.wav", "sounds/Beepone.wav", "sounds/Beeptwo.wav"},
        HelpSounds::kDefaultGapMs, [] { return gSoundClockMs.load(); });
    return *sounds;
}

// "/helpmsg" sounding through the recording player; the servlet (and the sounds' thread) is
// made on the first request.
class TestHelpMsgServlet : public HttpServlet {
  public:
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
        Servlet().doPost(request, response);
    }
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        Servlet().doGet(request, response);
    }
    bool servesRooms() const override { return Servlet().servesRooms(); }

  private:
    static HelpMsgServlet& Servlet() {
        static HelpMsgServlet* servlet = new HelpMsgServlet(TestHelpSounds());
        return *servlet;
    }
};

// The first registration of a path stays: made before any test runs, so that an office a test
// makes without the server (which registers the office's own servlets) cannot take the path
// from the test server.
const bool gTestHelpMsgRegistered = [] {
    RegisterServlet("/helpmsg", new TestHelpMsgServlet);
    return true;
}();

}  // namespace

void AdvanceSoundClockMs(int64_t ms) { gSoundClockMs += ms; }

TestServer::TestServer(const std::string& databasePath, const TestServerOptions& options)
    : savedTiming_(GetJobTiming()), options_(options) {
    JobTiming timing = savedTiming_;
    timing.stopStepMs = 10;
    timing.stopSteps = 6000;
    SetJobTiming(timing);
    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    settings.listenAddress = "";
    SetHttpServerTestSettings(settings);
    TournamentServerSetup setup;
    setup.databasePath = databasePath;
    roomModel_ = gModel;
    roomController_ = gController;
    server_ = std::make_unique<TournamentServer>(setup);
    if (options_.roomInSameProcess) {
        gModel = roomModel_;
        gController = roomController_;
    }
    // The thread registers the job pages and loads the stored jobs before it ends.
    if (options_.jobPassesByTest) StopJobHandler();
    jobtest::WaitUntil([] { return GetHttpServerPort() > 0; });
}

TestServer::~TestServer() {
    if (options_.jobPassesByTest) {
        // The handler ended long ago: the server's stop of it has nothing to wait for.
        JobTiming timing = GetJobTiming();
        timing.stopSteps = 1;
        SetJobTiming(timing);
    }
    server_.reset();
    if (options_.roomInSameProcess) {
        gModel = roomModel_;
        gController = roomController_;
    }
    SetJobTiming(savedTiming_);
    // What the office loaded stays alive, out of the registries, as in the program.
    tournamenttest::Tournament::EmptyRegistries();
}

int TestServer::Port() const { return GetHttpServerPort(); }

void ResetRoomAndGameRegistries() {
    // The registry destroys the records it made; the ones a test added are given back.
    for (RoomInfo* room : RoomInfo::Clear()) delete room;
    std::vector<TDRRInfo*> games;
    for (int i = 0; TDRRInfo* game = TDRRInfo::GetAt(i); ++i) games.push_back(game);
    TDRRInfo::Clear();
    for (TDRRInfo* game : games) delete game;
}

std::string Get(const std::string& path, const std::string& from) {
    return Send("GET " + path + " HTTP/1.0\r\n\r\n", from);
}

std::string Send(const std::string& request, const std::string& from) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "";
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(GetHttpServerPort()));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    std::string reply;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) {
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (std::chrono::steady_clock::now() < deadline) {
                pollfd ready{fd, POLLIN, 0};
                if (poll(&ready, 1, 100) <= 0) continue;
                char buffer[4096];
                const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                reply.append(buffer, static_cast<size_t>(got));
            }
        }
    }
    close(fd);
    return reply;
}

}  // namespace servlettest
