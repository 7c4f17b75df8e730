#pragma once

// The program's own server in the test process, wired as the program wires it, with a
// recording sound player for the help sounds.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controller/genericcontroller.h"
#include "controller/tournamentserver.h"
#include "model/genericmodel.h"
#include "platform/soundplayer.h"
#include "support/jobtiming.h"

namespace servlettest {

// Records what it is asked to play; while held, PlayWave waits until released.
class RecordingSoundPlayer : public SoundPlayer {
  public:
    bool PlayWave(const std::string& path) override;
    std::vector<std::string> Played();
    void Hold();
    void Release();
    // Waits (bounded) until a PlayWave call is waiting in Hold.
    bool WaitUntilPlaying();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> played_;
    bool held_ = false;
    int waiting_ = 0;
};

// The player behind "/helpmsg" of the test server.
RecordingSoundPlayer& TestSoundPlayer();

// The clock of the help sounds' rate limit on the test server; tests move it on.
void AdvanceSoundClockMs(int64_t ms);

// How a test shares its process with the server.
struct TestServerOptions {
    // The test runs the job passes itself (SearchJobs, on its own clock): the job handler is
    // stopped once it has registered the job pages and loaded the stored jobs.
    bool jobPassesByTest = false;
    // The test process is a room machine as well (its gModel and gController): they stay the
    // room's while the server runs, and the server's servlets that use them are not called.
    bool roomInSameProcess = false;
};

// The program's server as the program wires it (TournamentServer) on the database file at
// databasePath, for the object's lifetime: the office, the servlets, the commit group, the web
// server on an ephemeral port of every local address (so that 127.0.0.2 reaches it too), the
// job handler and the background work. A servlet the test registered before keeps its path
// (the office registers its own only on free paths); "/helpmsg", registered for the whole test
// process before any test runs, sounds through TestSoundPlayer. The settings (gConfig) must be
// in place first. The job handler's stop is waited for in short steps.
class TestServer {
  public:
    explicit TestServer(const std::string& databasePath,
                        const TestServerOptions& options = TestServerOptions());
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    TournamentServer& Server() { return *server_; }
    int Port() const;

  private:
    JobTiming savedTiming_;
    TestServerOptions options_;
    GenericModel* roomModel_ = nullptr;
    GenericController* roomController_ = nullptr;
    std::unique_ptr<TournamentServer> server_;
};

// Empties the room and game registries and frees their records, those the tests added too
// (the program never frees a game's; tests do, so the leak check sees only real leaks). Only
// while no request runs.
void ResetRoomAndGameRegistries();

// The whole reply (status line, headers, body) of "GET <path> HTTP/1.0" sent to the test server
// from the local address from ("127.0.0.1", "127.0.0.2"); "" when the server did not answer
// within 30 s. A client of the test's own in place of curl: the server thread flushes every
// stdio stream after its database writes, which would wait for curl's pipe read in this
// process.
std::string Get(const std::string& path, const std::string& from = "127.0.0.1");

// The whole reply to the request text sent as it is (a request of its own should ask the
// server to close the connection after the reply); "" as for Get.
std::string Send(const std::string& requestText, const std::string& from = "127.0.0.1");

}  // namespace servlettest
