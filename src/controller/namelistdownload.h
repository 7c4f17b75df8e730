#pragma once

// The room's download of the tournament's name list and schedule from the tournament server.
//
// Main thread: the download blocks its caller for its whole length (each wait for data is
// bounded by the HTTP client's time-out) and shows its progress through the progress sink of
// support/usernotifier.h.

#include <cstdint>
#include <string>

// The largest name list accepted; a longer reply fails the download.
constexpr int64_t kMaxNameListBytes = 16 * 1024 * 1024;

// Fetches "http://<serverName>/namelist" into "<dataFolder>namelist.1" and, when the copy is
// complete, makes it "<dataFolder>namelist.0" in one step. A reply with a Content-Length is
// complete when exactly that many body bytes arrived; one without is read to the end of the
// stream. A reply that cannot be opened (logged ERROR "Unable to open url %s"), is not 200
// "OK", breaks off, is longer than kMaxNameListBytes or is empty, and a copy that cannot be
// written (CRITICAL "Unable to save to namelist.1 file" when it cannot be created), leave
// namelist.0 as it was and give false. True when the new list replaced the old one.
// With showProgress, the progress window "Check in with Server" follows the bytes received;
// cancelling it does not end the transfer.
bool DownloadNameListFile(const std::string& serverName, const std::string& dataFolder,
                          bool showProgress);
