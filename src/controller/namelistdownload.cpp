/*
 * Fetches the name list over HTTP into a side copy and puts it in place only once the whole body
 * has arrived. Each piece goes from the read buffer to the copy, while a running byte count steers
 * the loop, feeds the progress window and finally decides whether the copy is complete. A failure
 * on the way returns before the install step, so a partial copy is not installed.
 */
#include "controller/namelistdownload.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "support/exportimportutils.h"
#include "support/httpfile.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"

namespace {

constexpr int kPieceBytes = 64536;
constexpr int kProgressMaximum = 100;

// The progress window when the caller asked for one.
class DownloadProgress {
  public:
    explicit DownloadProgress(bool show) : sink_(show ? &CurrentProgressSink() : nullptr) {
        if (sink_)
            sink_->Begin("Check in with Server", "Checking in with the server.", kProgressMaximum);
    }
    ~DownloadProgress() { Close(); }

    void Show(int64_t received, int64_t length) {
        if (!sink_) return;
        char text[128];
        std::snprintf(text, sizeof text, "Downloading %s (%" PRId64 "/%" PRId64 ")", "NameList",
                      received, length);
        // 3,000,000 of 12,000,000 bytes give 25. Without a known length the bar stays at 0, which
        // also avoids dividing by zero.
        int percent = length > 0 ? static_cast<int>(received * 100 / length) : 0;
        // A cancel does not stop the transfer: the list is wanted whole or not at all.
        sink_->Update(percent, text);
    }
    // Clearing the sink lets End run only once, although both the download and the destructor call
    // this. The destructor covers the early returns.
    void Close() {
        if (sink_) sink_->End();
        sink_ = nullptr;
    }

  private:
    ProgressSink* sink_;
};

}  // namespace

bool DownloadNameListFile(const std::string& serverName, const std::string& dataFolder,
                          bool showProgress) {
    DownloadProgress progress(showProgress);
    const std::string url = "http://" + serverName + "/namelist";
    HttpFile http;
    http.SetMaxContentLength(kMaxNameListBytes);
    if (http.Open(url) != 0) {
        LogError("Unable to open url %s", url.c_str());
        return false;
    }
    const int64_t length = http.GetContentLength();
    const std::string copyPath = dataFolder + kNameListCopyName;
    FILE* copy = std::fopen(copyPath.c_str(), "wbe");
    if (copy == nullptr) {
        LogCritical("Unable to save to namelist.1 file");
        return false;
    }

    std::vector<char> piece(kPieceBytes + 1);
    int64_t received = 0;
    bool broken = false;
    bool written = true;
    // Without a Content-Length the end of the stream ends the body.
    while (length == 0 || received < length) {
        int count = http.Read(piece.data(), static_cast<int>(piece.size()));
        if (count < 0) broken = true;
        if (count <= 0) break;
        // Bytes past the announced length are not part of the body.
        size_t take = static_cast<size_t>(count);
        // With 100000 bytes announced and 64537 received, a read of 40000 is cut to 35463, which
        // makes both counts equal and ends the loop.
        if (length > 0 && static_cast<int64_t>(take) > length - received) {
            take = static_cast<size_t>(length - received);
        }
        if (std::fwrite(piece.data(), 1, take, copy) != take) {
            written = false;
            break;
        }
        received += static_cast<int64_t>(take);
        progress.Show(received, length);
    }
    progress.Close();
    if (!FinishNameListCopy(copy)) written = false;
    http.Close();

    // Tested before the length, because a failed write also leaves the count short and would
    // otherwise be reported as a broken transfer.
    if (!written) {
        LogError("Unable to write namelist output file %d\n%s", errno, copyPath.c_str());
        return false;
    }
    // Without an announced length there is no count to compare, so only a failed read marks the
    // transfer as broken.
    if (broken || (length > 0 && received != length)) {
        LogError("Name list download from %s broke off after %" PRId64 " of %" PRId64 " bytes",
                 url.c_str(), received, length);
        return false;
    }
    if (received == 0) {
        LogInfo("Name file has no records.  It wasn't loaded.");
        return false;
    }
    return InstallNameListCopy(dataFolder);
}
