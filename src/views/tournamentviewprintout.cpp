#include "views/tournamentviewprintout.h"

#include <wx/dc.h>
#include <wx/grid.h>

#include <algorithm>
#include <utility>

#include "model/tournamentofficeview.h"
#include "utils/printrun.h"
#include "utils/wxtext.h"
#include "views/tournamentview.h"

namespace {

constexpr int kTitlePoints = 24;
constexpr int kTextPoints = 16;

TournamentViewPrintOut::PageObserver& Observer() {
    static TournamentViewPrintOut::PageObserver observer;
    return observer;
}

wxFont PrintFont(int points) {
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
}

int GridRows() {
    return gTournamentView != nullptr ? gTournamentView->GetGrid()->GetNumberRows() : 0;
}

// The device context's text extents in its current scale.
class DcMeasure : public GridPrintMeasure {
  public:
    explicit DcMeasure(wxDC& dc) : dc_(dc) {}
    void Extent(const std::string& text, bool titleFont, int* width, int* height,
                int* descent) override {
        wxCoord w = 0;
        wxCoord h = 0;
        wxCoord d = 0;
        const wxFont font = PrintFont(titleFont ? kTitlePoints : kTextPoints);
        dc_.GetTextExtent(ToWx(text), &w, &h, &d, nullptr, &font);
        *width = w;
        *height = h;
        *descent = d;
    }

  private:
    wxDC& dc_;
};

}  // namespace

void TournamentViewPrintOut::SetPageObserver(PageObserver observer) {
    Observer() = std::move(observer);
}

TournamentViewPrintOut::TournamentViewPrintOut(const wxString& title) : wxPrintout(title) {}

TournamentViewPrintOut::~TournamentViewPrintOut() = default;

bool TournamentViewPrintOut::OnBeginDocument(int startPage, int endPage) {
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

bool TournamentViewPrintOut::HasPage(int page) {
    return page >= 1 && page <= GridPrintLayout::PageCount(GridRows());
}

void TournamentViewPrintOut::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom,
                                         int* selPageTo) {
    *minPage = 1;
    *maxPage = GridPrintLayout::PageCount(GridRows());
    *selPageFrom = 1;
    *selPageTo = *maxPage;
}

bool TournamentViewPrintOut::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (dc == nullptr || !HasPage(page)) return false;
    const int shown = gTournamentView != nullptr ? gTournamentView->GetPage() : -1;
    if (shown == kPageTeamStandings || shown == kPageIndividualStandings) DrawGridPage(*dc, page);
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
    for (int row = 0; row < grid.GetNumberRows(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column) {
            cells.push_back(FromWx(grid.GetCellValue(row, column)));
        }
        content.cells.push_back(std::move(cells));
    }
    return content;
}

void TournamentViewPrintOut::DrawGridPage(wxDC& dc, int page) {
    if (gTournamentView == nullptr) return;
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetSize(&width, &height);
    if (width <= 0 || height <= 0) return;
    PlaceLandscapePostScriptPage(dc);

    GridPrintContent content =
        ReadGrid(*gTournamentView->GetGrid(), gTournamentView->GetPageTitle());
    if (!measured_ || content != measuredContent_) {
        // Measured under a scale equal on both axes: the context's text extents in logical
        // units then do not depend on which scale it is.
        const double provisional = static_cast<double>(height) / GridPrintLayout::kPageHeight;
        dc.SetUserScale(provisional, provisional);
        DcMeasure measure(dc);
        metrics_ = GridPrintLayout::Measure(content, measure);
        measuredContent_ = std::move(content);
        measured_ = true;
    }
    const GridPrintLayout layout(measuredContent_, metrics_);
    const double scale = std::min(static_cast<double>(width) / layout.PageWidth(),
                                  static_cast<double>(height) / GridPrintLayout::kPageHeight);
    dc.SetUserScale(scale, scale);

    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(PrintFont(kTitlePoints));
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetTextForeground(*wxBLACK);

    const wxFont titleFont = PrintFont(kTitlePoints);
    const wxFont textFont = PrintFont(kTextPoints);
    for (const GridPrintItem& item : layout.Page(page)) {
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
        drawn.columnWidths = layout.ColumnWidths();
        drawn.rightEdge = layout.RightEdge();
        drawn.logicalWidth = static_cast<int>(width / scale);
        drawn.logicalHeight = static_cast<int>(height / scale);
        dc.GetUserScale(&drawn.scaleX, &drawn.scaleY);
        Observer()(drawn);
    }
}
