/*
 * Runs a MariaDB server of its own for tests, in a given folder and on a port of 127.0.0.1. Start
 * goes through Launch, which creates the data folder, writes an init file with the databases, the
 * user and the time zones, and picks a port; Run then starts the process and waits until it
 * accepts connections. Stop keeps the folder, the port and the password, so Resume can run the
 * same server again. Functions that can fail return "" on success or the reason as text.
 */
#include "testlib/mariadbserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace testenv {
namespace {

const auto kStartLimit = std::chrono::seconds(60);
const char kZoneFolder[] = "/usr/share/zoneinfo/";
const auto kPollStep = std::chrono::milliseconds(200);

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    int port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool Accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Starts arguments[0] from PATH with its output appended to output; -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& output) {
    // The pointers belong to the strings in arguments, which outlive the call; the null pointer
    // ends the list.
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // Comes after the open above, so that errors go to the same file as the output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawnp returns its error instead of setting errno, and pid is not to be relied on
    // after a failure, hence the reset to -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string RandomPassword() {
    static const char kLetters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    // sizeof counts the closing NUL, so the last letter is at sizeof - 2. There are just letters
    // and digits, so the password can stand in quotes in the init file without escapes.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string password;
    for (int i = 0; i < 16; ++i) password += kLetters[pick(device)];
    // Whatever the server's password rules, a digit and both cases are there.
    return password + "Pw7";
}

// Runs a program to its end with its output appended to output: "" or why it failed.
std::string RunToEnd(const std::vector<std::string>& arguments, const std::string& output) {
    pid_t pid = Spawn(arguments, output);
    if (pid < 0) return arguments[0] + " could not be started (is mariadb-server installed?)";
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal counts as failed too, as it has no exit status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return arguments[0] + " failed: " + Slurp(output);
    }
    return "";
}

}  // namespace

std::string MariaDbServer::Start(const std::string& folder,
                                 const std::vector<std::string>& databases,
                                 const std::vector<std::string>& zones) {
    std::string failure = Launch(folder, databases, zones);
    // Covers a server that was started but did not listen in time. When Launch failed before that,
    // no process is running and Stop returns at once.
    if (!failure.empty()) Stop();
    return failure;
}

std::string MariaDbServer::Launch(const std::string& folder,
                                  const std::vector<std::string>& databases,
                                  const std::vector<std::string>& zones) {
    std::string data = folder + "/data";
    mkdir(folder.c_str(), 0700);
    // A temporary folder of its own: servers running side by side must not share their
    // temporary tables.
    std::string tmp = folder + "/tmp";
    mkdir(tmp.c_str(), 0700);
    std::string log = folder + "/output.log";
    std::string failure =
        RunToEnd({"mariadb-install-db", "--no-defaults", "--datadir=" + data, "--user=root",
                  "--tmpdir=" + tmp, "--auth-root-authentication-method=normal", "--skip-test-db",
                  "--skip-name-resolve"},
                 log);
    if (!failure.empty()) return failure;
    // Each zone's rules as statements on the zone tables, run by the init file below.
    std::string zoneRules = folder + "/zones.sql";
    // The rules are appended zone by zone, so what an earlier launch left in the folder has to go
    // first.
    unlink(zoneRules.c_str());
    for (const std::string& zone : zones) {
        std::string rules = folder + "/zone.sql";
        // Spawn appends to its output: without this the second zone's file would begin with the
        // first zone's statements, and those would be run twice.
        unlink(rules.c_str());
        failure = RunToEnd({"mariadb-tzinfo-to-sql", kZoneFolder + zone, zone}, rules);
        if (!failure.empty()) return failure;
        std::ofstream(zoneRules, std::ios::app) << Slurp(rules);
    }
    password_ = RandomPassword();
    std::string init = folder + "/init.sql";
    {
        // The braces close the stream, so the whole file is on disk before the server reads it.
        // Database names go in unquoted and must be plain SQL names.
        std::ofstream out(init);
        for (const std::string& database : databases) {
            out << "CREATE DATABASE IF NOT EXISTS " << database << ";\n";
        }
        out << "CREATE USER IF NOT EXISTS '" << user_ << "'@'127.0.0.1' IDENTIFIED BY '"
            << password_ << "';\n";
        for (const std::string& database : databases) {
            out << "GRANT ALL ON " << database << ".* TO '" << user_ << "'@'127.0.0.1';\n";
        }
        // The generated statements name the zone tables without a database, so mysql has to be the
        // current one.
        if (!zones.empty()) out << "USE mysql;\n" << Slurp(zoneRules);
    }
    // The file holds the password in plain text; from here on, other users cannot read it.
    chmod(init.c_str(), 0600);
    port_ = FreePort();
    folder_ = folder;
    return Run();
}

// Needs a Launch that got as far as setting folder_, and does nothing while the server runs. The
// init file is run again, which is why its statements say IF NOT EXISTS.
std::string MariaDbServer::Resume() {
    if (folder_.empty()) return "the server was never started";
    if (pid_ > 0) return "";
    std::string failure = Run();
    if (!failure.empty()) Stop();
    return failure;
}

// Uses what Launch stored and wrote, so it serves the first start and a resumed one alike. setpriv
// replaces itself with mariadbd, so pid_ is the server's own process.
std::string MariaDbServer::Run() {
    const std::string& folder = folder_;
    std::string data = folder + "/data";
    std::string tmp = folder + "/tmp";
    std::string init = folder + "/init.sql";
    int status = 0;
    // setpriv ends the server with this process, also when it crashes.
    pid_ =
        Spawn({"setpriv", "--pdeathsig", "TERM", "mariadbd", "--no-defaults", "--datadir=" + data,
               "--user=root", "--bind-address=127.0.0.1", "--port=" + std::to_string(port_),
               "--socket=" + folder + "/mysqld.sock", "--pid-file=" + folder + "/mysqld.pid",
               "--skip-name-resolve", "--skip-log-bin", "--tmpdir=" + tmp,
               "--innodb-buffer-pool-size=32M", "--innodb-flush-log-at-trx-commit=0",
               "--init-file=" + init, "--log-error=" + folder + "/error.log"},
              folder + "/server.log");
    if (pid_ < 0) return "mariadbd could not be started";

    // The init file has run before the server listens.
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        // WNOHANG returns 0 at once while the server runs. If it has ended, this call has reaped
        // it, and pid_ must be reset so that Stop does not signal a number the system may give to
        // another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return "mariadbd ended at start: " + Slurp(folder + "/server.log") +
                   Slurp(folder + "/error.log");
        }
        if (Accepts(port_)) return "";
        std::this_thread::sleep_for(kPollStep);
    }
    // The process is still running here with pid_ set; Start and Resume call Stop on this failure.
    return "mariadbd did not listen within 60 s:\n" + Slurp(folder + "/error.log");
}

void MariaDbServer::Stop() {
    // Also keeps kill from being given 0 or -1, which would signal a whole group of processes.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits until the server has ended, so that its port and data files are free for Resume.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace testenv
