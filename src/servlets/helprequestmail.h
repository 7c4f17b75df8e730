#pragma once

// The help-request mail: every chat message goes by mail to the general coordinator and to the
// coordinator of the room's building, each when set to be notified.
//
// The mails are made on the caller's thread (the HTTP server's) from settings read there, then
// handed to a worker thread of their own that sends them with SMail one after the other, so
// that no request waits for a mail server. The worker starts with the first mail and lives
// until the process ends. At most kMaxQueuedHelpMails wait; more are dropped with a WARNING.
// Send failures are logged by SMail only.
//
// The sender address is the writer's name with blanks as "." and every character other than
// letters, digits, ".", "_" and "-" left out ("help" when nothing is left), "@" and the mail
// domain ("localhost" when none is set). Recipient addresses are the notify addresses with
// blanks as ".".
//
// Threads: any thread may queue; the worker's queue has its own lock.

#include <cstddef>
#include <string>
#include <vector>

inline constexpr size_t kMaxQueuedHelpMails = 100;
// Tournament settings (property store) of the mail.
inline constexpr char kPropSmtpHost[] = "/SMTPHOST";
inline constexpr char kPropSmtpDomain[] = "/SMTPDOMAIN";

// What the tournament settings say about one help request's mail.
struct HelpMailSettings {
    std::string smtpHost;  // "/SMTPHOST"
    std::string domain;    // "/SMTPDOMAIN"
    bool generalNotify = false;
    std::string generalAddress;
    bool buildingNotify = false;
    std::string buildingAddress;
};

struct HelpMail {
    std::string host;
    std::string from;
    std::string to;
    std::string subject;
    std::string body;
};

// The first building (registry order) with a room slot holding room (without regard to case);
// "" when none.
std::string FindBuildingOfRoom(const std::string& room);

// "<local part>@<domain>" as described above.
std::string HelpMailSenderAddress(const std::string& sender, const std::string& domain);

// The mails of one help request: to the general coordinator first, then, when building is not
// empty, to the building's coordinator; each only when notified and with an address. None
// (and an INFO line) when no mail server is set.
std::vector<HelpMail> MakeHelpMails(const std::string& sender, const std::string& building,
                                    const std::string& message, const HelpMailSettings& settings);

// Hands the mails to the worker.
void QueueHelpMails(std::vector<HelpMail> mails);

// Tests: the port the worker sends to (0: the mail service's port) and a wait until every
// queued mail has been tried (false when timeoutMs passed first).
void SetHelpMailPort(int port);
bool WaitUntilHelpMailsSent(int timeoutMs);
