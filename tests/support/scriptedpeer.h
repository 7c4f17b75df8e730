#pragma once

// A scripted HTTP peer for tests: listens on 127.0.0.1 at a free port, and for each
// connection reads one request (up to its empty line) and answers with what the handler
// returns for it, then closes. An answer that ends with kSilent is sent without that mark and
// the connection is then held open, silent, until the peer is destroyed.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcpsocket.h"
#include "testlib/scopedshortwaits.h"

class ScriptedPeer {
  public:
    using Handler = std::function<std::string(const std::string& request)>;
    static const char kSilent[];

    explicit ScriptedPeer(Handler handler);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>/" followed by path.
    std::string Url(const std::string& path) const;
    // Every request read so far, in arrival order.
    std::vector<std::string> Requests() const;

  private:
    void Run();

    Handler handler_;
    TcpListener listener_;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// An HTTP reply: status line "HTTP/1.0 <status>", the header lines, an empty line, the body.
std::string HttpReply(const std::string& status, const std::string& headers,
                      const std::string& body);
