#pragma once

// Static files of the web document root: the generated web site, the templates' images and
// style sheets, and whatever else the tournament places there.
//
// The document root is set at start-up (SetDocumentRoot may be called from any thread; the
// root is kept under a lock). SendHttpFile runs on the server thread only.

#include <string>

class HttpServletResponse;

// The folder of the static files, without a final "/".
void SetDocumentRoot(const std::string& folder);
// The folder set, or "" while none is.
std::string GetDocumentRoot();

// Serves the file for a request path on the connection in slot and returns true; the
// connection is closed (and the slot freed) once the client has taken the file, which the
// server's loop sends as the connection drains. Returns false, having sent nothing, when no
// file exists for the path: a path that does not begin with "/", that holds a ".." segment
// (between "/" or "\" separators), or whose file status cannot be read. The path is used as
// it came, not percent-decoded; "/" stands for "/index.html". An empty document root becomes
// the working folder.
//
// The reply carries, besides the fixed lines of the response's header block, Accept-Ranges,
// Content-Length, Content-Type (by the path's extension), Date and Last-Modified. A folder, or
// a file that is not a plain file or cannot be opened, is answered with status 400, the
// header block alone and "Content-Length: 0". A failed send ends the reply.
bool SendHttpFile(const std::string& path, HttpServletResponse response, int slot);
