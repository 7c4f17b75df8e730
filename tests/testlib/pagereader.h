#pragma once

// A client that loads a page of a web server on this machine as fast as it can, as a load tool
// does: it sends its request, then reads the reply with large receives until the body is whole
// (by its Content-Length). A kept connection carries the next request; a reply that says
// "Connection: close" (or a client that asks for it) makes the next load connect anew.
//
// One object per thread; every wait is bounded (30 s without a byte ends a load).

#include <cstddef>
#include <string>

namespace testenv {

struct PageLoad {
    int status = 0;        // of the status line; 0 when no head arrived
    size_t bodyBytes = 0;  // body bytes read
    bool whole = false;    // the body arrived up to its Content-Length
    bool reset = false;    // the server reset the connection
};

class FastPageReader {
  public:
    // Loads "GET <path> HTTP/1.1" from 127.0.0.1:port; with keepAlive false each request asks
    // for "Connection: close". receiveBuffer, when not 0, is the receive buffer of each
    // connection (SO_RCVBUF): the window that a fast reader's system grows for it on its own.
    FastPageReader(int port, std::string path, bool keepAlive, int receiveBuffer = 0);
    ~FastPageReader();
    FastPageReader(const FastPageReader&) = delete;
    FastPageReader& operator=(const FastPageReader&) = delete;

    // One load; the body is appended to *body when given.
    PageLoad Load(std::string* body = nullptr);

  private:
    bool Connect();
    void Disconnect();

    int port_;
    std::string request_;
    bool keepAlive_;
    int receiveBuffer_;
    int fd_ = -1;
};

}  // namespace testenv
