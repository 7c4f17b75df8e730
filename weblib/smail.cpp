/*
 * Composes a mail from sender, recipients, subject, body and attachments and either delivers it
 * over SMTP or writes it as spool files. Send holds one connection and runs SendMessage for each
 * recipient; SpoolToRecipients runs WriteSpoolFile for each. Both set to_ to the current address
 * for that time and restore the list afterwards. PutMimeParts writes the content for both ways
 * through a Sink, which hides whether the text goes to the socket or to a file. Attachments pass
 * through Base64EncodeFile and a working file on their way there.
 */
#include "weblib/smail.h"

#include <strings.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/serviceport.h"
#include "platform/tcpsocket.h"
#include "weblib/base64.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

// Every attachment is encoded through this file in the working folder.
const char kEncodedFile[] = "base64.001";
const char kDefaultSpoolFolder[] = "d:/work/mail";
const char kSpoolVariable[] = "MAILSPOOL";
const int kDefaultMailPort = 25;
// Reply buffer, terminating zero included.
const size_t kReplySize = 4096;
// Bytes per base64 line: 57 bytes give exactly 76 characters.
const size_t kBytesPerLine = 57;
// Encoded attachment lines are sent in batches of about this size.
const size_t kAttachmentBatch = 32768;

// The C library's ctime form, which ends with a line feed.
std::string CTimeText(time_t when) {
    // ctime_r needs at least 26 bytes. The failure text is a bare line feed because callers rely
    // on this text to end their "Date:" line.
    char text[64] = {0};
    if (ctime_r(&when, text) == nullptr) return "\n";
    return text;
}

// Texts that end up inside a command or a header line must not be able to end it.
bool IsSafeHeaderText(const std::string& text) {
    // The angle brackets are refused too, since addresses are placed between "<" and ">" in MAIL
    // FROM and RCPT TO.
    return text.find_first_of("\r\n<>") == std::string::npos;
}

// The file name of a path's last component, without and with its extension split off.
void SplitFileName(const std::string& path, std::string& name, std::string& extension) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    // A name whose only dot comes first, such as ".profile", has no extension. "a/b.tar.gz" splits
    // into "b.tar" and ".gz"; the dot stays with the extension, so joining both parts gives the
    // file name back.
    if (dot == std::string::npos || dot == 0) {
        name = file;
        extension.clear();
    } else {
        name = file.substr(0, dot);
        extension = file.substr(dot);
    }
}

bool EndsWithZip(const std::string& path) {
    // Compares the last three characters in any case, without asking for a dot before them.
    return path.size() >= 3 && strcasecmp(path.c_str() + path.size() - 3, "zip") == 0;
}

// Whether buffer holds a whole reply: complete lines, the last one not "ddd-" (a
// continuation line of a multi-line reply).
bool ReplyIsComplete(const char* buffer, size_t count) {
    if (count == 0 || buffer[count - 1] != '\n') return false;
    // Looks for the start of the last line. For "250-A\r\n" it is 0 and the character at 3 is "-",
    // so more must follow. Once "250 B\r\n" has arrived too, the start is 7 and the character at
    // 10 is a blank, so the reply is whole.
    size_t start = count - 1;
    while (start > 0 && buffer[start - 1] != '\n') --start;
    return !(count - start >= 4 && buffer[start + 3] == '-');
}

// Turns message text into DATA lines: every line end (CRLF, LF or a lone CR) becomes CRLF
// and a line that begins with "." gets a second one, so no text can end the DATA phase
// early. Keeps its state between pieces, so a line may be split across several.
class DataLines {
  public:
    std::string Convert(const std::string& text) {
        std::string wire;
        wire.reserve(text.size() + text.size() / 16 + 2);
        for (char c : text) {
            // A CR is held back until the next character shows whether it belongs to a CRLF, even
            // when that character comes in the next piece. "a\r" followed by "\n.b" gives "a",
            // then "\r\n..b": one line end, and the dot doubled.
            if (pendingCr_) {
                pendingCr_ = false;
                EndLine(wire);
                if (c == '\n') continue;
            }
            if (c == '\r') {
                pendingCr_ = true;
            } else if (c == '\n') {
                EndLine(wire);
            } else {
                // The dot counts only at the start of a line, and lineStart_ begins true so that
                // the first line of the message is covered as well.
                if (lineStart_ && c == '.') wire += '.';
                wire += c;
                lineStart_ = false;
            }
        }
        return wire;
    }
    // The line end still held back from a text that ended with CR.
    std::string Finish() {
        std::string wire;
        if (pendingCr_) EndLine(wire);
        pendingCr_ = false;
        return wire;
    }

  private:
    void EndLine(std::string& wire) {
        wire += "\r\n";
        lineStart_ = true;
    }

    bool lineStart_ = true;
    bool pendingCr_ = false;
};

}  // namespace

// Where the message content goes: the DATA phase of an SMTP connection or a spool file.
class SMail::Sink {
  public:
    virtual ~Sink() = default;
    // Structure and data lines (MIME headers, delimiters, encoded attachments). label names
    // the step in the failure log; message, when given, is logged as well.
    virtual bool Put(const std::string& text, const char* label, const char* message) = 0;
    // Header and body lines; shown is the text the spool's failure message names.
    virtual bool PutText(const std::string& text, const std::string& shown, const char* label) = 0;
};

// Sends content through one DataLines, whose state must run through the whole message; a sink
// therefore serves a single DATA phase. It refers to the caller's socket, which must outlive it.
class SMail::SmtpSink : public SMail::Sink {
  public:
    SmtpSink(TcpSocket& socket, int timeoutMs) : socket_(socket), timeoutMs_(timeoutMs) {}

    bool Put(const std::string& text, const char* label, const char* message) override {
        if (socket_.SendAll(lines_.Convert(text), timeoutMs_)) return true;
        // The socket call has already failed; CheckResult is used here just to log the label
        // together with errno.
        CheckResult(-1, label);
        if (message != nullptr) LogError("%s", message);
        return false;
    }
    bool PutText(const std::string& text, const std::string&, const char* label) override {
        return Put(text, label, nullptr);
    }
    // The end of the content: a held-back line end, then the end-of-data line.
    std::string EndOfData() { return lines_.Finish() + "\r\n.\r\n"; }

  private:
    TcpSocket& socket_;
    int timeoutMs_;
    DataLines lines_;
};

// Writes content to the spool file as it stands, with no line-end conversion or dot doubling. The
// file stays the caller's: WriteSpoolFile opens and closes it.
class SMail::SpoolSink : public SMail::Sink {
  public:
    SpoolSink(FILE* file, const std::string& fileName, const std::string& recipient)
        : file_(file), fileName_(fileName), recipient_(recipient) {}

    bool Put(const std::string& text, const char*, const char*) override {
        if (Write(text)) return true;
        LogError("Unable to write mailfile %s\n%s", fileName_.c_str(), recipient_.c_str());
        return false;
    }
    bool PutText(const std::string& text, const std::string& shown, const char*) override {
        if (Write(text)) return true;
        LogError("Unable to write to mail file %s\n%s", fileName_.c_str(), shown.c_str());
        return false;
    }

  private:
    bool Write(const std::string& text) {
        return std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    }

    FILE* file_;
    std::string fileName_;
    std::string recipient_;
};

SMail::SMail() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

SMail::~SMail() = default;

void SMail::AppendBody(const char* text) {
    if (text != nullptr) body_ += text;
}

void SMail::AppendBody(const char* text, size_t length) {
    // Takes the length from the caller, so this form can append text that contains zero bytes or
    // has no terminator.
    if (text != nullptr) body_.append(text, length);
}

// Adds the file's content behind the body gathered so far. When the file cannot be opened the
// result is -1 and the body is unchanged.
int SMail::AppendBodyFromFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        LogError("Unable to open file %s", path.c_str());
        return -1;
    }
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) body_.append(buffer, count);
    std::fclose(file);
    return 0;
}

int SMail::AddAttachment(const std::string& path) {
    // Only the path is kept. The file is read when the mail is sent or spooled, once per
    // recipient, so it has to exist until then.
    attachments_.push_back(path);
    return 0;
}

// Cuts the first address off list and returns it; an empty result means the list is used up. From
// "a;b,c" it returns "a" and leaves ";b,c", whose leading separator the next call skips. Runs of
// separators are skipped the same way, so an empty entry does not end the caller's loop early.
std::string SMail::NextRecipient(std::string& list) {
    size_t start = list.find_first_not_of(";,");
    if (start == std::string::npos) {
        list.clear();
        return std::string();
    }
    size_t end = list.find_first_of(";,", start);
    std::string address = list.substr(start, end == std::string::npos ? end : end - start);
    list.erase(0, end == std::string::npos ? list.size() : end);
    return address;
}

// Checks the texts that go into commands and header lines before a connection or a file is opened,
// and logs which of them was refused.
bool SMail::HeaderTextsAreSafe(const std::string& recipients) const {
    const char* refused = nullptr;
    if (!IsSafeHeaderText(from_)) {
        refused = "sender";
    } else if (!IsSafeHeaderText(recipients)) {
        refused = "recipient";
    } else if (!IsSafeHeaderText(subject_)) {
        refused = "subject";
    }
    if (refused == nullptr) return true;
    LogError("Mail refused: its %s holds a line break, \"<\" or \">\"", refused);
    return false;
}

// Collects one whole reply, which may arrive in several pieces, into a buffer that must hold
// kReplySize bytes. Returns its length, or the value of 0 or below that ended the wait.
long SMail::ReadReply(TcpSocket& socket, char* buffer, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the entire reply, so a server that sends a few bytes at a time cannot
    // extend the wait.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t count = 0;
    buffer[0] = '\0';
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return TcpSocket::kTimeout;
        long received =
            socket.Receive(buffer + count, kReplySize - 1 - count, static_cast<int>(left.count()));
        if (received <= 0) return received;
        count += static_cast<size_t>(received);
        buffer[count] = '\0';
        // A reply that fills the buffer is returned as it is, with the last byte kept for the
        // terminator. Going on would ask Receive for 0 bytes.
        if (count == kReplySize - 1 || ReplyIsComplete(buffer, count)) {
            return static_cast<long>(count);
        }
    }
}

int SMail::CheckResult(long count, const char* label) {
    if (count == -1 || count == 0 || count == -2) {
        LogError("Error during call to %s: %d - %d", label, static_cast<int>(count), errno);
        return -1;
    }
    return 0;
}

int SMail::CheckReply(const char* code, const char* reply) {
    // Looks at the first three characters only, so in a multi-line reply the first line's code
    // decides.
    if (std::strncmp(reply, code, 3) == 0) return 0;
    LogError("Check Reply failure\n%s", reply);
    return -1;
}

// One step of the dialogue: sends the command, reads the reply and compares its code, where a null
// code accepts any reply. kFailed means that the server answered with another code and the
// connection can go on; kConnectionLost means that sending or receiving failed. The three failure
// texts may be null, which leaves out the log line with the transcript.
SMail::Outcome SMail::Command(TcpSocket& socket, const std::string& command, const char* sendLabel,
                              const char* receiveLabel, const char* code, const char* sendFailure,
                              const char* receiveFailure, const char* codeFailure,
                              std::string& transcript) {
    // Added before sending, so that a failure log also shows the command that did not get through.
    transcript += command;
    if (!socket.SendAll(command, replyTimeoutMs_)) {
        CheckResult(-1, sendLabel);
        if (sendFailure != nullptr) LogError("%s%s", sendFailure, transcript.c_str());
        return Outcome::kConnectionLost;
    }
    char reply[kReplySize];
    if (CheckResult(ReadReply(socket, reply, replyTimeoutMs_), receiveLabel) != 0) {
        if (receiveFailure != nullptr) LogError("%s%s", receiveFailure, transcript.c_str());
        return Outcome::kConnectionLost;
    }
    transcript += reply;
    if (code != nullptr && CheckReply(code, reply) != 0) {
        if (codeFailure != nullptr) LogError("%s%s", codeFailure, transcript.c_str());
        return Outcome::kFailed;
    }
    return Outcome::kDone;
}

int SMail::Send(const std::string& host) {
    if (!HeaderTextsAreSafe(to_)) return -1;
    // A port set on the object wins; otherwise the "mail" service is looked up, with 25, the
    // standard SMTP port, handed over as the default.
    int port = port_ > 0 ? port_ : ServicePort("mail", kDefaultMailPort);
    TcpSocket socket;
    int error = socket.Connect(host, std::to_string(port), connectTimeoutMs_);
    if (error == EHOSTUNREACH) {
        LogError("Cannot find mail server %s", host.c_str());
        return -1;
    }
    if (error != 0) {
        LogError("Unable to connect to server socket: %s", host.c_str());
        return -1;
    }

    // The greeting's code is not examined; any reply will do.
    char reply[kReplySize];
    if (CheckResult(ReadReply(socket, reply, replyTimeoutMs_), "recv() Reply") != 0) {
        LogError("Unable to talk to SMTP server %s", host.c_str());
        return -1;
    }
    std::string transcript = reply;
    // Neither the HELO reply's code nor the QUIT reply's is examined.
    if (Command(socket, "HELO " + host + "\r\n", "send() HELO", "recv() HELO", nullptr, nullptr,
                nullptr, nullptr, transcript) != Outcome::kDone) {
        LogError("Unable to talk to SMTP server %s\n%s", host.c_str(), transcript.c_str());
        return -1;
    }

    // Kept because to_ is overwritten in the loop: SendMessage takes the single recipient from
    // that member.
    const std::string recipients = to_;
    std::string rest = recipients;
    std::string address = NextRecipient(rest);
    LogInfo("Sending to: %s", address.c_str());
    bool failed = false;
    bool reset = false;
    Outcome outcome = Outcome::kDone;
    while (!address.empty()) {
        to_ = address;
        outcome = SendMessage(socket, reset, transcript);
        // After a refused step the server still holds part of a transaction.
        reset = outcome != Outcome::kDone;
        // A refusal does not stop the loop. If the second of three recipients is refused, the
        // third is still tried, after an RSET, and Send returns -1 in the end.
        failed = failed || outcome != Outcome::kDone;
        if (outcome == Outcome::kConnectionLost) break;
        address = NextRecipient(rest);
    }
    to_ = recipients;

    if (outcome == Outcome::kConnectionLost) {
        // The server may still be reading message text or owe a reply: nothing more can be
        // said on this connection.
        socket.Close();
        LogError("Unable to talk to SMTP server %s\n%s", host.c_str(), transcript.c_str());
        // The rest holds the addresses not yet tried; the one that lost the connection has already
        // been cut off.
        for (address = NextRecipient(rest); !address.empty(); address = NextRecipient(rest)) {
            LogError("Mail not sent to %s", address.c_str());
        }
        return -1;
    }

    if (Command(socket, "QUIT\r\n", "send() QUIT", "recv() QUIT", nullptr, nullptr, nullptr,
                nullptr, transcript) != Outcome::kDone) {
        LogError("Unable to talk to SMTP server %s\n%s", host.c_str(), transcript.c_str());
        return -1;
    }
    socket.Close();
    return failed ? -1 : 0;
}

// Delivers the message to the one address in to_ as a complete transaction: RSET if asked for,
// MAIL FROM, RCPT TO, DATA, content and end-of-data. The first step that does not succeed ends it,
// and its outcome tells Send whether the connection can still be used.
SMail::Outcome SMail::SendMessage(TcpSocket& socket, bool reset, std::string& transcript) {
    // This message's dialogue is gathered apart, so the failure texts logged by Command show it
    // without the earlier recipients. The finish helper adds it to the session's transcript on
    // every way out.
    std::string steps;
    auto finish = [&](Outcome outcome) {
        transcript += steps;
        return outcome;
    };
    Outcome outcome;
    if (reset) {
        outcome = Command(socket, "RSET\r\n", "send() RSET", "recv() RSET", "250", nullptr, nullptr,
                          nullptr, steps);
        if (outcome != Outcome::kDone) return finish(outcome);
    }
    outcome = Command(socket, "MAIL FROM:<" + from_ + ">\r\n", "send() MAIL FROM",
                      "recv() MAIL FROM", "250", "Unable to send MAIL FROM:\n",
                      "Unable to rcv MAIL FROM:\n", "Checkreply failure\n", steps);
    if (outcome != Outcome::kDone) return finish(outcome);
    outcome =
        Command(socket, "RCPT TO:<" + to_ + ">\r\n", "send() RCPT TO", "recv() RCPT TO", "250",
                "Unable to send rcpt to:\n", "Unable to rcv rcpt to:\n", nullptr, steps);
    if (outcome != Outcome::kDone) return finish(outcome);
    LogWarning("Rcpt To: %s", to_.c_str());
    // 354 is the server's go-ahead for message text; the other steps expect 250.
    outcome = Command(socket, "DATA\r\n", "send() DATA", "recv() DATA", "354", nullptr, nullptr,
                      nullptr, steps);
    if (outcome != Outcome::kDone) return finish(outcome);

    // From here on a failure leaves the server reading message text.
    SmtpSink sink(socket, replyTimeoutMs_);
    time_t now = std::time(nullptr);
    bool mime = !attachments_.empty();
    // From here ok carries the result along: after the first failure the remaining writes are
    // skipped.
    bool ok = !mime || sink.Put("Mime-Version: 1.0\n", "send() to-line", nullptr);
    ok = ok && sink.PutText("To: " + to_ + "\r\n", to_, "send() to-line");
    // No line end is added, because CTimeText's own line feed ends the header.
    ok = ok && sink.PutText("Date: " + CTimeText(now), subject_, "send() to-line");
    if (ok) LogWarning("Subject: %s", subject_.c_str());
    ok = ok && sink.PutText("Subject: " + subject_ + "\r\n", subject_, "send() to-line");
    ok = ok && PutMimeParts(sink, std::to_string(static_cast<long long>(now)), false);
    // Even a local failure, such as an attachment that cannot be encoded, counts as a lost
    // connection. The server would take the next command for message text, and ending the data
    // properly would deliver half a mail.
    if (!ok) return finish(Outcome::kConnectionLost);

    return finish(Command(socket, sink.EndOfData(), "send() end-message", "recv() end-message",
                          "250", nullptr, nullptr, nullptr, steps));
}

// Writes the end of the header and everything after it: a plain body when there are no
// attachments, otherwise a multipart message with the body first and then one part per attachment.
// boundaryNumber, the time in seconds, goes into the boundary; spool selects the small differences
// of the spool file.
bool SMail::PutMimeParts(Sink& sink, const std::string& boundaryNumber, bool spool) {
    const bool mime = !attachments_.empty();
    // MIME puts two dashes before the declared boundary at each part, so this text has seven
    // dashes where the header below declares five. The closing delimiter gets two more at its end.
    const std::string delimiter = "-------part0_" + boundaryNumber + "_boundary";
    // Numbers the Content-ID of the parts in order: the body gets 0 and the attachments go on from
    // 1, or start at 0 when the body is empty.
    int part = 0;
    if (mime) {
        if (!sink.Put("Content-type: multipart/mixed; boundary=\"-----part0_" + boundaryNumber +
                          "_boundary\"\n",
                      "send init-boundary", "Unable to send init-boundary") ||
            !sink.Put("\nThis is a multi-part message in MIME format.\n", "Send mime info",
                      "Unable to send mime info")) {
            return false;
        }
    } else if (!sink.PutText("\n", std::string(), "send() to-line")) {
        return false;
    }

    if (!body_.empty()) {
        if (mime &&
            (!sink.Put("\n" + delimiter + "\n", "send() to-line", "Unable to write boundary") ||
             !sink.Put(
                 FormatText("Content-ID: <%d>\nContent-type: text/plain; charset=US-ASCII\n\n",
                            part++),
                 "send() content-id", "Unable to write contentid"))) {
            return false;
        }
        // The spool file gets one more line end behind the body, while over SMTP EndOfData
        // supplies it.
        if (!sink.PutText(spool ? body_ + "\n" : body_, body_, "send() message-line")) {
            return false;
        }
    }
    if (!mime) return true;

    for (const std::string& path : attachments_) {
        int result = Base64EncodeFile(path, kEncodedFile);
        if (result != 0) {
            LogError("Fault during base64 conversion %d", result);
            std::remove(kEncodedFile);
            // A spool file is still written, without this attachment, whereas an SMTP message is
            // given up.
            if (spool) continue;
            return false;
        }
        std::string name, extension;
        SplitFileName(path, name, extension);
        FILE* encoded = std::fopen(kEncodedFile, "r");
        if (encoded == nullptr) {
            LogError("Unable to open file %s\n%s\n%s\nErrno: %d", kEncodedFile, secondNote_.c_str(),
                     firstNote_.c_str(), errno);
            continue;
        }
        const std::string fullName = name + extension;
        const char* fileName = fullName.c_str();
        bool ok = sink.Put("\n\n" + delimiter + "\n", "send() boundary start",
                           "Unable to send start boundary");
        if (ok && EndsWithZip(path)) {
            ok = sink.Put(FormatText("Content-ID: <%d>\nContent-type: application/x-zip-compressed;"
                                     "\n\tname=\"%s\"\nContent-transfer-encoding: base64\n",
                                     part++, fileName),
                          "send() attachment header", "Unable to send attachment header") &&
                 sink.Put(FormatText("Content-Disposition: inline;\n\tfilename=\"%s\"\n", fileName),
                          "send() attachement header disp",
                          "Unable to send() attachment header disp");
        } else if (ok) {
            ok = sink.Put(FormatText("Content-ID: <%d>\nContent-type: application/applesingle;"
                                     "\n\tname=\"%s\"\nContent-transfer-encoding: base64\n",
                                     part++, fileName),
                          "Unable to send() attachment header non-zip",
                          "Unable to send() attachment header non-zip");
        }
        // The empty line that separates a part's header from its data.
        ok = ok && sink.Put("\n", "Unable to send() initial line",
                            "Unable to send() initial attachment line");

        // getline allocates this buffer and enlarges it as needed; it is freed once, after the
        // loop, on success and failure alike.
        char* line = nullptr;
        size_t capacity = 0;
        ssize_t length;
        bool leading = true;
        std::string batch;
        while (ok && (length = getline(&line, &capacity, encoded)) > 0) {
            // Empty lines and lines starting with "_=_" are dropped until the first data line. An
            // empty attachment is encoded as a single empty line, so nothing is sent for it.
            if (leading && (std::strcmp(line, "\n") == 0 || std::strncmp(line, "_=_", 3) == 0)) {
                continue;
            }
            leading = false;
            batch.append(line, static_cast<size_t>(length));
            // A full line has 76 characters and a line feed, so a batch is sent after 426 lines,
            // at 32802 bytes.
            if (batch.size() >= kAttachmentBatch) {
                ok = sink.Put(batch, "Unable to send attachment data",
                              "Unable to send attachment data");
                batch.clear();
            }
        }
        // Sends what is left below the batch size.
        if (ok && !batch.empty()) {
            ok =
                sink.Put(batch, "Unable to send attachment data", "Unable to send attachment data");
        }
        // Cleaning up comes before the test of ok, so a failed send leaves neither an open file
        // nor the encoded copy behind.
        std::free(line);
        std::fclose(encoded);
        std::remove(kEncodedFile);
        if (!ok) return false;
    }
    return sink.Put(delimiter + "--\n", "send() term-boundary",
                    "Unable to send termination boundary");
}

// The folder set on the object comes first, then the environment variable unless it is empty, then
// the built-in default.
std::string SMail::SpoolFolder() const {
    if (!spoolFolder_.empty()) return spoolFolder_;
    const char* fromEnvironment = std::getenv(kSpoolVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    return kDefaultSpoolFolder;
}

// Writes the mail for to_ to a temporary file in the working folder and copies it to "outbound"
// once it is complete, so a failure while composing leaves nothing there. The file starts with the
// sender and the recipient on lines of their own, each left out when empty, followed by the
// headers and the content.
int SMail::WriteSpoolFile() {
    if (!HeaderTextsAreSafe(to_)) return -1;
    time_t now = std::time(nullptr);
    const std::string folder = SpoolFolder();
    const std::string temporary = MakeRandomFileName(".", "out");
    if (temporary.empty()) {
        LogError("Unable to create file %s", temporary.c_str());
        return -1;
    }
    // The "x" makes fopen fail when the file already exists, so another mail's file is not
    // overwritten.
    FILE* file = std::fopen(temporary.c_str(), "wx");
    if (file == nullptr) {
        LogError("Unable to open file %s for writing", temporary.c_str());
        return -1;
    }

    SpoolSink sink(file, temporary, to_);
    bool ok = from_.empty() || sink.PutText(from_ + "\n", from_, nullptr);
    ok = ok && (to_.empty() || sink.PutText(to_ + "\n", to_, nullptr));
    ok = ok && (attachments_.empty() || sink.Put("Mime-Version: 1.0\n", nullptr, nullptr));
    ok = ok && sink.PutText("Date: " + CTimeText(now), subject_, nullptr);
    ok = ok && (subject_.empty() || sink.PutText("Subject: " + subject_ + "\n", subject_, nullptr));
    ok = ok && PutMimeParts(sink, std::to_string(static_cast<long long>(now)), true);
    // Written text may sit in the stream's buffer until now, so a full disk can first show here.
    // The file is closed in any case, but the message is logged only if no earlier write has
    // already reported a failure.
    if (std::fclose(file) != 0 && ok) {
        LogError("Unable to write to mail file %s\n%s", temporary.c_str(), to_.c_str());
        ok = false;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        return -1;
    }

    const std::string outbound = folder + "/outbound";
    const std::string target = MakeRandomFileName(outbound, "out");
    if (target.empty()) {
        LogError("Unable to create mailfile %s", outbound.c_str());
        std::remove(temporary.c_str());
        return -1;
    }
    if (CopyFileContents(temporary, target, 0) != 0) {
        LogError("Unable to copy file %s to %s", temporary.c_str(), target.c_str());
        return -1;
    }
    std::remove(temporary.c_str());
    spooled_ = true;
    return 0;
}

// Writes one spool file per recipient. A failure for one address does not keep the others from
// being written, but makes the result -1.
int SMail::SpoolToRecipients() {
    const std::string recipients = to_;
    std::string rest = recipients;
    int result = 0;
    for (std::string address = NextRecipient(rest); !address.empty();
         address = NextRecipient(rest)) {
        to_ = address;
        if (WriteSpoolFile() != 0) result = -1;
    }
    to_ = recipients;
    return result;
}

// Writes source to target as base64 lines of at most 76 characters, replacing what target held.
// Returns 0, or -1 after logging when a file cannot be opened, read or written.
int Base64EncodeFile(const std::string& source, const std::string& target) {
    FILE* in = std::fopen(source.c_str(), "rb");
    if (in == nullptr) {
        LogError("Unable to open file %s\nErrno: %d", source.c_str(), errno);
        return -1;
    }
    FILE* out = std::fopen(target.c_str(), "w");
    if (out == nullptr) {
        LogError("Unable to open file %s\nErrno: %d", target.c_str(), errno);
        std::fclose(in);
        return -1;
    }
    // Holds 64 full lines (3648 bytes). Being a multiple of 57, which is itself a multiple of 3,
    // it lets a short or padded line occur only at the end of the file. A file of 3700 bytes gives
    // 64 full lines and one of 72 characters for the last 52 bytes.
    unsigned char block[kBytesPerLine * 64];
    bool written = false;
    bool ok = true;
    size_t count;
    while (ok && (count = std::fread(block, 1, sizeof block, in)) > 0) {
        std::string lines;
        for (size_t offset = 0; offset < count; offset += kBytesPerLine) {
            size_t length = count - offset < kBytesPerLine ? count - offset : kBytesPerLine;
            lines += Base64Encode(block + offset, length);
            lines += '\n';
        }
        ok = std::fwrite(lines.data(), 1, lines.size(), out) == lines.size();
        written = true;
    }
    // An empty source still yields one line end, which PutMimeParts skips as a leading empty line.
    if (ok && !written) ok = std::fputc('\n', out) != EOF;
    // Asked before the stream is closed; fread returns 0 for an error as well as at the end of the
    // file.
    bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    // fclose stands first so that it runs even when ok is already false; it also reports errors
    // from writing out the last buffer.
    ok = std::fclose(out) == 0 && ok;
    if (readFailed || !ok) {
        LogError("Unable to encode %s into %s\nErrno: %d", source.c_str(), target.c_str(), errno);
        return -1;
    }
    return 0;
}
