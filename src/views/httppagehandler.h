#pragma once

// The toolkit's file-system handler for "http:" addresses of the built-in web page frame: the
// pages and images of a page are fetched with HttpFile, so every wait is bounded by JobTiming
// and every body by HttpFile's limit, and the window is never held up longer than that.
//
// A fetch that fails (no connection, a status other than 200 "OK", a time-out, a body past
// the limit) logs why and still answers a short page saying so, so that no other handler of
// the toolkit tries the address again with waits of its own. Nothing is ever launched.
//
// Main thread only (the toolkit opens files of a page while it loads it).

#include <wx/filesys.h>

#include <string>

class HttpPageHandler : public wxFileSystemHandler {
  public:
    bool CanOpen(const wxString& location) override;
    wxFSFile* OpenFile(wxFileSystem& fs, const wxString& location) override;

    // Makes one HttpPageHandler the first handler asked for every location, ahead of the
    // toolkit's own Internet handler; a later call puts it first again when a handler was
    // added since (the toolkit puts each new handler in front). The toolkit owns it from then
    // on. Every page and the tournament window, which adds the Internet handler, call it.
    static void Install();

    // The type the frame shows a fetched body as: a PNG, GIF or JPEG picture by its first
    // bytes, plain text for a ".txt" file (query and anchor left out), else "text/html", which
    // is what a server's start page and its generated pages are.
    static wxString MimeTypeOf(const wxString& location, const std::string& body);
    // The address the page goes by: a bare "http://host" gets the "/" of the server's start
    // page, so that the page's relative links resolve against the server's root.
    static wxString PageLocation(const wxString& location);

    // The body of the page shown for an address that could not be fetched.
    static std::string FailurePage(const std::string& url);
};
