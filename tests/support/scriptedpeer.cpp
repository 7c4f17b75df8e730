/*
 * One background thread serves connections one at a time: it gathers bytes up to the empty line,
 * records them, asks the handler for an answer and sends it. The test's thread reads the recorded
 * requests under the mutex and ends the loop through the atomic stop flag.
 */
#include "scriptedpeer.h"

#include <chrono>

const char ScriptedPeer::kSilent[] = "\x01silent";

ScriptedPeer::ScriptedPeer(Handler handler) : handler_(std::move(handler)) {
    if (listener_.Listen("127.0.0.1", 0) == 0) port_ = listener_.Port();
    thread_ = std::thread([this] { Run(); });
}

ScriptedPeer::~ScriptedPeer() {
    // Must be set before the join, since Run leaves its loops by seeing this flag.
    stop_ = true;
    thread_.join();
}

std::string ScriptedPeer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::vector<std::string> ScriptedPeer::Requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
}

void ScriptedPeer::Run() {
    while (!stop_) {
        TcpSocket connection = listener_.Accept(20);
        if (!connection.IsOpen()) continue;
        std::string request;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (request.find("\n\n") == std::string::npos &&
               request.find("\r\n\r\n") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline && !stop_) {
            char chunk[4096];
            long count = connection.Receive(chunk, sizeof chunk, 50);
            if (count == TcpSocket::kTimeout) continue;
            if (count <= 0) break;
            request.append(chunk, static_cast<size_t>(count));
        }
        {
            std::lock_guard<std::mutex> hold(mutex_);
            // Recorded before the handler runs, so a client that has its answer will find its
            // request in Requests(). Input cut short by a close or the 5-second deadline is
            // recorded too.
            requests_.push_back(request);
        }
        std::string reply = handler_(request);
        const std::string silent = kSilent;
        bool hold = reply.size() >= silent.size() &&
                    reply.compare(reply.size() - silent.size(), silent.size(), silent) == 0;
        // An answer that is nothing but the mark becomes empty here, so no byte is sent and the
        // connection is just held.
        if (hold) reply.resize(reply.size() - silent.size());
        if (!reply.empty()) connection.SendAll(reply, 5000);
        while (hold && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string HttpReply(const std::string& status, const std::string& headers,
                      const std::string& body) {
    return "HTTP/1.0 " + status + "\r\n" + headers + "\r\n" + body;
}
