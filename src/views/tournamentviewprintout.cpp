/*
 * Copies the tournament window's grid into content_, fits that copy to a sheet and draws it page
 * by page through the device context's user scale and logical origin. ReadWindow fills content_
 * and shownPage_ and drops layout_, FitTo rebuilds layout_ and fit_ from the copy, and
 * DrawGridPage places and draws the result. The prepare and begin hooks can both read and fit, and
 * freshlyRead_ keeps a begin that follows a prepare from doing the work twice. Two observers
 * shared by the whole process report grid reads and drawn pages.
 */
#include "views/tournamentviewprintout.h"

#include <wx/dc.h>
#include <wx/grid.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/tournamentofficeview.h"
#include "utils/printrun.h"
#include "utils/wxtext.h"
#include "views/tournamentview.h"

namespace {

constexpr int kTitlePoints = 24;
constexpr int kTextPoints = 16;
// Scales this close count as the same: the text measured at one fits when drawn at the other.
constexpr double kSameScale = 0.01;

// Built on first use and empty until SetPageObserver installs something, so it has to be tested
// before it is called.
TournamentViewPrintOut::PageObserver& Observer() {
    static TournamentViewPrintOut::PageObserver observer;
    return observer;
}

std::function<void()>& ReadObserver() {
    static std::function<void()> observer;
    return observer;
}

wxFont PrintFont(int points) {
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
}

// The device context's text extents in its current scale.
class DcMeasure : public GridPrintMeasure {
  public:
    // Keeps a reference to dc, so it must not outlive it. The extents follow the user scale set at
    // the time Extent is called, not the one at construction.
    explicit DcMeasure(wxDC& dc)
        : dc_(dc), titleFont_(PrintFont(kTitlePoints)), textFont_(PrintFont(kTextPoints)) {}
    void Extent(const std::string& text, bool titleFont, int* width, int* height,
                int* descent) override {
        wxCoord w = 0;
        wxCoord h = 0;
        wxCoord d = 0;
        // Passing the font as an argument leaves the font selected in the context alone.
        dc_.GetTextExtent(ToWx(text), &w, &h, &d, nullptr, titleFont ? &titleFont_ : &textFont_);
        *width = w;
        *height = h;
        *descent = d;
    }

  private:
    wxDC& dc_;
    const wxFont titleFont_;
    const wxFont textFont_;
};

}  // namespace

void TournamentViewPrintOut::SetPageObserver(PageObserver observer) {
    Observer() = std::move(observer);
}

void TournamentViewPrintOut::SetGridReadObserver(std::function<void()> observer) {
    ReadObserver() = std::move(observer);
}

TournamentViewPrintOut::TournamentViewPrintOut(const wxString& title) : wxPrintout(title) {}

TournamentViewPrintOut::~TournamentViewPrintOut() = default;

// Without a tournament window the content is empty and shownPage_ is -1, which matches neither
// standings page, so OnPrintPage draws nothing.
void TournamentViewPrintOut::ReadWindow() {
    content_ = GridPrintContent();
    shownPage_ = -1;
    if (gTournamentView != nullptr) {
        content_ = ReadGrid(*gTournamentView->GetGrid(), gTournamentView->GetPageTitle());
        shownPage_ = gTournamentView->GetPage();
    }
    // The old layout was fitted to the previous content; while it is empty, DrawGridPage knows
    // that it has to fit again.
    layout_.reset();
    read_ = true;
    if (ReadObserver()) ReadObserver()();
}

void TournamentViewPrintOut::OnPreparePrinting() {
    ReadWindow();
    freshlyRead_ = true;
    // With no context here layout_ stays empty and the fitting is left to DrawGridPage.
    if (wxDC* dc = GetDC()) FitTo(*dc);
}

void TournamentViewPrintOut::OnBeginPrinting() {
    // The toolkit calls this right after OnPreparePrinting for the first page, whose grid has just
    // been read and fitted.
    if (freshlyRead_) {
        freshlyRead_ = false;
        return;
    }
    // A preview's next page: the window's grid as it is now.
    ReadWindow();
    if (wxDC* dc = GetDC()) FitTo(*dc);
}

bool TournamentViewPrintOut::OnBeginDocument(int startPage, int endPage) {
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

// The fitted layout knows the real rows per page. Before it exists the count is an estimate from
// the copied rows, and before any read from the live grid, so the answer can change once FitTo has
// run.
int TournamentViewPrintOut::Pages() const {
    if (layout_) return layout_->PageCount();
    if (read_) return GridPrintLayout::PageCount(static_cast<int>(content_.cells.size()));
    const int rows = gTournamentView != nullptr ? gTournamentView->GetGrid()->GetNumberRows() : 0;
    return GridPrintLayout::PageCount(rows);
}

bool TournamentViewPrintOut::HasPage(int page) { return page >= 1 && page <= Pages(); }

void TournamentViewPrintOut::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom,
                                         int* selPageTo) {
    *minPage = 1;
    *maxPage = Pages();
    *selPageFrom = 1;
    *selPageTo = *maxPage;
}

bool TournamentViewPrintOut::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (dc == nullptr || !HasPage(page)) return false;
    // The read now counts as used, so a later OnBeginPrinting reads the grid again even if none
    // came before this page.
    freshlyRead_ = false;
    if (!read_) ReadWindow();
    // shownPage_ is the window's page noted when the grid was read, while page is the sheet
    // number. Other window pages still return true, because false would make the toolkit cancel
    // the job.
    if (shownPage_ == kPageTeamStandings || shownPage_ == kPageIndividualStandings) {
        DrawGridPage(*dc, page);
    }
    return true;
}

GridPrintContent TournamentViewPrintOut::ReadGrid(const wxGrid& grid, const std::string& title) {
    GridPrintContent content;
    content.title = title;
    const int columns = grid.GetNumberCols();
    for (int column = 0; column < columns; ++column) {
        wxString label = grid.GetColLabelValue(column);
        label.Replace("\n", " ");
        content.labels.push_back(FromWx(label));
    }
    const int rows = grid.GetNumberRows();
    content.cells.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<std::string> cells;
        cells.reserve(static_cast<size_t>(columns));
        // One string per column in the order of the labels, so cells[row][column] belongs to
        // labels[column]; empty cells are kept as empty strings.
        for (int column = 0; column < columns; ++column) {
            cells.push_back(FromWx(grid.GetCellValue(row, column)));
        }
        content.cells.push_back(std::move(cells));
    }
    return content;
}

GridPrintSheet TournamentViewPrintOut::Sheet(wxDC& dc) {
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetSize(&width, &height);
    // A preview draws the page smaller than the printer would: its pixels are the printer's
    // times this factor.
    int pageWidth = 0;
    int pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    // For example, a preview 600 pixels wide of a 2400 pixel page gives 0.25, and a 300 ppi
    // printer then has 75 pixels to the inch on dc.
    const double factor = pageWidth > 0 ? static_cast<double>(width) / pageWidth : 1.0;
    int ppiX = 0;
    int ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    if (ppiX <= 0) ppiX = dc.GetPPI().x > 0 ? dc.GetPPI().x : 72;
    perInch_ = ppiX * factor;

    // In printer pixels, and its corner is usually negative because the paper reaches beyond the
    // printable area. Without a usable page size or rectangle the whole context is taken as the
    // paper.
    wxRect told = GetPaperRectPixels();
    if (pageWidth <= 0 || told.IsEmpty()) {
        told = wxRect(0, 0, width, height);
    } else {
        told = wxRect(static_cast<int>(std::lround(told.x * factor)),
                      static_cast<int>(std::lround(told.y * factor)),
                      static_cast<int>(std::lround(told.width * factor)),
                      static_cast<int>(std::lround(told.height * factor)));
    }
    paper_ = PaperOnDc(dc, told);

    // The margin is kept from the paper's edges, and nothing goes outside the printable area.
    const double margin = perInch_ * GridPrintLayout::kMargin / GridPrintLayout::kUnitsPerInch;
    // With paper from x = -50, 2550 wide, and a margin of 150, left is 100; a margin smaller than
    // the unprintable strip would give a negative value and is raised to 0.
    const double left = std::max(paper_.GetLeft() + margin, 0.0);
    const double top = std::max(paper_.GetTop() + margin, 0.0);
    // GetRight is the last pixel inside the rectangle, hence the + 1. In the same example it is
    // 2499, so right becomes 2350 unless the context is narrower.
    const double right = std::min(paper_.GetRight() + 1 - margin, static_cast<double>(width));
    const double bottom = std::min(paper_.GetBottom() + 1 - margin, static_cast<double>(height));
    GridPrintSheet area;
    area.unit = perInch_ / GridPrintLayout::kUnitsPerInch;
    area.left = left;
    area.top = top;
    // Margins that swallow the sheet leave one pixel, so the layout never has to fit a zero or
    // negative area.
    area.width = std::max(right - left, 1.0);
    area.height = std::max(bottom - top, 1.0);
    return area;
}

void TournamentViewPrintOut::FitTo(wxDC& dc) {
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetSize(&width, &height);
    if (width <= 0 || height <= 0) return;
    const GridPrintSheet sheet = Sheet(dc);
    // Measured at the page's own size first; when the page must shrink, measured again at the
    // scale it is drawn at, since text does not always shrink in proportion.
    double measuredAt = sheet.unit;
    // At most two passes. If the unit is 4 and the fit gives 3, the difference of 1 exceeds 0.04
    // and the text is measured again at 3; that second fit is kept even if its scale moves once
    // more.
    for (int pass = 0; pass < 2; ++pass) {
        dc.SetUserScale(measuredAt, measuredAt);
        DcMeasure measure(dc);
        layout_ = std::make_unique<GridPrintLayout>(content_, measure);
        fit_ = layout_->Fit(sheet);
        if (std::fabs(fit_.scale - measuredAt) <= kSameScale * measuredAt) break;
        measuredAt = fit_.scale;
    }
    // DrawGridPage reads this count back to find a page's first row, so it has to be in the layout
    // before a page is drawn.
    layout_->SetRowsPerPage(fit_.rowsPerPage);
}

void TournamentViewPrintOut::DrawGridPage(wxDC& dc, int page) {
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetSize(&width, &height);
    if (width <= 0 || height <= 0) return;
    PlaceLandscapePostScriptPage(dc);
    // Empty when the grid was read without a device context or with one that had no size.
    if (!layout_) FitTo(dc);
    if (!layout_) return;

    // Where the paper lies is known for sure only now that the page's context is set up.
    const wxRect paper = PaperOnDc(dc, paper_);
    // The paper's shift is in pixels and the origin in logical units, hence the division. At scale
    // 0.5, paper lying 20 pixels further right lowers the origin by 40, which moves the drawing 20
    // pixels right.
    const double originX = fit_.originX - (paper.x - paper_.x) / fit_.scale;
    const double originY = fit_.originY - (paper.y - paper_.y) / fit_.scale;
    // Set even after a fresh fit, because FitTo leaves the context at the scale it last measured
    // with.
    dc.SetUserScale(fit_.scale, fit_.scale);
    dc.SetLogicalOrigin(static_cast<wxCoord>(std::lround(originX)),
                        static_cast<wxCoord>(std::lround(originY)));
    // A printer's paper is white already; giving the desktop's printing a background makes it
    // paint the page and send it as a picture instead of text.
    if (IsPreview()) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetTextForeground(*wxBLACK);

    // These have to be the fonts DcMeasure uses, or the text would not match the sizes the layout
    // was built from.
    const wxFont titleFont = PrintFont(kTitlePoints);
    const wxFont textFont = PrintFont(kTextPoints);
    std::vector<GridPrintItem> items = layout_->Page(page);
    for (const GridPrintItem& item : items) {
        if (item.kind == GridPrintItem::Kind::kLine) {
            dc.DrawLine(item.x, item.y, item.x2, item.y2);
            continue;
        }
        dc.SetFont(item.titleFont ? titleFont : textFont);
        dc.DrawText(ToWx(item.text), item.x, item.y);
    }

    if (Observer()) {
        DrawnPage drawn;
        drawn.page = page;
        drawn.pages = layout_->PageCount();
        drawn.rowsPerPage = layout_->RowsPerPage();
        drawn.columnWidths = layout_->ColumnWidths();
        dc.GetUserScale(&drawn.scaleX, &drawn.scaleY);
        const int first = layout_->RowsPerPage() * (page - 1);
        // The last page may be short: with 30 rows a page and 70 rows, page 3 starts at row 60 and
        // holds 10.
        const int rows =
            std::min(layout_->RowsPerPage(), static_cast<int>(content_.cells.size()) - first);
        // Repeats the context's own mapping from logical units to pixels, but with the unrounded
        // origin, so it may differ slightly from where the text lands.
        auto x = [&](double logical) {
            return static_cast<int>(std::lround((logical - originX) * fit_.scale));
        };
        auto y = [&](double logical) {
            return static_cast<int>(std::lround((logical - originY) * fit_.scale));
        };
        drawn.drawn = wxRect(wxPoint(x(layout_->ContentLeft()), y(layout_->ContentTop())),
                             wxPoint(x(layout_->ContentRight()), y(layout_->ContentBottom(rows))));
        drawn.paper = paper;
        drawn.pixelsPerInch = perInch_;
        Observer()(drawn);
    }
}
