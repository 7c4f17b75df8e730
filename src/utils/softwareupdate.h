#pragma once

// The program's software update: the operator asks (the set-up dialog's button), the program
// fetches the version list of the update site over HTTP, picks the first entry newer than its
// own version (utils/updatelist.h), downloads that entry's installer into a private temporary
// folder (mode 0700) and starts it in the program's place.
//
// Nothing downloaded is started unless its detached signature (the installer's address with
// ".sig" appended, as "openssl dgst -sha256 -sign" makes it) verifies against the public key
// named by the setting "/Update/PublicKey" (platform/signaturecheck.h). With no key set, the
// installer is only downloaded and the operator is told where it is. A verified installer is
// started directly, without a shell, and the program ends.
//
// Every download must announce its length, within a cap per kind of file; a reply without a
// length, a shorter body or a longer one fails. Messages go through the prompting seam
// (utils/prompter.h) over the quiz-room window; progress through CurrentProgressSink. Main
// thread only; the downloads block it.
//
// Settings (the configuration file): "/Update/Site" (the site's address, ending in "/";
// kDefaultUpdateSite when empty), "/Update/PublicKey" (a PEM file), and the check times
// "/LastUpdateCheck=" and "/NextUpdateCheck=" (seconds since 1970, "%d").

#include <cstdint>
#include <string>

inline constexpr char kConfigUpdateSite[] = "/Update/Site";
inline constexpr char kConfigUpdatePublicKey[] = "/Update/PublicKey";
inline constexpr char kDefaultUpdateSite[] = "http://update.benchwick.com/RallyHall/";

// Caps on what the site may announce.
inline constexpr int64_t kMaxUpdateListBytes = 1024 * 1024;
inline constexpr int64_t kMaxInstallerBytes = 512 * 1024 * 1024;
inline constexpr int64_t kMaxSignatureBytes = 64 * 1024;

// When the next check is due (or force is true) asks "Would you like to check for an
// update?"; on Yes runs the update and, when it completed, records the check and makes the
// next one due in seven days (the configuration file is saved).
void CheckForUpdates(bool force);

// True when the check completed (also when there was no newer version, or when the
// installer was downloaded but could not be checked); false when the site could not be
// reached or the update failed. Does not return once the installer has started (except
// under a test's exit hook).
bool RunSoftwareUpdate();

// Downloads address into a new file filePath (created with mode 0600; an existing file is an
// error), showing the progress under displayName; keeps the bytes in *bytes when given. True
// exactly when the announced length (required, at most maxBytes) arrived and was written.
// Cancel in the progress display stops the download (false).
bool DownloadFile(const std::string& address, const std::string& displayName,
                  const std::string& filePath, std::string* bytes, int64_t maxBytes);

// What ends the program once the installer has started: EndProcess by default; tests record.
// Null restores the default.
using UpdateExit = void (*)(int code);
void SetUpdateExit(UpdateExit exit);
