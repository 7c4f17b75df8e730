// Printing the tournament window's standings: the page layout with a fixed text measure, the
// print-out rendered to a PostScript file whose pages ghostscript turns into PNG artifacts,
// printing in landscape through the toolkit's printer to a file, and the preview frame.

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/printdlg.h>

#include <string>
#include <vector>

#include "platform/runprogram.h"
#include "testlib/modalanswer.h"
#include "testlib/postscriptprinting.h"
#include "testlib/screenshot.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "views/gridprintlayout.h"
#include "views/officewindow.h"
#include "views/standingspages.h"
#include "views/tournamentviewprintout.h"
#include "weblib/config.h"

namespace {

using testenv::AcceptPrintDialog;
using testenv::AnswerModal;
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

TEST(GridPrintLayout, PagesHoldThirtyRowsAndEveryCell) {
    FixedMeasure measure;
    struct Case {
        int rows;
        int columns;
        int pages;
        int lastPageTexts;  // title + labels + cells
        int lastPageRules;
    } cases[] = {
        {0, 9, 1, 1 + 9, 0},               // an empty grid: title and labels
        {30, 9, 2, 1 + 9, 0},              // exactly 30 rows: a second page without rows
        {31, 9, 2, 1 + 9 + 9, 1},          // the 31st row alone, all nine cells
        {12, 16, 1, 1 + 16 + 12 * 16, 3},  // sixteen labels and cells a row; rules at 0, 5, 10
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

// The page is 850 wide while the columns end inside its margin; wider columns widen it, and
// the rules then reach under the last column.
TEST(GridPrintLayout, ColumnsBeyondTheMarginWidenThePage) {
    FixedMeasure measure;
    GridPrintContent narrow = Content(6, 3);  // columns "C0".."C2": 20 wide each
    GridPrintLayout small(narrow, measure);
    EXPECT_EQ(55 + 3 * 20 + 2 * 10, small.RightEdge());
    EXPECT_EQ(850, small.PageWidth());
    EXPECT_EQ(800, small.Page(1)[4].x2) << "a rule from 50 to 800";

    GridPrintContent wide = Content(6, 3);
    wide.cells[2][1] = std::string(100, 'w');  // 1000 wide
    GridPrintLayout large(wide, measure);
    EXPECT_EQ(55 + 20 + 1000 + 20 + 2 * 10, large.RightEdge());
    EXPECT_EQ(large.RightEdge() + 50, large.PageWidth());
    for (const GridPrintItem& item : large.Page(1)) {
        if (item.kind == GridPrintItem::Kind::kLine) EXPECT_EQ(large.RightEdge(), item.x2);
    }
    // Metrics measured once lay the content out alike.
    GridPrintLayout again(wide, large.Metrics());
    EXPECT_EQ(large.ColumnWidths(), again.ColumnWidths());
    EXPECT_EQ(large.Page(1).size(), again.Page(1).size());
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
    // A team standings page of 35 teams, as the standings page fills the grid (with "x" as
    // the manual tie-breaker).
    void ShowStandings(int page) {
        view_->SetPage(page, "Senior Prelims");
        wxGrid* grid = view_->GetGrid();
        view_->ClearGrid();
        const std::vector<std::string>& labels = TeamStandingsLabels();
        grid->InsertCols(0, 9);
        for (int c = 0; c < 9; ++c) grid->SetColLabelValue(c, wxString::FromUTF8(labels[c]));
        grid->InsertRows(0, 35);
        for (int r = 0; r < 35; ++r) {
            const wxString values[] = {wxString::Format("%3d", r + 1),
                                       r == 33 ? wxString("Alexandria Christian Academy")
                                               : wxString::Format("Team %d", r + 1),
                                       "   6",
                                       wxString::Format("%4d", 6 - r % 7),
                                       wxString::Format("%4d", r % 7),
                                       wxString::Format("%4d", 30 - r / 2),
                                       wxString::Format("%4d", 40 - r / 2),
                                       wxString::Format("%4d", 900 - r * 20),
                                       "x"};
            for (int c = 0; c < 9; ++c) grid->SetCellValue(r, c, values[c]);
        }
    }

    // An individual standings page of 35 quizzers in the page's sixteen columns.
    void ShowIndividualStandings() {
        view_->SetPage(kPageIndividualStandings, "Senior Prelims");
        wxGrid* grid = view_->GetGrid();
        view_->ClearGrid();
        const std::vector<std::string>& labels = IndividualStandingsLabels();
        grid->InsertCols(0, 16);
        for (int c = 0; c < 16; ++c) grid->SetColLabelValue(c, wxString::FromUTF8(labels[c]));
        grid->InsertRows(0, 35);
        for (int r = 0; r < 35; ++r) {
            grid->SetCellValue(r, 0, wxString::Format("%3d", r + 1));
            grid->SetCellValue(r, 1,
                               r == 33 ? wxString("Bartholomew Montgomery-Smythe")
                                       : wxString::Format("Quizzer %d-%d", r / 5 + 1, r % 5 + 1));
            grid->SetCellValue(r, 2,
                               r == 33 ? wxString("Alexandria Christian Academy")
                                       : wxString::Format("Team %d", r / 5 + 1));
            grid->SetCellValue(r, 3, wxString::Format("%2d (%2d)", 6, 6 - r % 2));
            grid->SetCellValue(r, 4, wxString::Format("%4d", 600 - r * 10));
            grid->SetCellValue(r, 5, wxString::Format("%.2f", (600 - r * 10) / 6.0));
            for (int c = 6; c < 16; ++c) {
                grid->SetCellValue(r, c, wxString::Format("%3d", (r + c) % 13));
            }
        }
    }

    // Prints the page through the window's Print command, the print dialog answered with
    // "Print to File"; the pages the print-out drew.
    std::vector<TournamentViewPrintOut::DrawnPage> PrintThroughThePrinter() {
        std::vector<TournamentViewPrintOut::DrawnPage> drawn;
        TournamentViewPrintOut::SetPageObserver(
            [&drawn](const TournamentViewPrintOut::DrawnPage& page) { drawn.push_back(page); });
        wxTEST_DIALOG(Command(wxID_PRINT),
                      AnswerModal<wxGenericPrintDialog>([](wxGenericPrintDialog* dialog) {
                          return AcceptPrintDialog(dialog, 1);
                      }));
        TournamentViewPrintOut::SetPageObserver(nullptr);
        return drawn;
    }
};

// The pages of a landscape PostScript file as upright pictures (ghostscript draws the turned
// page on a portrait sheet): "<name>-<page>.png" in the screenshots folder.
int SaveUprightPages(const std::string& ps, const std::string& name) {
    const std::string folder = std::string(RH_BINARY_DIR) + "/screenshots";
    const std::string pattern = folder + "/" + name + "-%d.png";
    if (RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r60",
                    "-sOutputFile=" + pattern, ps}) != 0) {
        return 0;
    }
    int pages = 0;
    for (int page = 1;; ++page) {
        const std::string png = folder + "/" + name + "-" + std::to_string(page) + ".png";
        if (!testenv::FileExists(png)) break;
        wxImage image(png, wxBITMAP_TYPE_PNG);
        if (!image.IsOk()) break;
        image.Rotate90(true).SaveFile(png, wxBITMAP_TYPE_PNG);
        ++pages;
    }
    return pages;
}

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
    EXPECT_NE(std::string::npos, text.find("(x)")) << "the ninth cell is printed too";

    // The pages as pictures for the eye.
    ASSERT_EQ(0, RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                             "-r60", "-sOutputFile=" + folder + "/standings-print-%d.png", ps}));
    EXPECT_TRUE(testenv::FileExists(folder + "/standings-print-1.png"));
    EXPECT_TRUE(testenv::FileExists(folder + "/standings-print-2.png"));
}

// Printed in landscape through the toolkit's printer: one scale for both axes, the same column
// widths on every page, every column on the sheet. The pages are kept as pictures.
TEST_F(PrintTest, LandscapeStandingsKeepTheirColumnsOnEveryPageAndFitTheSheet) {
    testenv::UsePostScriptPrinting();
    const std::string folder = std::string(RH_BINARY_DIR) + "/screenshots";
    wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    struct Case {
        const char* name;
        bool individual;
        int columns;
        std::vector<std::string> printed;  // texts that must be on the sheets
    } cases[] = {
        {"standings-team-print", false, 9, {"(Total Pts)", "Tie Breaker", "(x)", "( 900)"}},
        {"standings-individual-print",
         true,
         16,
         {"(Special)", "(Bonus Attempts)", "( 600)", "(100.00)",
          "(Bartholomew Montgomery-Smythe)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.individual) {
            ShowIndividualStandings();
        } else {
            ShowStandings(kPageTeamStandings);
        }
        const std::string ps = folder + "/" + c.name + ".ps";
        std::remove(ps.c_str());
        view_->GetPrintData().SetFilename(ps);
        view_->GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
        view_->GetPrintData().SetOrientation(wxPORTRAIT);  // the command turns it

        std::vector<TournamentViewPrintOut::DrawnPage> drawn = PrintThroughThePrinter();
        ASSERT_EQ(2u, drawn.size()) << "35 rows: two pages";
        EXPECT_EQ(1, drawn[0].page);
        EXPECT_EQ(2, drawn[1].page);
        EXPECT_EQ(static_cast<size_t>(c.columns), drawn[0].columnWidths.size());
        EXPECT_EQ(drawn[0].columnWidths, drawn[1].columnWidths);
        for (const TournamentViewPrintOut::DrawnPage& page : drawn) {
            EXPECT_DOUBLE_EQ(page.scaleX, page.scaleY) << page.page;
            EXPECT_GT(page.logicalWidth, page.logicalHeight) << "landscape";
            EXPECT_GE(page.logicalHeight, GridPrintLayout::kPageHeight);
            EXPECT_LE(page.rightEdge, page.logicalWidth - GridPrintLayout::kMargin) << page.page;
        }

        const std::string text = testenv::ReadFile(ps);
        EXPECT_NE(std::string::npos, text.find("%%Orientation: Landscape"));
        EXPECT_NE(std::string::npos, text.find("%%DocumentPaperSizes: Letter"));
        EXPECT_EQ(2, testenv::CountOf(text, "%%Page: "));
        for (const std::string& printed : c.printed) {
            EXPECT_NE(std::string::npos, text.find(printed)) << printed;
        }
        EXPECT_EQ(2, SaveUprightPages(ps, c.name));
    }
}

// A print file without a folder of its own goes to the default directory, not into the
// working folder.
TEST_F(PrintTest, APrintFileWithoutAFolderLandsInTheDefaultDirectory) {
    testenv::UsePostScriptPrinting();
    const std::string folder = testenv::Root() + "/documents";
    wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    gConfig->Set(kConfigDefaultDir, folder);
    ShowStandings(kPageTeamStandings);
    struct Case {
        const char* set;
        const char* expected;
    } cases[] = {{"", "Printout.ps"}, {"standings.ps", "standings.ps"}};
    for (const Case& c : cases) {
        view_->GetPrintData().SetFilename(c.set);
        view_->GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
        PrintThroughThePrinter();
        const std::string expected = folder + "/" + c.expected;
        EXPECT_EQ(expected, view_->GetPrintData().GetFilename().utf8_string()) << c.set;
        EXPECT_NE(std::string::npos, testenv::ReadFile(expected).find("Senior Prelims")) << c.set;
        EXPECT_FALSE(testenv::FileExists(c.expected)) << "nothing in the working folder";
    }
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
