/*
 * Plays a wave file by running aplay as a child process and waiting for it. PlayWave checks the
 * file's header first, starts the child with its standard streams on /dev/null, then polls until
 * it exits or the time limit passes. The player has no fields, so concurrent calls share nothing
 * in the object.
 */
#include "platform/soundplayer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

constexpr auto kLongestSound = std::chrono::seconds(30);
constexpr auto kWaitStep = std::chrono::milliseconds(10);

bool IsWaveFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Bytes 0 to 3 and 8 to 11 are compared; the four between them, the RIFF size, are not. A file
    // under 12 bytes fails the read.
    char head[12];
    if (!in.read(head, sizeof head)) return false;
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

class AplayPlayer : public SoundPlayer {
  public:
    bool PlayWave(const std::string& path) override {
        if (!IsWaveFile(path)) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::string program = "aplay";
        std::string quiet = "-q";
        // Keeps a path that begins with a dash from being read as an option.
        std::string endOfOptions = "--";
        std::string file = path;
        char* argv[] = {program.data(), quiet.data(), endOfOptions.data(), file.data(), nullptr};
        pid_t child = -1;
        int result = posix_spawnp(&child, "aplay", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0) return false;

        auto deadline = std::chrono::steady_clock::now() + kLongestSound;
        int status = 0;
        for (;;) {
            pid_t done = waitpid(child, &status, WNOHANG);
            if (done == child) break;
            if (done < 0 && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(child, SIGKILL);
                // Reaps the killed child, which would otherwise stay as a zombie.
                waitpid(child, &status, 0);
                return false;
            }
            std::this_thread::sleep_for(kWaitStep);
        }
        // A child ended by a signal has no exit code and counts as a failure.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

}  // namespace

SoundPlayer& SystemSoundPlayer() {
    static AplayPlayer player;
    return player;
}
