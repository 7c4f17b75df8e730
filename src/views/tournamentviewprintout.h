#pragma once

// The tournament window's standings printed through the toolkit's printing framework: the
// grid of the page shown when each page is drawn (GridPrintLayout), 30 rows a page. Only the
// team standings (10) and the individual standings (21) are drawn; any other page prints blank
// sheets. The print-out reads gTournamentView as each page is drawn, so a preview left open
// while another page is chosen shows the newly shown grid. Main thread.

#include <wx/print.h>

#include "views/gridprintlayout.h"

class wxDC;
class wxGrid;

class TournamentViewPrintOut : public wxPrintout {
  public:
    explicit TournamentViewPrintOut(const wxString& title);
    ~TournamentViewPrintOut() override;

    bool OnBeginDocument(int startPage, int endPage) override;
    // 1 <= page <= rows / 30 + 1.
    bool HasPage(int page) override;
    // A page of the team or individual standings is drawn; other pages stay blank. False
    // without a device context or for a page beyond the last.
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

    // Scales the logical page (850 x 1100) to the device context and draws the page on it.
    static void DrawGridPage(wxDC& dc, int page);
    // The grid's title, labels and cells.
    static GridPrintContent ReadGrid(const wxGrid& grid, const std::string& title);
};
