#pragma once

// The built-in web page frame: a top-level frame holding one HtmlPage and a one-field status
// line. It starts on the tournament server's start page when the room reports to a tournament
// server, else on the local page "web/index.html" of the working folder. Nothing in the
// program opens it; a command may show it (it is shown when made and frees itself when
// closed, as a top-level frame does).
//
// Main thread only; reads gController and gModel when made (either may be absent: then the
// local page is the start).

#include <wx/frame.h>

#include <string>

class HtmlPage;

class HtmlWindow : public wxFrame {
  public:
    HtmlWindow(wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size);

    HtmlPage* GetPage() const { return page_; }

    // The first page: "http://" and the server's address when reporting to a server, else
    // "web/index.html".
    static std::string StartAddress(bool useServer, const std::string& serverAddress);
    // The format the page's title goes into the frame's title through: "Browser : " and the
    // start address, any "%" in it doubled so that it stays text.
    static wxString TitleFormat(const std::string& startAddress);

  private:
    HtmlPage* page_ = nullptr;
};
