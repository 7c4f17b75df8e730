#include "views/tournamentviewprintout.h"

#include <wx/dc.h>
#include <wx/grid.h>

#include "model/tournamentofficeview.h"
#include "utils/wxtext.h"
#include "views/tournamentview.h"

namespace {

constexpr int kTitlePoints = 24;
constexpr int kTextPoints = 16;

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
        content.labels.push_back(FromWx(grid.GetColLabelValue(column)));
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
    dc.SetUserScale(static_cast<double>(width) / GridPrintLayout::kPageWidth,
                    static_cast<double>(height) / GridPrintLayout::kPageHeight);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(PrintFont(kTitlePoints));
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);

    const GridPrintContent content =
        ReadGrid(*gTournamentView->GetGrid(), gTournamentView->GetPageTitle());
    DcMeasure measure(dc);
    GridPrintLayout layout(content, measure);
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
}
