/*
 * Takes an update from the question to the operator through to a started installer. The version
 * list, the installer and its signature pass through the same download routine into one private
 * folder, and each stage runs only if the one before it succeeded. Failures remove that folder and
 * show a message; the folder stays when the operator is to find the installer there or when the
 * installer has been started from it. The check times are written only after a run that returns
 * true.
 */
#include "utils/softwareupdate.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/defs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/processexit.h"
#include "platform/runprogram.h"
#include "platform/signaturecheck.h"
#include "support/httpfile.h"
#include "support/httpget.h"
#include "support/usernotifier.h"
#include "utils/prompter.h"
#include "utils/updatelist.h"
#include "views/genericview.h"
#include "weblib/config.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

constexpr char kCaption[] = "Software Updates";
constexpr char kUnableToContact[] = "Unable to contact update site.\nTry again later.";
constexpr char kNoUpdate[] = "No update available.\nTry again later.";
constexpr char kUpdateFailed[] = "Update failed.\nTry again later.";
constexpr char kListFile[] = "updates";
constexpr char kInstallerFile[] = "rhi.exe";
constexpr int kReadPiece = 65536;
constexpr long kWeekSeconds = 604800;

UpdateExit gUpdateExit = nullptr;

void Tell(const std::string& text) {
    CurrentPrompter().ShowMessage(gMainView, text, kCaption, wxOK | wxCENTRE);
}

// Text without a leading number reads as 0, as does a missing configuration, and a next-check time
// of 0 makes the check due at once.
long ConfigSeconds(const char* key) {
    return gConfig != nullptr ? std::atol(gConfig->Get(key).c_str()) : 0;
}

std::string UpdateSite() {
    std::string site = gConfig != nullptr ? gConfig->Get(kConfigUpdateSite) : std::string();
    if (site.empty()) site = kDefaultUpdateSite;
    // File names are appended directly to the result, so the slash must be there. The default
    // filled in above keeps back() from being called on an empty string.
    if (site.back() != '/') site += '/';
    return site;
}

// A new folder only this user can enter, under TMPDIR (or /tmp); "" when none could be made.
std::string MakePrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/rhupdate.XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        LogError("Unable to make a folder for the update (errno %d)", errno);
        return std::string();
    }
    return std::string(name.data());
}

// rmdir removes only an empty folder, so every file the update puts there must be named in this
// list. Names that were not downloaded yet simply fail to be removed, which does no harm.
void RemoveFolder(const std::string& folder) {
    for (const char* name : {kListFile, kInstallerFile, "rhi.exe.sig"}) {
        std::remove((folder + "/" + name).c_str());
    }
    rmdir(folder.c_str());
}

// write may take fewer bytes than asked, so the loop moves on by what was taken. An interrupted
// call is repeated; a result of 0 counts as failure, or the loop might never end.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

void SetUpdateExit(UpdateExit exit) { gUpdateExit = exit; }

void CheckForUpdates(bool force) {
    const long last = ConfigSeconds(kConfigLastUpdateCheck);
    const long next = ConfigSeconds(kConfigNextUpdateCheck);
    const long now = static_cast<long>(std::time(nullptr));
    LogInfo("Update check: last %ld, next %ld, now %ld", last, next, now);
    // Force passes over the due time only; the question below is still asked.
    if (now < next && !force) return;
    if (CurrentPrompter().ShowMessage(gMainView, "Would you like to check for an update?", kCaption,
                                      wxYES_NO | wxNO_DEFAULT | wxCENTRE) != wxID_YES) {
        return;
    }
    // A failed run leaves both times as they were, so the check stays due. In normal use a started
    // installer ends the program inside this call, and nothing is recorded then either.
    if (!RunSoftwareUpdate() || gConfig == nullptr) return;
    gConfig->Set(kConfigNextUpdateCheck, FormatText("%ld", now + kWeekSeconds));
    gConfig->Set(kConfigLastUpdateCheck, FormatText("%ld", now));
    gConfig->Save();
}

// Each way out after Begin must also call End and Close, since the progress display and the
// connection are open by then. A file left incomplete stays on disk; the callers here remove its
// folder.
bool DownloadFile(const std::string& address, const std::string& displayName,
                  const std::string& filePath, std::string* bytes, int64_t maxBytes) {
    HttpUrlParts parts;
    SplitHttpUrl(address, &parts);
    ProgressSink& progress = CurrentProgressSink();
    progress.Begin("Check in with Server", "Checking for Updates from " + parts.host + ".", 100);
    progress.Update(1, "Checking in with the server.");

    HttpFile http;
    http.SetMaxContentLength(maxBytes);
    if (http.Open(address) != 0) {
        LogError("Unable to open url %s", address.c_str());
        http.Close();
        progress.End();
        return false;
    }
    if (!http.HasContentLength()) {
        LogError("Download of %s refused: no Content-Length", address.c_str());
        http.Close();
        progress.End();
        return false;
    }
    const int64_t announced = http.GetContentLength();
    LogInfo("File Download Starting: %s\nFile size: %lld\nStarting to download...", address.c_str(),
            static_cast<long long>(announced));

    // O_EXCL makes open fail if the name already exists, even as a symbolic link, so nothing
    // already there is overwritten or followed.
    int fd = open(filePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogCritical("Unable to save to rhi.exe file");
        http.Close();
        progress.End();
        return false;
    }
    if (bytes != nullptr) {
        bytes->clear();
        bytes->reserve(static_cast<size_t>(announced));
    }

    // The spare byte lets a read ask for one byte more than is due, which is how a body longer
    // than announced shows itself.
    std::vector<char> buffer(kReadPiece + 1);
    int64_t received = 0;
    bool good = true;
    while (received < announced) {
        const int64_t remaining = announced - received;
        const int want = static_cast<int>(std::min<int64_t>(kReadPiece, remaining));
        // With 100 bytes left this asks for 101: getting 101 means the body is too long. With
        // 200000 left it asks for 65537, and getting them all is fine because that is still within
        // what remains.
        const int got = http.Read(buffer.data(), want + 1);
        // An early end or a read error leaves good true; the comparison of received with announced
        // at the end turns it into a failure.
        if (got <= 0) break;
        if (got > remaining) {
            LogError("Download of %s: more bytes than announced", address.c_str());
            good = false;
            break;
        }
        if (!WriteAll(fd, buffer.data(), static_cast<size_t>(got))) {
            LogCritical("Unable to save to rhi.exe file");
            good = false;
            break;
        }
        if (bytes != nullptr) bytes->append(buffer.data(), static_cast<size_t>(got));
        received += got;
        // The loop runs only while received is below announced, so announced is above 0 here and
        // the division is defined.
        const int percent = static_cast<int>(received * 100 / announced);
        if (!progress.Update(percent, FormatText("Downloading %s (%lld/%lld)", displayName.c_str(),
                                                 static_cast<long long>(received),
                                                 static_cast<long long>(announced)))) {
            LogInfo("Download of %s cancelled", address.c_str());
            good = false;
            break;
        }
    }
    // close can report a write error that was held back until now, so its result counts towards
    // success.
    if (close(fd) != 0) good = false;
    progress.End();
    http.Close();
    // An announced length of 0 skips the loop and succeeds with an empty file; an empty version
    // list then reads as no update.
    return good && received == announced;
}

// The order matters: the installer gets its execute permission and is started only after its
// signature has verified.
bool RunSoftwareUpdate() {
    const std::string folder = MakePrivateFolder();
    if (folder.empty()) {
        Tell(kUpdateFailed);
        return false;
    }
    std::string list;
    if (!DownloadFile(UpdateSite() + kListFile, "Getting list of files to update",
                      folder + "/" + kListFile, &list, kMaxUpdateListBytes)) {
        RemoveFolder(folder);
        Tell(kUnableToContact);
        return false;
    }
    const std::string entry = ParseUpdateList(list);
    if (entry.empty()) {
        RemoveFolder(folder);
        Tell(kNoUpdate);
        return true;
    }
    const std::string address = InstallerAddress(entry);
    const std::string installer = folder + "/" + kInstallerFile;
    // No byte string is passed, so an installer of up to 512 MB goes to disk piece by piece and is
    // not also held in memory.
    if (!DownloadFile(address, "RallyHallInstaller", installer, nullptr, kMaxInstallerBytes)) {
        RemoveFolder(folder);
        Tell(kUnableToContact);
        return false;
    }

    const std::string key = gConfig != nullptr ? gConfig->Get(kConfigUpdatePublicKey) : "";
    if (key.empty()) {
        LogWarning("Update downloaded to %s; not started: no public key is set", installer.c_str());
        Tell(
            FormatText("The update was downloaded to\n%s\nIt was not started: no public key to "
                       "check its signature is set (\"/Update/PublicKey\").",
                       installer.c_str()));
        // The folder is kept on purpose, because the message has just told the operator to look
        // there.
        return true;
    }
    const std::string signature = installer + ".sig";
    // This text is logged when the signature download fails, since the || then skips the
    // verification that is handed the same string.
    std::string why = "the signature could not be downloaded";
    if (!DownloadFile(address + ".sig", "RallyHallInstaller signature", signature, nullptr,
                      kMaxSignatureBytes) ||
        !VerifyDetachedSignature(key, installer, signature, &why)) {
        LogError("Update %s not started: %s", address.c_str(), why.c_str());
        RemoveFolder(folder);
        Tell(kUpdateFailed);
        return false;
    }

    // The download created the file with mode 0600, which cannot be executed.
    chmod(installer.c_str(), 0700);
    const int error = StartProgram({installer});
    if (error != 0) {
        LogCritical("System call - rhi.exe failed %d %d", -1, error);
        RemoveFolder(folder);
        Tell(kUpdateFailed);
        return false;
    }
    LogInfo("Update installer %s started; the program ends", installer.c_str());
    // With a hook set, control comes back and the caller sees a completed check; the folder stays,
    // as the installer runs from it.
    if (gUpdateExit != nullptr) {
        gUpdateExit(0);
        return true;
    }
    EndProcess(0);
}
