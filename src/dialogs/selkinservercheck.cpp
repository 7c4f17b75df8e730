/*
 * Tries the name list download in a throwaway folder and reports only whether it worked.
 */
#include "dialogs/selkinservercheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controller/namelistdownload.h"
#include "support/exportimportutils.h"
#include "weblib/logger.h"

namespace {

std::string TempRoot() {
    const char* root = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR falls back to /tmp.
    return root != nullptr && root[0] == '/' ? root : "/tmp";
}

}  // namespace

bool CheckSelkinServer(const std::string& host) {
    std::string pattern = TempRoot() + "/rhselkincheckXXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    // mkdtemp writes the folder's real name over the X's, so it needs a writable, null-terminated
    // copy.
    folder.push_back('\0');
    if (::mkdtemp(folder.data()) == nullptr) {
        LogError("Unable to make a folder for the Selkin check: %s", std::strerror(errno));
        return false;
    }
    const std::string path(folder.data());
    const bool fetched = DownloadNameListFile(host, path + "/", true);
    // rmdir removes only an empty folder, so both possible files go first.
    for (const char* name : {kNameListFileName, kNameListCopyName}) {
        ::unlink((path + "/" + name).c_str());
    }
    ::rmdir(path.c_str());
    return fetched;
}
