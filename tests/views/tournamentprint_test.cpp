// Printing the tournament window's standings: the page layout with a fixed text measure, the
// print-out rendered to a PostScript file whose pages ghostscript turns into PNG artifacts,
// and the preview frame.

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/printdlg.h>

#include <string>
#include <vector>

#include "platform/runprogram.h"
#include "testlib/screenshot.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "views/gridprintlayout.h"
#include "views/officewindow.h"
#include "views/tournamentviewprintout.h"

namespace {

using viewtest::OfficeWindowTest;

// Ten units a character, lines 20 high with a descent of 4; the title twice as wide.
class FixedMeasure : public GridPrintMeasure {
  public:
    void Extent(const std::string& text, bool titleFont, int* width, int* height,
                int* descent) override {
        *width = static_cast<int>(text.size()) * (titleFont ? 20 : 10);
        *height = 20;
        *descent = 4;
    }
};

GridPrintContent Content(int rows, int columns) {
    GridPrintContent content;
    content.title = "Senior Prelims";
    for (int c = 0; c < columns; ++c) content.labels.push_back("C" + std::to_string(c));
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) row.push_back(std::to_string(r));
        content.cells.push_back(row);
    }
    return content;
}

int Count(const std::vector<GridPrintItem>& items, GridPrintItem::Kind kind) {
    int count = 0;
    for (const GridPrintItem& item : items) count += item.kind == kind ? 1 : 0;
    return count;
}

TEST(GridPrintLayout, PagesHoldThirtyRowsAndEightCellsEach) {
    FixedMeasure measure;
    struct Case {
        int rows;
        int columns;
        int pages;
        int lastPageTexts;  // title + labels + cells
        int lastPageRules;
    } cases[] = {
        {0, 9, 1, 1 + 9, 0},              // an empty grid: title and labels
        {30, 9, 2, 1 + 9, 0},             // exactly 30 rows: a second page without rows
        {31, 9, 2, 1 + 9 + 8, 1},         // the 31st row alone, eight of its nine cells
        {12, 15, 1, 1 + 15 + 12 * 8, 3},  // fifteen labels, eight cells a row; rules at 0, 5, 10
    };
    for (const Case& c : cases) {
        GridPrintContent content = Content(c.rows, c.columns);
        GridPrintLayout layout(content, measure);
        EXPECT_EQ(c.pages, GridPrintLayout::PageCount(c.rows)) << c.rows;
        std::vector<GridPrintItem> last = layout.Page(c.pages);
        EXPECT_EQ(c.lastPageTexts, Count(last, GridPrintItem::Kind::kText)) << c.rows;
        EXPECT_EQ(c.lastPageRules, Count(last, GridPrintItem::Kind::kLine)) << c.rows;
        EXPECT_TRUE(layout.Page(c.pages + 1).empty());
        EXPECT_TRUE(layout.Page(0).empty());
    }
}

TEST(GridPrintLayout, AWideCellWidensItsColumnOnEveryPage) {
    FixedMeasure measure;
    GridPrintContent content = Content(40, 3);
    content.cells[35][0] = "Alexandria Christian Academy";  // 28 characters, on page 2
    GridPrintLayout layout(content, measure);
    EXPECT_EQ(280, layout.ColumnWidths()[0]);
    std::vector<GridPrintItem> first = layout.Page(1);
    ASSERT_EQ("Senior Prelims", first[0].text);
    EXPECT_TRUE(first[0].titleFont);
    EXPECT_EQ(100, first[0].x);
    EXPECT_EQ(5, first[0].y);
    // Labels at y 50 from x 55, each column its width plus 10 on.
    EXPECT_EQ("C1", first[2].text);
    EXPECT_EQ(55 + 280 + 10, first[2].x);
    EXPECT_EQ(50, first[2].y);
    // The first row: a rule, then its cells at 50 + L + d with L = 24.
    EXPECT_EQ(GridPrintItem::Kind::kLine, first[4].kind);
    EXPECT_EQ(50 + 24 + 4, first[4].y);
    EXPECT_EQ(50, first[4].x);
    EXPECT_EQ(800, first[4].x2);
    EXPECT_EQ("0", first[5].text);
    EXPECT_EQ(78, first[5].y);
    EXPECT_EQ(55 + 280 + 10, first[6].x);
    // The sixth row of page 2 (grid row 35) with its rule.
    std::vector<GridPrintItem> second = layout.Page(2);
    int rules = 0;
    for (const GridPrintItem& item : second) {
        if (item.kind == GridPrintItem::Kind::kLine) ++rules;
        if (item.text == "Alexandria Christian Academy") {
            EXPECT_EQ(50 + 6 * 24 + 4, item.y);
        }
    }
    EXPECT_EQ(2, rules);
}

class PrintTest : public OfficeWindowTest {
  protected:
    // A team standings page of 35 teams, as the standings page fills the grid.
    void ShowStandings(int page) {
        view_->SetPage(page, "Senior Prelims");
        wxGrid* grid = view_->GetGrid();
        view_->ClearGrid();
        const char* labels[] = {"Place",  "Team",        "# Quizzes",        "Wins",
                                "Losses", "Olympic Pts", "Mod. Olympic Pts", "Total Pts",
                                "Sort"};
        grid->InsertCols(0, 9);
        for (int c = 0; c < 9; ++c) grid->SetColLabelValue(c, labels[c]);
        grid->InsertRows(0, 35);
        for (int r = 0; r < 35; ++r) {
            const wxString values[] = {wxString::Format("%d", r + 1),
                                       r == 33 ? wxString("Alexandria Christian Academy")
                                               : wxString::Format("Team %d", r + 1),
                                       "6",
                                       wxString::Format("%d", 6 - r % 7),
                                       wxString::Format("%d", r % 7),
                                       wxString::Format("%d", 30 - r / 2),
                                       wxString::Format("%d", 40 - r / 2),
                                       wxString::Format("%d", 900 - r * 20),
                                       "x"};
            for (int c = 0; c < 9; ++c) grid->SetCellValue(r, c, values[c]);
        }
    }
};

TEST_F(PrintTest, StandingsPrintToAPostScriptFileWhosePagesAreKeptAsPictures) {
    ShowStandings(kPageTeamStandings);
    const std::string folder = std::string(RH_BINARY_DIR) + "/screenshots";
    wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    const std::string ps = folder + "/standings-print.ps";
    std::remove(ps.c_str());
    wxPrintData data;
    data.SetFilename(ps);
    data.SetPrintMode(wxPRINT_MODE_FILE);
    // Portrait: the toolkit's PostScript output turns a landscape page off the sheet when it
    // is not printed through a printer, and the logical page (850 x 1100) fills either way.
    data.SetOrientation(wxPORTRAIT);
    data.SetPaperId(wxPAPER_LETTER);
    {
        // The print-out drives a PostScript device context page by page, as a printer run
        // does.
        wxPostScriptDC dc(data);
        ASSERT_TRUE(dc.IsOk());
        TournamentViewPrintOut printout("Printout");
        printout.SetDC(&dc);
        int minPage = 0;
        int maxPage = 0;
        int from = 0;
        int to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        EXPECT_EQ(2, maxPage) << "35 rows: two pages";
        ASSERT_TRUE(printout.OnBeginDocument(from, to));
        for (int page = from; printout.HasPage(page) && page <= to; ++page) {
            dc.StartPage();
            EXPECT_TRUE(printout.OnPrintPage(page));
            dc.EndPage();
        }
        printout.OnEndDocument();
        printout.SetDC(nullptr);
    }
    const std::string text = testenv::ReadFile(ps);
    EXPECT_EQ(2, testenv::CountOf(text, "%%Page: ")) << "35 rows: two pages";
    EXPECT_NE(std::string::npos, text.find("Senior Prelims"));
    EXPECT_NE(std::string::npos, text.find("Alexandria Christian Academy"));
    EXPECT_EQ(std::string::npos, text.find("(x)")) << "the ninth cell is not printed";

    // The pages as pictures for the eye.
    ASSERT_EQ(0, RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                             "-r60", "-sOutputFile=" + folder + "/standings-print-%d.png", ps}));
    EXPECT_TRUE(testenv::FileExists(folder + "/standings-print-1.png"));
    EXPECT_TRUE(testenv::FileExists(folder + "/standings-print-2.png"));
}

TEST_F(PrintTest, OtherPagesPrintBlankSheetsAndThePreviewShowsTheGrid) {
    // The individual by round page is not printed: its sheets stay white.
    ShowStandings(kPageIndividualStandingsByRound);
    TournamentViewPrintOut printout("Printout");
    wxBitmap sheet(425, 550, 24);
    {
        wxMemoryDC dc(sheet);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout.SetDC(&dc);
        EXPECT_TRUE(printout.HasPage(2));
        EXPECT_FALSE(printout.HasPage(3));
        EXPECT_TRUE(printout.OnPrintPage(1));
        EXPECT_FALSE(printout.OnPrintPage(3));
        printout.SetDC(nullptr);
    }
    wxImage blank = sheet.ConvertToImage();
    bool white = true;
    for (int y = 0; y < blank.GetHeight() && white; y += 3) {
        for (int x = 0; x < blank.GetWidth() && white; x += 3) {
            white = blank.GetRed(x, y) == 255 && blank.GetGreen(x, y) == 255;
        }
    }
    EXPECT_TRUE(white);

    // The preview of the individual standings.
    ShowStandings(kPageIndividualStandings);
    Command(wxID_PREVIEW);
    wxWindow* preview = wxWindow::FindWindowByLabel("RallyHall Print Preview");
    ASSERT_NE(nullptr, preview);
    EXPECT_EQ(view_, preview->GetParent());
    std::string picture = testenv::SaveScreenshot(preview, "standings-preview");
    EXPECT_FALSE(picture.empty());
    preview->Close(true);  // its close handler frees what it disabled
    testenv::LetWindowsPaint();
}

}  // namespace
