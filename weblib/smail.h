#pragma once

// One mail message (sender, recipients, subject, body, file attachments) and its delivery:
// over SMTP to a mail server (Send) or as files in the "outbound" folder of a mail spool
// (WriteSpoolFile, SpoolToRecipients).
//
// The recipient text holds one or more addresses separated by ";" or ","; each address gets
// its own mail transaction (or spool file). Blanks around an address are kept.
//
// Outside text cannot change the SMTP dialogue: inside DATA every line end goes out as CRLF
// and every line that begins with "." is dot-stuffed; a sender, recipient or subject that
// holds CR, LF, "<" or ">" is refused before anything is sent or written (-1 and an ERROR in
// the log). A failed transaction is followed by "RSET" before the next recipient; when the
// connection can no longer be trusted (a send or a reply failed, a reply timed out, the
// server closed) the dialogue ends there and the remaining recipients are not sent.
//
// Threads: an SMail belongs to the thread that uses it. Send blocks its caller for the whole
// dialogue; each reply may take the reply time-out (300 s unless changed). Attachments are
// encoded through the fixed file "base64.001" in the working folder, so two messages with
// attachments must not be sent or spooled at the same time.
//
// Failures are returned as -1 and logged at ERROR; nothing throws.

#include <string>
#include <vector>

class TcpSocket;

class SMail {
  public:
    // Seeds the C library's pseudo-random generator with the current time.
    SMail();
    virtual ~SMail();

    void SetFrom(const std::string& from) { from_ = from; }
    void SetTo(const std::string& to) { to_ = to; }
    std::string GetTo() const { return to_; }
    void SetSubject(const std::string& subject) { subject_ = subject; }
    void SetBody(const std::string& body) { body_ = body; }
    void AppendBody(const char* text);
    void AppendBody(const char* text, size_t length);
    void AppendBody(const std::string& text) { body_ += text; }
    // Appends the whole text file. 0, or -1 with ERROR "Unable to open file %s".
    int AppendBodyFromFile(const std::string& path);
    // Adds the path of a file to send as a base64 part. Returns 0.
    int AddAttachment(const std::string& path);
    // Free texts shown only in the message about an encoded attachment that cannot be read.
    void SetFirstNote(const std::string& note) { firstNote_ = note; }
    void SetSecondNote(const std::string& note) { secondNote_ = note; }

    // Delivers the message to every recipient over one connection to host. 0 when every
    // transaction succeeded, -1 otherwise (transactions after a failed one are still tried
    // while the connection is sound).
    int Send(const std::string& host);

    // The server's port: 0 (the default) takes the services database's "mail" entry, or 25.
    void SetPort(int port) { port_ = port; }
    // The wait for each reply and for each send (default 300000 ms).
    void SetReplyTimeoutMs(int ms) { replyTimeoutMs_ = ms; }
    // The limit for connecting to the server (default 30000 ms).
    void SetConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }

    // The spool: its folder is the one set here, else $MAILSPOOL, else "d:/work/mail"; files
    // go to its "outbound" sub-folder, which must exist.
    void SetSpoolFolder(const std::string& folder) { spoolFolder_ = folder; }
    // Writes the message for the current recipient text (one address) as one spool file.
    int WriteSpoolFile();
    // Writes one spool file per recipient; -1 when any failed.
    int SpoolToRecipients();
    // True until a spool file has been written.
    bool IsUnsent() const { return !spooled_; }

  private:
    class Sink;
    class SmtpSink;
    class SpoolSink;
    enum class Outcome { kDone, kFailed, kConnectionLost };

    // Reads one complete reply (every line of a multi-line reply, at most 4095 bytes) into
    // buffer (4096 bytes, zero-terminated). Returns the count, 0 when the server
    // closed, -1 on error, -2 when timeoutMs passed first.
    static long ReadReply(TcpSocket& socket, char* buffer, int timeoutMs);
    static int CheckResult(long count, const char* label);
    static int CheckReply(const char* code, const char* reply);
    static std::string NextRecipient(std::string& list);

    bool HeaderTextsAreSafe(const std::string& recipients) const;
    // One mail transaction for the current to; starts with "RSET" when reset is set.
    Outcome SendMessage(TcpSocket& socket, bool reset, std::string& transcript);
    // Sends command and reads its reply, adding both to transcript. A send or receive
    // failure loses the connection; a reply not starting with code (when given) fails the
    // step. The failure texts (when given) are logged followed by the transcript.
    Outcome Command(TcpSocket& socket, const std::string& command, const char* sendLabel,
                    const char* receiveLabel, const char* code, const char* sendFailure,
                    const char* receiveFailure, const char* codeFailure, std::string& transcript);
    // Everything after the subject line: the multipart header or the blank line, the text
    // part, the attachments and the closing delimiter. False when the sink failed or, except
    // in a spool file (which skips it), an attachment could not be encoded. A spool file ends
    // the body with a line feed of its own.
    bool PutMimeParts(Sink& sink, const std::string& boundaryNumber, bool spool);
    std::string SpoolFolder() const;

    std::string from_;
    std::string to_;
    std::string subject_;
    std::string body_;
    std::vector<std::string> attachments_;
    bool spooled_ = false;
    std::string spoolFolder_;
    std::string firstNote_;
    std::string secondNote_;
    int port_ = 0;
    int replyTimeoutMs_ = 300000;
    int connectTimeoutMs_ = 30000;
};

// Writes the base64 text of source into target: lines of 76 characters, the last one shorter
// and also ended by a line feed (an empty source gives one line feed). 0, or -1 with ERROR
// "Unable to open file %s\nErrno: %d".
int Base64EncodeFile(const std::string& source, const std::string& target);
