/*
 * Answers a single connection on a background thread started by the constructor. The thread
 * collects the request head, publishes it under the mutex, then sends the fixed reply and ends its
 * sending side; the destructor joins it.
 */
#include "controller/rawreplypeer.h"

#include <gtest/gtest.h>

namespace controllertest {

RawReplyPeer::RawReplyPeer(std::string reply) : reply_(std::move(reply)) {
    // Port 0 lets the system choose a free port, which Host() then reports.
    EXPECT_EQ(listener_.Listen("127.0.0.1", 0), 0);
    thread_ = std::thread([this] {
        TcpSocket client = listener_.Accept(10000);
        if (!client.IsOpen()) return;
        std::string request;
        char buffer[1024];
        while (request.find("\n\n") == std::string::npos &&
               request.find("\r\n\r\n") == std::string::npos) {
            long count = client.Receive(buffer, sizeof buffer, 5000);
            // A client that closes or stalls before the blank line gets no reply, and Request()
            // stays empty.
            if (count <= 0) return;
            request.append(buffer, static_cast<size_t>(count));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            request_ = request;
        }
        client.SendAll(reply_, 5000);
        client.ShutdownSend();
    });
}

RawReplyPeer::~RawReplyPeer() { thread_.join(); }

std::string RawReplyPeer::Host() const { return "127.0.0.1:" + std::to_string(listener_.Port()); }

std::string RawReplyPeer::Request() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
}

}  // namespace controllertest
