#include "dialogs/scoresheetcanvas.h"

#include <wx/dcclient.h>

#include "views/genericview.h"
#include "views/scoresheetprintout.h"

wxBEGIN_EVENT_TABLE(ScoreSheetCanvas, wxScrolledWindow)
    EVT_PAINT(ScoreSheetCanvas::OnPaint)
wxEND_EVENT_TABLE()

ScoreSheetCanvas::ScoreSheetCanvas(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                       "panel") {
    int roomWidth = 0;
    if (gMainView != nullptr) gMainView->GetClientSize(&roomWidth, nullptr);
    // The size is also the smallest one, so the dialog that holds the canvas fits itself to it.
    SetInitialSize(SizeFor(roomWidth));
    Refresh();
}

ScoreSheetCanvas::~ScoreSheetCanvas() = default;

wxSize ScoreSheetCanvas::SizeFor(int roomWidth) {
    if (roomWidth <= 640) return wxSize(800, 600);
    if (roomWidth <= 800) return wxSize(1024, 768);
    if (roomWidth <= 1024) return wxSize(1280, 1024);
    if (roomWidth <= 1280) return wxSize(1600, 1200);
    return wxSize(640, 480);
}

void ScoreSheetCanvas::OnPaint(wxPaintEvent& event) {
    wxPaintDC dc(this);
    PrepareDC(dc);
    // The sheet fills the client area whatever the scroll position.
    dc.SetDeviceOrigin(0, 0);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    ScoreSheetPrintOut printOut("ScoreSheet");
    printOut.DrawScoreSheet(dc, 1);
}
