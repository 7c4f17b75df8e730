#pragma once

// The scratch folder of a benchmark: everything a bench writes (databases, the program's log,
// the event log) goes to a fresh folder under $TMPDIR (default /tmp), never to the user's data
// folder, and is removed at the end. And the program's web server as the benches start it.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/databasecheck.h"
#include "weblib/httpserver.h"

namespace bench {

// The mkdtemp pattern of a fresh scratch folder called name under $TMPDIR (default /tmp).
inline std::string ScratchPattern(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + ".XXXXXX";
}

// In the first run: makes the folder, runs this program again with APPDATA and LOGDIR (and the
// variable mark) pointing there, removes the folder and returns the second run's exit status.
// In the second run (mark set): returns run(folder).
inline int RunInScratchFolder(char** argv, const char* mark, const char* name,
                              const std::function<int(const std::string&)>& run) {
    if (const char* folder = std::getenv(mark)) return run(folder);
    std::string pattern = ScratchPattern(name);
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv(mark, pattern.c_str(), 1);
    setenv("APPDATA", pattern.c_str(), 1);
    setenv("LOGDIR", pattern.c_str(), 1);
    pid_t child = fork();
    if (child == 0) {
        execv("/proc/self/exe", argv);
        std::perror("execv");
        _exit(127);
    }
    int status = 1;
    if (child > 0) waitpid(child, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The program's web server, once started, on a free port of 127.0.0.1 without its start delay.
inline void SetBenchServerSettings() {
    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    settings.listenAddress = "127.0.0.1";
    SetHttpServerTestSettings(settings);
}

// Waits (at most 30 s) until the started web server listens; the port, or -1 (said on standard
// error).
inline int WaitForBenchServer() {
    for (int i = 0; i < 3000 && GetHttpServerPort() <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (GetHttpServerPort() > 0) return GetHttpServerPort();
    std::fprintf(stderr, "the server did not listen\n");
    return -1;
}

// Starts the program's web server as above and waits until it listens.
inline int StartBenchServer() {
    SetBenchServerSettings();
    StartHttpServer(0);
    return WaitForBenchServer();
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The folder of this program.
inline std::string ProgramFolder() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string text(path, static_cast<size_t>(length));
    return text.substr(0, text.find_last_of('/'));
}

// Makes folder the working folder with the blank database the database check copies from
// (kBlankDatabasePath); the blank database's bytes, or "" (said on standard error).
inline std::string PrepareBlankFolder(const std::string& folder) {
    const std::string blank = ReadWhole(ProgramFolder() + "/../data/RallyHallBlank3.sdb");
    if (blank.empty() || ::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "blank database not found beside the build\n");
        return std::string();
    }
    ::mkdir("data", 0700);
    WriteWhole(kBlankDatabasePath, blank);
    return blank;
}

// A tournament database at path made from the blank one and checked as start-up checks it.
inline void MakeCheckedDatabase(const std::string& path, const std::string& blank) {
    WriteWhole(path, blank);
    CheckDatabase(path, false);
}

// Starts the program again under a virtual display when there is none; returns only when that
// cannot be done.
inline void RunUnderVirtualDisplay(char** argv) {
    const char* display = std::getenv("DISPLAY");
    if ((display != nullptr && *display != '\0') || std::getenv("RH_BENCH_XVFB") != nullptr) return;
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return;
    self[length] = '\0';
    setenv("RH_BENCH_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24"),
                               self};
    for (char** arg = argv + 1; *arg != nullptr; ++arg) args.push_back(*arg);
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
}

}  // namespace bench
