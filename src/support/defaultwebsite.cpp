/*
 * Gives a target path its first content: it checks that nothing is there and that the source is a
 * folder, copies to a sibling path, and renames the result into place. Every failure leaves
 * through one helper that logs the reason.
 */
#include "support/defaultwebsite.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/renamenoreplace.h"
#include "weblib/logger.h"

namespace fs = std::filesystem;

namespace {

constexpr char kCopyingSuffix[] = ".copying";

WebSiteCopy Failed(const std::string& shipped, const std::string& target,
                   const std::string& reason) {
    LogError("Unable to copy the default web site %s to %s: %s", shipped.c_str(), target.c_str(),
             reason.c_str());
    return WebSiteCopy::kFailed;
}

}  // namespace

WebSiteCopy CopyDefaultWebSite(const std::string& shipped, const std::string& target) {
    struct stat info;
    // lstat: a symbolic link the user put in the site's place is theirs too, even a dangling one.
    if (::lstat(target.c_str(), &info) == 0) return WebSiteCopy::kKept;
    // Only ENOENT counts as absent; after another error, such as EACCES, the target may exist, so
    // nothing is copied.
    if (errno != ENOENT) return Failed(shipped, target, std::strerror(errno));
    if (::stat(shipped.c_str(), &info) != 0) return Failed(shipped, target, std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return Failed(shipped, target, "not a folder");

    const std::string partial = target + kCopyingSuffix;
    std::error_code error;
    fs::remove_all(partial, error);
    if (error) return Failed(shipped, target, error.message());
    fs::copy(shipped, partial, fs::copy_options::recursive, error);
    if (error) {
        // A separate error code, so that the clean-up cannot overwrite the copy's own error before
        // it is logged.
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return Failed(shipped, target, error.message());
    }
    // A nonzero result is an errno value and supplies the logged reason; the complete partial copy
    // is then deleted.
    if (int failure = RenameNoReplace(partial, target); failure != 0) {
        std::string reason = std::strerror(failure);
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return Failed(shipped, target, reason);
    }
    LogInfo("Copied the default web site %s to %s", shipped.c_str(), target.c_str());
    return WebSiteCopy::kCopied;
}
