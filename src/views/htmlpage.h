#pragma once

// The page of the built-in web page frame: the toolkit's HTML window, which follows every link
// inside itself except the web links a user clicks, which open in the system's default browser.
//
// Only a click starts the browser: images, redirects and everything else a page loads stay
// inside the page and never launch anything, and loading a page never loads another from
// inside its own loading. "http:" pages and images are fetched through HttpPageHandler (bounded
// waits), which the first page made installs.
//
// Main thread only.

#include <wx/html/htmlwin.h>

#include <string>

class HtmlPage : public wxHtmlWindow {
  public:
    HtmlPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // A web link opens in the default browser (started with the address as its one argument,
    // no shell) and the page stays; any other link loads into the page.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
    // Always lets the toolkit open the address inside the page; launches nothing.
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType type, const wxString& url,
                                     wxString* redirect) const override;

    // Whether a clicked link leaves the frame for the browser: "http://" and "https://".
    static bool IsBrowserLink(const std::string& href);
};
