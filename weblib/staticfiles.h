#pragma once

// Static files of the web document root: the generated web site, the templates' images and
// style sheets, and whatever else the tournament places there.
//
// The document root is set at start-up (SetDocumentRoot may be called from any thread; the
// root is kept under a lock). SendHttpFile runs on the server's event loop.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The folder of the static files, without a final "/".
void SetDocumentRoot(const std::string& folder);
// The folder set, or "" while none is.
std::string GetDocumentRoot();

// What the server sends for a file: bytes first (the header block), then shared (the whole
// reply of a small file, header block and content, as kept between requests and shared by
// every request that is answered with it; bytes is then empty), then, when fd is open,
// fileLength bytes of that file, which the reply then owns (the server closes it).
struct HttpFileReply {
    std::string bytes;
    std::shared_ptr<const std::string> shared;
    int fd = -1;
    uint64_t fileLength = 0;
};

// Files up to this size go out with their header block in one write.
constexpr uint64_t kHttpFileInlineBytes = 64 * 1024;

// Builds the reply for the file of a request path into *reply and returns true; the server
// sends it as the connection drains. The path is percent-decoded first ("%XX" gives its byte;
// a browser encodes blanks, "#", "%" and letters beyond ASCII in a link), then checked as
// a plain path. Returns false, with nothing in *reply, when no file exists for the path: a
// "%" without two hex digits, a decoded NUL or "/" (an encoded "/" belongs to a name), a path
// that does not begin with "/", that holds a ".." segment (between "/" or "\" separators,
// after decoding), or whose file status cannot be read. "/" stands for "/index.html". An
// empty document root becomes the working folder.
//
// The reply is the header block of an HttpServletResponse with Accept-Ranges, Content-Length,
// Content-Type (by the path's extension), Date and Last-Modified set, saying
// "Connection: keep-alive" when keepAlive is set and "Connection: close" otherwise. A folder,
// or a file that is not a plain file or cannot be opened, is answered with status 400, the
// header block alone and "Content-Length: 0".
//
// Small files are kept between requests (StaticFileCache), by the file (not by the spelling
// of its path) and its content type: while a file keeps its state, a request for it reads only
// its status, and the requests of one second share one reply buffer.
bool SendHttpFile(const std::string& path, bool keepAlive, HttpFileReply* reply);

// What the cache of small files holds now: its entries and their bytes (content and replies).
// Any thread.
struct StaticFileCacheFigures {
    size_t entries = 0;
    size_t bytes = 0;
};
StaticFileCacheFigures GetStaticFileCacheFigures();
