#pragma once

// The tournament window's standings printed through the toolkit's printing framework: the
// grid of the page shown (GridPrintLayout). Only the team standings (10) and the individual
// standings (21) are drawn; any other page prints blank sheets.
//
// A print run reads the grid once, when it is prepared (OnPreparePrinting, with the printer's
// device context): the title, labels and cells are copied, the text is measured on that context
// and the layout is fitted to the sheet (every page of the run has the same columns and, inside
// a margin on every side, the same scale on both axes). A preview renders each page as a run of
// its own: it reads the grid again for every page after the first, so a preview left open while
// another page is chosen shows the newly shown grid.
//
// Main thread.

#include <wx/print.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "views/gridprintlayout.h"

class wxDC;
class wxGrid;

class TournamentViewPrintOut : public wxPrintout {
  public:
    // What one drawn page used. Boxes are in the device context's pixels, on the sheet as the
    // printout places it.
    struct DrawnPage {
        int page = 0;
        int pages = 0;
        int rowsPerPage = 0;
        std::vector<int> columnWidths;
        double scaleX = 0;
        double scaleY = 0;
        wxRect paper;  // the whole sheet
        wxRect drawn;  // the box that the page's title, labels and rows fill
        double pixelsPerInch = 0;
    };
    // Told of every drawn page; tests install one (null removes it).
    using PageObserver = std::function<void(const DrawnPage&)>;
    static void SetPageObserver(PageObserver observer);
    // Told every time a print-out reads the tournament window's grid; tests install one.
    static void SetGridReadObserver(std::function<void()> observer);

    explicit TournamentViewPrintOut(const wxString& title);
    ~TournamentViewPrintOut() override;

    // Reads the grid, measures it on the device context and fits it to the sheet.
    void OnPreparePrinting() override;
    // A preview's later pages read the grid again (see above).
    void OnBeginPrinting() override;
    bool OnBeginDocument(int startPage, int endPage) override;
    // 1 <= page <= the pages of the run (before it is prepared: of 30 rows a page).
    bool HasPage(int page) override;
    // A page of the team or individual standings is drawn; other pages stay blank. False
    // without a device context or for a page beyond the last.
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

    // Scales the page to the device context's sheet and draws it there.
    void DrawGridPage(wxDC& dc, int page);
    // The grid's title, labels (a label's line breaks printed as blanks, on one line) and
    // cells.
    static GridPrintContent ReadGrid(const wxGrid& grid, const std::string& title);

  private:
    // Reads the window's grid and page.
    void ReadWindow();
    // Measures the content on dc and fits it to its sheet.
    void FitTo(wxDC& dc);
    // Where the page may be drawn on dc: the sheet less the margin. Notes the paper and the
    // pixels of an inch on dc.
    GridPrintSheet Sheet(wxDC& dc);
    int Pages() const;

    GridPrintContent content_;
    int shownPage_ = -1;
    std::unique_ptr<GridPrintLayout> layout_;
    GridPrintFit fit_;
    wxRect paper_;
    double perInch_ = 0;
    bool read_ = false;
    // The grid was read by OnPreparePrinting and not used by a page yet.
    bool freshlyRead_ = false;
};
