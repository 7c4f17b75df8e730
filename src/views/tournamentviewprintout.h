#pragma once

// The tournament window's standings printed through the toolkit's printing framework: the
// grid of the page shown when each page is drawn (GridPrintLayout), 30 rows a page. Only the
// team standings (10) and the individual standings (21) are drawn; any other page prints blank
// sheets. The print-out reads gTournamentView as each page is drawn, so a preview left open
// while another page is chosen shows the newly shown grid.
//
// The page is drawn with one scale for both axes, the largest that fits the logical page (850 x
// 1100, wider when the columns need it) on the sheet, so that letters keep their shape and every
// column lands on the paper. The text is measured once for the grid's content: every page of a
// run uses the same column widths; a changed grid (a preview left open) is measured again.
//
// Main thread.

#include <wx/print.h>

#include <functional>
#include <string>
#include <vector>

#include "views/gridprintlayout.h"

class wxDC;
class wxGrid;

class TournamentViewPrintOut : public wxPrintout {
  public:
    // What one drawn page used, in the page's logical units.
    struct DrawnPage {
        int page = 0;
        std::vector<int> columnWidths;
        int rightEdge = 0;      // where the last column ends
        int logicalWidth = 0;   // the sheet's width at the scale used
        int logicalHeight = 0;  // the sheet's height at the scale used
        double scaleX = 0;
        double scaleY = 0;
    };
    // Told of every drawn page; tests install one (null removes it).
    using PageObserver = std::function<void(const DrawnPage&)>;
    static void SetPageObserver(PageObserver observer);

    explicit TournamentViewPrintOut(const wxString& title);
    ~TournamentViewPrintOut() override;

    bool OnBeginDocument(int startPage, int endPage) override;
    // 1 <= page <= rows / 30 + 1.
    bool HasPage(int page) override;
    // A page of the team or individual standings is drawn; other pages stay blank. False
    // without a device context or for a page beyond the last.
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

    // Scales the logical page to the device context and draws the page on it.
    void DrawGridPage(wxDC& dc, int page);
    // The grid's title, labels (a label's line breaks printed as blanks, on one line) and
    // cells.
    static GridPrintContent ReadGrid(const wxGrid& grid, const std::string& title);

  private:
    GridPrintContent measuredContent_;
    GridPrintMetrics metrics_;
    bool measured_ = false;
};
