// Static files: the program's web server beside nginx on the same machine, both with one
// event loop (nginx with one process, no master, sendfile and tcp_nopush on, and no access log:
// the fastest it serves), serving the same 2.7 KB page from the same folder over loopback.
// ApacheBench (ab) sends the requests: one client and eight at once, each with a new connection per
// request and with keep-alive. Prints requests per second of both and their ratio.
//
//   bench_static [--requests N]      (default 20000 a run; the best of three runs counts)
//
// Installs nothing: without ab, or without nginx (nginx-light), it says so and measures what
// it can. Everything it writes goes to a fresh folder under $TMPDIR (default /tmp), removed at
// the end; it re-runs itself with APPDATA and LOGDIR pointing there.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchfolder.h"
#include "platform/processpipeline.h"
#include "platform/tcpsocket.h"
#include "weblib/httpserver.h"
#include "weblib/staticfiles.h"

extern char** environ;

namespace {

const char kChildMark[] = "RH_BENCH_STATIC_FOLDER";
constexpr size_t kPageBytes = 2765;
constexpr int kRuns = 3;

std::string FindTool(const std::string& name) {
    std::string found = FindProgramOnPath(name);
    if (!found.empty()) return found;
    for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/"}) {
        std::string path = folder + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// Starts arguments[0] with its output into outputPath; the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outputPath) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Requests per second of one ab run (0 when it failed or some requests failed).
double RunAb(const std::string& ab, const std::string& url, int requests, int clients,
             bool keepAlive, const std::string& folder) {
    std::vector<std::string> arguments = {
        ab, "-q", "-n", std::to_string(requests), "-c", std::to_string(clients)};
    if (keepAlive) arguments.push_back("-k");
    arguments.push_back(url);
    const std::string output = folder + "/ab.out";
    pid_t pid = Spawn(arguments, output);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "ab failed:\n%s\n", ReadText(output).c_str());
        return 0;
    }
    const std::string text = ReadText(output);
    size_t failed = text.find("Failed requests:");
    if (failed != std::string::npos && std::atoi(text.c_str() + failed + 16) != 0) return 0;
    size_t rate = text.find("Requests per second:");
    return rate == std::string::npos ? 0 : std::atof(text.c_str() + rate + 20);
}

bool Answers(int port) {
    TcpSocket socket;
    return socket.Connect("127.0.0.1", std::to_string(port), 1000) == 0;
}

int FreePort() {
    TcpListener probe;
    if (probe.Listen("127.0.0.1", 0) != 0) return -1;
    return probe.Port();
}

// nginx serving root on port with one process; its pid, or -1.
pid_t StartNginx(const std::string& nginx, const std::string& folder, const std::string& root,
                 int port) {
    const std::string conf = folder + "/nginx.conf";
    std::ofstream out(conf);
    out << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
        << "error_log " << folder << "/nginx-error.log;\npid " << folder << "/nginx.pid;\n"
        << "events { worker_connections 1024; }\n"
        << "http {\n  access_log off;\n"
        << "  client_body_temp_path " << folder << "/nginx-body;\n"
        << "  proxy_temp_path " << folder << "/nginx-proxy;\n"
        << "  fastcgi_temp_path " << folder << "/nginx-fastcgi;\n"
        << "  uwsgi_temp_path " << folder << "/nginx-uwsgi;\n"
        << "  scgi_temp_path " << folder << "/nginx-scgi;\n"
        << "  keepalive_requests 1000000;\n  sendfile on;\n  tcp_nopush on;\n"
        << "  server { listen 127.0.0.1:" << port << "; root " << root << "; }\n}\n";
    out.close();
    pid_t pid = Spawn({nginx, "-p", folder, "-c", conf}, folder + "/nginx.out");
    for (int i = 0; pid > 0 && i < 200 && !Answers(port); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid > 0 && !Answers(port)) {
        std::fprintf(stderr, "nginx did not start:\n%s\n", ReadText(folder + "/nginx.out").c_str());
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

int Run(const std::string& folder, int requests) {
    // The program echoes its log to standard output; only the figures go there.
    FILE* figures = fdopen(dup(1), "w");
    if (figures == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    const std::string root = folder + "/web";
    ::mkdir(root.c_str(), 0700);
    std::string page = "<HTML><BODY><TABLE>";
    while (page.size() + 24 < kPageBytes) page += "<TR><TD>Team</TD></TR>\n";
    page.resize(kPageBytes - 22, ' ');
    page += "</TABLE></BODY></HTML>";
    std::ofstream(root + "/standings.html") << page;

    SetDocumentRoot(root);
    const int ours = bench::StartBenchServer();
    if (ours <= 0) return 1;

    const std::string ab = FindTool("ab");
    if (ab.empty()) {
        std::fprintf(figures, "static: ab (apache2-utils) is not installed; nothing measured\n");
        StopHttpServer();
        return 0;
    }
    const std::string nginx = FindTool("nginx");
    const int nginxPort = nginx.empty() ? -1 : FreePort();
    const pid_t nginxPid = nginx.empty() ? -1 : StartNginx(nginx, folder, root, nginxPort);
    if (nginx.empty()) {
        std::fprintf(figures, "static: nginx is not installed (nginx-light); no comparison\n");
    }

    for (int clients : {1, 8}) {
        for (bool keepAlive : {false, true}) {
            double best = 0, bestNginx = 0;
            for (int run = 0; run < kRuns; ++run) {
                best = std::max(
                    best, RunAb(ab, "http://127.0.0.1:" + std::to_string(ours) + "/standings.html",
                                requests, clients, keepAlive, folder));
                if (nginxPid > 0) {
                    bestNginx = std::max(
                        bestNginx,
                        RunAb(ab,
                              "http://127.0.0.1:" + std::to_string(nginxPort) + "/standings.html",
                              requests, clients, keepAlive, folder));
                }
            }
            std::fprintf(figures, "static %zu B, c=%d, %s: RallyHall %.0f req/s", kPageBytes,
                         clients, keepAlive ? "keep-alive" : "Connection: close", best);
            if (nginxPid > 0) {
                std::fprintf(figures, ", nginx %.0f req/s (%.2fx)", bestNginx,
                             bestNginx > 0 ? best / bestNginx : 0.0);
            }
            std::fprintf(figures, "\n");
            std::fflush(figures);
        }
    }
    if (nginxPid > 0) {
        kill(nginxPid, SIGTERM);
        waitpid(nginxPid, nullptr, 0);
    }
    StopHttpServer();
    std::fclose(figures);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int requests = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--requests") == 0) requests = std::max(1, std::atoi(argv[i + 1]));
    }
    return bench::RunInScratchFolder(
        argv, kChildMark, "bench_static",
        [&](const std::string& folder) { return Run(folder, requests); });
}
