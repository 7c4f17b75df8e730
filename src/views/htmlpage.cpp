#include "views/htmlpage.h"

#include <wx/image.h>

#include "utils/wxtext.h"
#include "views/httppagehandler.h"
#include "views/roomplatform.h"
#include "weblib/logger.h"

namespace {

const char kWindowName[] = "htmlWindow";

}  // namespace

HtmlPage::HtmlPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxHtmlWindow(parent, id, position, size, wxHW_SCROLLBAR_AUTO, kWindowName) {
    HttpPageHandler::Install();
    // Pages show pictures of every format the toolkit reads.
    static bool picturesReadable = false;
    if (!picturesReadable) {
        wxInitAllImageHandlers();
        picturesReadable = true;
    }
}

bool HtmlPage::IsBrowserLink(const std::string& href) {
    return href.rfind("http://", 0) == 0 || href.rfind("https://", 0) == 0;
}

void HtmlPage::OnLinkClicked(const wxHtmlLinkInfo& link) {
    const std::string href = FromWx(link.GetHref());
    if (IsBrowserLink(href)) {
        LogInfo("Opening %s in the browser", href.c_str());
        GetRoomPlatform().OpenBrowser(href);
        return;
    }
    wxHtmlWindow::OnLinkClicked(link);
}

wxHtmlOpeningStatus HtmlPage::OnOpeningURL(wxHtmlURLType, const wxString&, wxString*) const {
    // Only a user's click may start the browser; an image, a frame or a redirect of a page
    // that a server sent must not. Loading the address here (as a clicked link) would also
    // start a second load inside the one that asked.
    return wxHTML_OPEN;
}
