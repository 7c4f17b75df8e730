#pragma once

// A blocking HTTP/1.0 GET client that hands the reply's body to its caller in pieces.
//
// It serves the fetches that wait for their answer on the spot (name list, chat, online
// results import, software update). Every wait is bounded (JobTiming: the connect and each
// wait for data), and so is everything the peer sends: an announced Content-Length below 0
// or above the limit fails the open, a body that grows past the limit fails the read, and
// nothing is ever written past the caller's or the object's buffer.
//
// Use: construct, Open; on 0 call GetContentLength and Read until it returns 0 or -1 (or the
// expected length has arrived); Close; destroy. The destructor closes a connection left open.
// Each fetch owns its object; it may be used on any one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/tcpsocket.h"

class HttpFile {
  public:
    // The limit of a body unless the caller asks for more.
    static constexpr int64_t kDefaultMaxContentLength = 16 * 1024 * 1024;
    // The receive buffer of the first chunk (header and the start of the body).
    static constexpr int kBufferSize = 65536;

    HttpFile();
    ~HttpFile();
    HttpFile(const HttpFile&) = delete;
    HttpFile& operator=(const HttpFile&) = delete;

    // Raises or lowers the body limit for the next Open; for downloads known to be large.
    void SetMaxContentLength(int64_t bytes) { maxContentLength_ = bytes; }

    // Connects to the URL's host and port (80 unless the URL names one), sends the GET and
    // reads the first chunk. Returns 0 when the reply's status is 200 "OK" and its announced
    // length is within the limit, -1 otherwise; each failure is logged.
    int Open(const std::string& url);
    // The reply's "Content-Length: " value, 0 when absent.
    int64_t GetContentLength() const { return contentLength_; }
    // Whether the reply announced its length at all.
    bool HasContentLength() const { return hasContentLength_; }
    // Copies the next body bytes into destination: first what arrived with the header, then
    // further pieces from the connection (at most size - 1 bytes, followed by a NUL inside
    // destination). Returns the count, 0 when the peer has closed, -1 on a time-out, an
    // error, a body past the limit, no open connection or a size below 2 for a socket read.
    int Read(void* destination, int size);
    // Closes the connection when one is open; otherwise does nothing.
    void Close();

    const std::string& GetHost() const { return host_; }
    int GetPort() const { return port_; }
    const std::string& GetPath() const { return path_; }

  private:
    // Waits for data and receives at most size - 1 bytes, writing a NUL after them.
    int Receive(char* destination, int size);

    std::string host_;
    int port_ = 80;
    std::string path_;
    TcpSocket socket_;
    int64_t contentLength_ = 0;
    bool hasContentLength_ = false;
    int64_t received_ = 0;
    std::unique_ptr<char[]> buffer_;
    bool bodyPending_ = false;
    size_t bodyStart_ = 0;
    size_t bodyLength_ = 0;
    int64_t maxContentLength_ = kDefaultMaxContentLength;
    int64_t bodyHandedOut_ = 0;
};
