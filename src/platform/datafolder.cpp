/*
 * Finds folders and the host name from the environment, the user database and the system. The data
 * folder takes the first base that is not empty out of APPDATA, XDG_DATA_HOME, the home folder and
 * /tmp, and is then created level by level.
 */
#include "platform/datafolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

const char kVendorFolder[] = "Benchwick";
const char kProductFolder[] = "RallyHall";

// An unset and an empty variable give the same result, so callers move on to their next source in
// both cases.
std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when the user has no entry, leaving found null. pw_dir points into
    // buffer, so it is copied out on return.
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return std::string();
}

// Creates every missing level of path with mode 0700; errors are left to whoever opens a
// file there, as the folder may still be usable (for example created by another process).
void MakeFolders(const std::string& path) {
    // Starting at 1 skips the leading slash: /a/b makes /a at position 2 and /a/b at position 4.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string prefix = path.substr(0, pos);
            if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "Unable to create folder %s (errno %d)\n", prefix.c_str(),
                             errno);
            }
        }
    }
}

}  // namespace

std::string GetAppDataFolder() {
    std::string base = EnvOrEmpty("APPDATA");
    if (base.empty()) base = EnvOrEmpty("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = HomeFolder();
        if (!home.empty()) base = home + "/.local/share";
    }
    if (base.empty()) {
        std::fprintf(stderr, "Application data missing? %s\n", "HOME");
        base = "/tmp";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string folder = base + "/" + kVendorFolder + "/" + kProductFolder;
    MakeFolders(folder);
    return folder;
}

const std::string& GetAppDataFolderCached() {
    // Never deleted, so the reference stays valid even in destructors that run at exit.
    static const std::string* folder = new std::string(GetAppDataFolder());
    return *folder;
}

std::string GetWorkingFolder() {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
    return buffer;
}

std::string GetLocalHostName() {
    char name[256] = {0};
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
}

std::string GetInstallFolder() {
    char buffer[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    // /opt/x/prog gives /opt/x, while /prog gives / and not an empty text.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
