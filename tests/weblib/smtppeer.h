#pragma once

// A scripted SMTP server for tests: listens on 127.0.0.1 at a free port and serves one
// connection at a time. It sends the greeting pieces (50 ms apart), then answers each
// command line with what the handler returns for it (without its CRLF). After a "354" reply
// it collects the message text up to the end-of-data line and asks the handler for the
// reply to the line "." instead. A reply of kClose closes the connection without answering;
// an empty reply answers nothing. "QUIT" closes the connection after its reply.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcpsocket.h"

class SmtpPeer {
  public:
    using Handler = std::function<std::string(const std::string& line)>;
    static const char kClose[];

    explicit SmtpPeer(Handler handler = DefaultReply,
                      std::vector<std::string> greeting = {"220 peer ready\r\n"});
    ~SmtpPeer();
    SmtpPeer(const SmtpPeer&) = delete;
    SmtpPeer& operator=(const SmtpPeer&) = delete;

    int Port() const { return port_; }
    // "250", "354", "221" answers that accept everything.
    static std::string DefaultReply(const std::string& line);

    // Every byte received so far.
    std::string Received() const;
    // The command lines received so far, without their CRLF (message text not included).
    std::vector<std::string> Commands() const;
    // The text of each message, from after the "354" reply up to and including the CRLF
    // before the end-of-data line, as it came over the wire (still dot-stuffed).
    std::vector<std::string> Messages() const;
    // Waits until the current connection has ended (at most timeoutMs).
    bool WaitUntilIdle(int timeoutMs) const;

  private:
    void Run();
    void Serve(TcpSocket& connection);

    Handler handler_;
    std::vector<std::string> greeting_;
    TcpListener listener_;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> busy_{false};
    mutable std::mutex mutex_;
    std::string received_;
    std::vector<std::string> commands_;
    std::vector<std::string> messages_;
    std::thread thread_;
};
