// The grid pages' column widths and row heights under a live toolkit: from the labels and the
// rows on show, never from rows further down.

#include "views/gridpage.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "views/tournamentgrid.h"

namespace {

// A stored page (mode 0) in a grid of its own.
class GridPageTest : public testing::Test {
  protected:
    GridPageTest() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(700, 400));
        grid_ = new TournamentGrid(frame_, 8100, wxPoint(0, 0), wxSize(700, 400));
        frame_->Show();
    }
    ~GridPageTest() override { frame_->Destroy(); }

    // The width of a text in a font, as the page measures it, with the space around it.
    int Wide(const wxString& text, const wxFont& font) {
        wxClientDC dc(grid_->GetGridWindow());
        dc.SetFont(font);
        wxCoord width = 0, height = 0;
        dc.GetMultiLineTextExtent(text, &width, &height);
        return width + 10;
    }

    wxFrame* frame_ = nullptr;
    TournamentGrid* grid_ = nullptr;
};

TEST_F(GridPageTest, ColumnsFitTheirLabelsAndTheRowsOnShow) {
    PrepareGridPage(*grid_, 0, {"Place", "Team Name", "Tie Breaker\n(Manual)", "Empty"});
    const int rows = 600;
    SetGridRowCount(*grid_, rows);
    for (int row = 0; row < rows; ++row) {
        grid_->SetCellValue(row, 0, "7");
        grid_->SetCellValue(row, 1, row == 2 ? "Wellspring Academy Crusaders" : "Eagles");
        grid_->SetCellValue(row, 2, "Jack-Jill");
    }
    // Far below any screen's height: never measured.
    grid_->SetCellValue(rows - 1, 2, "A name far longer than anything the screen shows at once");
    FinishGridPage(*grid_);

    const wxFont cells = grid_->GetDefaultCellFont();
    const wxFont labels = grid_->GetLabelFont();
    EXPECT_EQ(std::max(Wide("Place", labels), Wide("7", cells)), grid_->GetColSize(0));
    EXPECT_EQ(std::max(Wide("Team Name", labels), Wide("Wellspring Academy Crusaders", cells)),
              grid_->GetColSize(1));
    EXPECT_EQ(std::max(Wide("Tie Breaker\n(Manual)", labels), Wide("Jack-Jill", cells)),
              grid_->GetColSize(2));
    EXPECT_EQ(Wide("Empty", labels), grid_->GetColSize(3));
    // Every row is one line high.
    EXPECT_EQ(grid_->GetRowSize(0), grid_->GetRowSize(rows - 1));
    EXPECT_GT(grid_->GetRowSize(0), 0);
    const std::string picture = testenv::SaveScreenshot(frame_, "grid_page_columns");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

}  // namespace
