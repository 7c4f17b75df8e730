/*
 * Plays the server side of SMTP on a thread of its own, so a test can drive a client against it
 * and then look at the traffic. The thread accepts a connection, sends the greeting and turns
 * buffered bytes into command lines or message texts, with the handler choosing the replies. The
 * recorded traffic is shared with the test's thread under mutex_, while stop_ and busy_ are
 * atomics.
 */
#include "smtppeer.h"

#include <chrono>

const char SmtpPeer::kClose[] = "\x01close";

SmtpPeer::SmtpPeer(Handler handler, std::vector<std::string> greeting)
    : handler_(std::move(handler)), greeting_(std::move(greeting)) {
    if (listener_.Listen("127.0.0.1", 0) == 0) port_ = listener_.Port();
    // Started last, because Run() uses the listener and the other members at once. A failed Listen
    // leaves port_ at -1, and the thread starts all the same.
    thread_ = std::thread([this] { Run(); });
}

SmtpPeer::~SmtpPeer() {
    stop_ = true;
    // The loops see stop_ only between their timed calls, so this can wait out a poll, a send or a
    // running handler. Destroying a thread that is still joinable would end the process.
    thread_.join();
}

std::string SmtpPeer::DefaultReply(const std::string& line) {
    if (line.rfind("DATA", 0) == 0) return "354 end with <CRLF>.<CRLF>\r\n";
    if (line.rfind("QUIT", 0) == 0) return "221 bye\r\n";
    if (line == ".") return "250 queued\r\n";
    return "250 ok\r\n";
}

std::string SmtpPeer::Received() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
}

std::vector<std::string> SmtpPeer::Commands() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return commands_;
}

std::vector<std::string> SmtpPeer::Messages() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return messages_;
}

bool SmtpPeer::WaitUntilIdle(int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // busy_ is set after a connection is accepted, so a call made before that returns true at
    // once.
    while (busy_ && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !busy_;
}

void SmtpPeer::Run() {
    while (!stop_) {
        TcpSocket connection = listener_.Accept(20);
        if (!connection.IsOpen()) continue;
        busy_ = true;
        Serve(connection);
        connection.Close();
        busy_ = false;
    }
}

void SmtpPeer::Serve(TcpSocket& connection) {
    for (size_t i = 0; i < greeting_.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!connection.SendAll(greeting_[i], 2000)) return;
    }
    std::string pending;
    bool inData = false;
    while (!stop_) {
        std::string reply;
        if (inData) {
            // "\r\n" in front lets an empty message end at once as well.
            size_t end = ("\r\n" + pending).find("\r\n.\r\n");
            if (end != std::string::npos) {
                {
                    std::lock_guard<std::mutex> hold(mutex_);
                    // For "Hi\r\n.\r\n" the search finds 4 in the prefixed text. The two bytes in
                    // front make that the length of "Hi\r\n" in pending, and end + 3 also removes
                    // the dot and its CRLF.
                    messages_.push_back(pending.substr(0, end));
                }
                pending.erase(0, end + 3);
                inData = false;
                reply = handler_(".");
            }
        } else {
            size_t end = pending.find("\r\n");
            if (end != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                {
                    std::lock_guard<std::mutex> hold(mutex_);
                    commands_.push_back(line);
                }
                // Called with mutex_ released, so a handler may itself call Commands() or
                // Messages().
                reply = handler_(line);
                if (reply.rfind("354", 0) == 0) inData = true;
                if (line.rfind("QUIT", 0) == 0) {
                    connection.SendAll(reply, 2000);
                    return;
                }
            }
        }
        if (reply == kClose) return;
        if (!reply.empty()) {
            if (!connection.SendAll(reply, 2000)) return;
            continue;
        }
        // After an empty reply, a further command that came in the same chunk is handled before
        // the peer waits for more bytes.
        bool complete = inData ? false : pending.find("\r\n") != std::string::npos;
        if (complete) continue;
        char chunk[4096];
        long count = connection.Receive(chunk, sizeof chunk, 50);
        if (count == TcpSocket::kTimeout) continue;
        if (count <= 0) return;
        std::lock_guard<std::mutex> hold(mutex_);
        received_.append(chunk, static_cast<size_t>(count));
        pending.append(chunk, static_cast<size_t>(count));
    }
}
