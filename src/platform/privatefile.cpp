/*
 * Replaces a file whole by writing a temporary one in the same folder and renaming it over the
 * path; the shared folder matters because rename does not work across file systems.
 */
#include "platform/privatefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

bool WritePrivateFile(const std::string& path, const std::string& text) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tempPath = folder + "/." + name + ".XXXXXX";
    int fd = mkostemp(&tempPath[0], O_CLOEXEC);  // created 0600
    if (fd < 0) return false;
    bool written = fchmod(fd, 0600) == 0;
    size_t done = 0;
    // write may take only part of the text, so each round continues after the bytes already done.
    while (written && done < text.size()) {
        ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        written = count > 0;
        if (written) done += static_cast<size_t>(count);
    }
    // Flushed before the rename, so that path does not come to name content still missing from the
    // disk.
    written = written && fsync(fd) == 0;
    if (close(fd) != 0) written = false;
    if (!written || rename(tempPath.c_str(), path.c_str()) != 0) {
        unlink(tempPath.c_str());
        return false;
    }
    return true;
}
