/*
 * Fetches one URL over a TCP socket and hands out the reply's body piece by piece. Open sends the
 * request, receives one chunk into buffer_ and splits it into header and first body bytes. Read
 * drains those bytes first and then receives straight into the caller's memory; bodyPending_ tells
 * which source is next. bodyHandedOut_ counts across both sources, so the limit covers the whole
 * body.
 */
#include "support/httpfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/httpget.h"
#include "support/jobtiming.h"
#include "weblib/logger.h"

namespace {

const char kContentLengthMark[] = "Content-Length: ";

// The decimal number behind "Content-Length: " in the header; 0 when absent. A value that
// does not fit in 64 bits is reported as -1, so that it is refused like any negative one.
int64_t ParseContentLength(const std::string& header) {
    // The search is case-sensitive. Open tests for the same mark to tell an absent length from an
    // announced 0.
    size_t mark = header.find(kContentLengthMark);
    if (mark == std::string::npos) return 0;
    const char* digits = header.c_str() + mark + sizeof kContentLengthMark - 1;
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would make a valid
    // length look too large.
    errno = 0;
    long long value = std::strtoll(digits, nullptr, 10);
    if (errno == ERANGE) return -1;
    return static_cast<int64_t>(value);
}

}  // namespace

HttpFile::HttpFile() : buffer_(new char[kBufferSize]) {}

HttpFile::~HttpFile() { Close(); }

void HttpFile::Close() { socket_.Close(); }

int HttpFile::Open(const std::string& url) {
    Close();
    // Reset before anything can fail, so that a failed Open leaves no body bytes of the previous
    // reply to Read.
    bodyPending_ = false;
    bodyHandedOut_ = 0;
    HttpUrlParts parts;
    if (!SplitHttpUrl(url, &parts)) {
        LogError("Illegal HttpFile url %s", url.c_str());
        return -1;
    }
    host_ = parts.host;
    port_ = parts.port;
    path_ = parts.path;

    if (!SendHttpGet(&socket_, host_, port_, path_, GetJobTiming().connectWaitMs)) return -1;

    contentLength_ = 0;
    hasContentLength_ = false;
    received_ = 0;
    int length = Receive(buffer_.get(), kBufferSize);
    if (length <= 0) {
        socket_.Close();
        return -1;
    }

    std::string chunk(buffer_.get(), static_cast<size_t>(length));
    size_t bodyStart = 0;
    size_t headerEnd = FindHttpHeaderEnd(chunk, &bodyStart);
    if (headerEnd == std::string::npos) {
        // A header longer than the first chunk: whatever follows is taken as body.
        headerEnd = chunk.size();
        bodyStart = chunk.size();
    }
    std::string header = chunk.substr(0, headerEnd);
    contentLength_ = ParseContentLength(header);
    hasContentLength_ = header.find(kContentLengthMark) != std::string::npos;
    // The chunk was copied from the start of buffer_, so its offsets hold there too. With 1000
    // bytes received and the body starting at 200, bodyLength_ is 800.
    bodyStart_ = bodyStart;
    bodyLength_ = chunk.size() - bodyStart;
    bodyPending_ = bodyLength_ > 0;

    LogInfo("HttpFile Page Read %s:%d/%s\n%s", host_.c_str(), port_, path_.c_str(), header.c_str());
    if (!IsHttpStatusOk(header)) {
        LogError("HttpFile http://%s:%d/%s didn't complete successfully\n%s", host_.c_str(), port_,
                 path_.c_str(), header.c_str());
        // With nothing pending and the socket closed, a later Read returns -1 instead of handing
        // out the error page.
        bodyPending_ = false;
        socket_.Close();
        return -1;
    }
    // A reply without a length has 0 here and passes; for it, the running count in Read enforces
    // the limit.
    if (contentLength_ < 0 || contentLength_ > maxContentLength_) {
        LogError("HttpFile http://%s:%d/%s refused: Content-Length %lld outside 0 to %lld",
                 host_.c_str(), port_, path_.c_str(), static_cast<long long>(contentLength_),
                 static_cast<long long>(maxContentLength_));
        bodyPending_ = false;
        socket_.Close();
        return -1;
    }
    LogInfo("HttpFile http://%s:%d/%s completed\n%s", host_.c_str(), port_, path_.c_str(),
            header.c_str());
    return 0;
}

int HttpFile::Read(void* destination, int size) {
    if (size <= 0) return -1;
    char* out = static_cast<char*>(destination);
    int count;
    if (bodyPending_) {
        size_t wanted = static_cast<size_t>(size);
        // A call never mixes the two sources: with 25 bytes pending and size 10, three calls
        // return 10, 10 and 5, and the next one goes to the socket. No NUL is written on this
        // path.
        size_t taken = wanted < bodyLength_ ? wanted : bodyLength_;
        std::memcpy(out, buffer_.get() + bodyStart_, taken);
        bodyStart_ += taken;
        bodyLength_ -= taken;
        bodyPending_ = bodyLength_ > 0;
        count = static_cast<int>(taken);
    } else {
        count = Receive(out, size);
        if (count <= 0) return count;
    }
    bodyHandedOut_ += count;
    // A body of exactly the limit passes. Beyond it the bytes are already in destination, but the
    // caller gets -1, and so does every further Read until the next Open.
    if (bodyHandedOut_ > maxContentLength_) {
        LogError("HttpFile http://%s:%d/%s refused: body longer than %lld bytes", host_.c_str(),
                 port_, path_.c_str(), static_cast<long long>(maxContentLength_));
        Close();
        bodyPending_ = false;
        return -1;
    }
    return count;
}

int HttpFile::Receive(char* destination, int size) {
    // One byte is kept for the NUL, so size 2 is the smallest that can receive anything.
    if (size < 2 || !socket_.IsOpen()) return -1;
    JobTiming timing = GetJobTiming();
    long count = socket_.Receive(destination, static_cast<size_t>(size - 1), timing.receiveWaitMs);
    if (count == TcpSocket::kTimeout) {
        LogError("HttpFile Recv timeout occurred (>120 seconds)");
        return -1;
    }
    if (count == TcpSocket::kError) {
        LogWarning("HttpFile Error %d\n", errno);
        return -1;
    }
    if (count == TcpSocket::kClosed) return 0;
    destination[count] = '\0';
    received_ += count;
    return static_cast<int>(count);
}
