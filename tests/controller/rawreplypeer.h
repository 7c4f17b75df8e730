#pragma once

// A bare HTTP peer for tests: listens on 127.0.0.1 at a free port and answers the first
// connection with fixed bytes after its request head, then closes it. It can send what the
// program's own web server never does (no Content-Length, a wrong one, another status).

#include <mutex>
#include <string>
#include <thread>

#include "platform/tcpsocket.h"

namespace controllertest {

class RawReplyPeer {
  public:
    explicit RawReplyPeer(std::string reply);
    // Waits for the connection to be served (at most 10 seconds when none comes).
    ~RawReplyPeer();
    RawReplyPeer(const RawReplyPeer&) = delete;
    RawReplyPeer& operator=(const RawReplyPeer&) = delete;

    // "127.0.0.1:<port>".
    std::string Host() const;
    // The request head received ("" before one arrived).
    std::string Request() const;

  private:
    TcpListener listener_;
    std::string reply_;
    mutable std::mutex mutex_;
    std::string request_;
    std::thread thread_;
};

}  // namespace controllertest
