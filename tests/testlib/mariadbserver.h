#pragma once

// A private MariaDB server for the ODBC tests and the copy benchmark.
//
// Start installs a fresh data folder under the given folder (mariadb-install-db) and starts
// mariadbd on 127.0.0.1 and a free port, with its socket, pid file, temporary folder and logs
// in that folder, the given databases and one user ("rh", a fresh random password) allowed to
// use them. The server ends with Stop, with the object, and (through setpriv's parent-death
// signal) with this process, also when it crashes. The programs are looked up on PATH.
//
// The server knows only fixed offsets as time zones until its zone tables are filled: Start
// fills them with the named zones of the system's zone files (mariadb-tzinfo-to-sql), one
// zone's rules a few kilobytes, so that a session can be set to a zone with daylight saving.
//
// One thread at a time; Start once per object.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testenv {

class MariaDbServer {
  public:
    MariaDbServer() = default;
    ~MariaDbServer() { Stop(); }
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    // "" once the server accepts connections on its port (at most 60 s), else why not; a
    // server that did not come up is stopped. zones ("Europe/Berlin") are loaded into its zone
    // tables before it listens.
    std::string Start(const std::string& folder, const std::vector<std::string>& databases,
                      const std::vector<std::string>& zones = {});
    // Ends the server (SIGTERM, which lets it finish and store its work) and waits for it.
    void Stop();
    // Starts a stopped server again on its data folder and port: "" once it listens.
    std::string Resume();

    int port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }

  private:
    std::string Launch(const std::string& folder, const std::vector<std::string>& databases,
                       const std::vector<std::string>& zones);
    // Starts mariadbd on the installed folder and waits until it listens.
    std::string Run();

    pid_t pid_ = -1;
    int port_ = 0;
    std::string folder_;
    std::string user_ = "rh";
    std::string password_;
};

}  // namespace testenv
