/*
 * Builds a frame around a single HtmlPage. The start address is chosen once and then serves as
 * title text, first page and status text. The page is tied to the frame and its status field
 * before it loads anything, so that the first load already reports to them.
 */
#include "views/htmlwindow.h"

#include <wx/statusbr.h>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "utils/wxtext.h"
#include "views/htmlpage.h"

namespace {

const char kFrameName[] = "frame";
const char kStatusName[] = "status_line";
const char kLocalStart[] = "web/index.html";
const char kTitleFormat[] = "Browser : %s";
const int kPageWidth = 800;
const int kPageHeight = 600;

}  // namespace

HtmlWindow::HtmlWindow(wxWindowID id, const wxString& title, const wxPoint& position,
                       const wxSize& size)
    : wxFrame(nullptr, id, title, position, size, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN,
              kFrameName) {
    CreateStatusBar(1, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, wxID_ANY, kStatusName);

    const bool useServer = gController != nullptr && gController->IsUseServer();
    const std::string start =
        StartAddress(useServer, useServer && gModel != nullptr ? gModel->GetIpName() : "");

    page_ = new HtmlPage(this, wxID_ANY, wxDefaultPosition, wxSize(kPageWidth, kPageHeight));
    page_->SetRelatedFrame(this, TitleFormat(start));
    page_->SetRelatedStatusBar(0);
    page_->LoadPage(ToWx(start));

    SetStatusText(ToWx(start), 0);
    page_->Show();
}

std::string HtmlWindow::StartAddress(bool useServer, const std::string& serverAddress) {
    if (useServer) return "http://" + serverAddress;
    return kLocalStart;
}

wxString HtmlWindow::TitleFormat(const std::string& startAddress) {
    wxString address = ToWx(startAddress);
    // The result is used as a format string once more when a page sets its title, so "a%20b" has
    // to leave here as "a%%20b" to be shown unchanged.
    address.Replace("%", "%%");
    return wxString::Format(kTitleFormat, address);
}
