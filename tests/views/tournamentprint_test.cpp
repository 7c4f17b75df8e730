// Printing the tournament window's standings: the page layout with a fixed text measure, the
// print-out rendered to a PostScript file whose pages ghostscript turns into PNG artifacts,
// printing in landscape through the toolkit's printer to a file, and the preview frame.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/grid.h>
#include <wx/gtk/print.h>
#include <wx/image.h>
#include <wx/printdlg.h>

#include <algorithm>
#include <cstdio>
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
        {30, 9, 1, 1 + 9 + 30 * 9, 6},     // exactly 30 rows: one full page, none blank
        {31, 9, 2, 1 + 9 + 9, 1},          // the 31st row alone, all nine cells
        {60, 9, 2, 1 + 9 + 30 * 9, 6},     // two full pages
        {12, 16, 1, 1 + 16 + 12 * 16, 3},  // sixteen labels and cells a row; rules at 0, 5, 10
    };
    for (const Case& c : cases) {
        GridPrintContent content = Content(c.rows, c.columns);
        GridPrintLayout layout(content, measure);
        EXPECT_EQ(c.pages, GridPrintLayout::PageCount(c.rows)) << c.rows;
        EXPECT_EQ(c.pages, layout.PageCount()) << c.rows;
        std::vector<GridPrintItem> last = layout.Page(c.pages);
        EXPECT_EQ(c.lastPageTexts, Count(last, GridPrintItem::Kind::kText)) << c.rows;
        EXPECT_EQ(c.lastPageRules, Count(last, GridPrintItem::Kind::kLine)) << c.rows;
        EXPECT_TRUE(layout.Page(c.pages + 1).empty());
        EXPECT_TRUE(layout.Page(0).empty());
    }
}

// The layout on Letter paper at 100 pixels an inch (one pixel a logical unit at the page's own
// size), the margin of half an inch taken off every side.
GridPrintSheet LetterSheet(bool landscape) {
    GridPrintSheet sheet;
    sheet.unit = 1;
    sheet.left = 50;
    sheet.top = 50;
    sheet.width = (landscape ? 1100 : 850) - 100;
    sheet.height = (landscape ? 850 : 1100) - 100;
    return sheet;
}

// Everything a page draws lies inside the sheet's area at the fitted scale.
void ExpectInside(const GridPrintLayout& layout, const GridPrintFit& fit,
                  const GridPrintSheet& sheet, int rows) {
    auto x = [&](double logical) { return (logical - fit.originX) * fit.scale; };
    auto y = [&](double logical) { return (logical - fit.originY) * fit.scale; };
    EXPECT_NEAR(sheet.left, x(layout.ContentLeft()), 1e-6);
    EXPECT_NEAR(sheet.top, y(layout.ContentTop()), 1e-6);
    EXPECT_LE(x(layout.ContentRight()), sheet.left + sheet.width + 1e-6);
    EXPECT_LE(y(layout.ContentBottom(rows)), sheet.top + sheet.height + 1e-6);
}

// A page keeps its own size when it fits; it shrinks, the same on both axes, until its columns
// and 30 rows fit; shrunk for its columns it holds as many rows as the sheet's height takes.
TEST(GridPrintLayout, PagesFitInsideTheMarginsAndFillTheSheet) {
    FixedMeasure measure;  // lines 24 high: 30 rows and the heading take 50 + 31 * 24 - 5 = 789
    struct Case {
        const char* name;
        bool landscape;
        int wideCell;     // width of one cell of column 1 (10 a character), 0 for none
        double scale;     // expected
        int rowsPerPage;  // expected
    } cases[] = {
        // 750 x 1000 inside the margins; the content 750 wide and 789 high fits as it is.
        {"portrait, narrow", false, 0, 1.0, 30},
        // 1000 x 750: 30 rows need 789, so the page shrinks to 750 / 789.
        {"landscape, narrow", true, 0, 750.0 / 789, 30},
        // The columns end at 55 + 20 + 10 + 1500 + 10 + 20 = 1615, 1565 from the left rule: the
        // page
        // shrinks to 750 / 1565 and then holds (1000 / scale - 45) / 24 - 1 rows.
        {"portrait, wide", false, 1500, 750.0 / 1565, 0},
        {"landscape, wide", true, 1500, 1000.0 / 1565, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridPrintContent content = Content(100, 3);
        if (c.wideCell > 0) content.cells[7][1] = std::string(c.wideCell / 10, 'w');
        GridPrintLayout layout(content, measure);
        const GridPrintSheet sheet = LetterSheet(c.landscape);
        const GridPrintFit fit = layout.Fit(sheet);
        EXPECT_NEAR(c.scale, fit.scale, 1e-9);
        int rows = c.rowsPerPage;
        if (rows == 0) {
            rows = static_cast<int>((sheet.height / fit.scale - 45) / 24) - 1;
            EXPECT_GT(rows, 30) << "a shrunk page is filled";
        }
        EXPECT_EQ(rows, fit.rowsPerPage);
        ExpectInside(layout, fit, sheet, fit.rowsPerPage);
        // One row more would reach beyond the bottom margin.
        if (c.rowsPerPage == 0) {
            EXPECT_GT((layout.ContentBottom(rows + 1) - fit.originY) * fit.scale,
                      sheet.top + sheet.height);
        }
        layout.SetRowsPerPage(fit.rowsPerPage);
        EXPECT_EQ((100 + rows - 1) / rows, layout.PageCount());
    }

    // A long title widens the page as a wide column does.
    GridPrintContent titled = Content(3, 3);
    titled.title = std::string(60, 'T');  // 20 a character in the title font: 1200
    GridPrintLayout layout(titled, measure);
    EXPECT_EQ(100 + 1200, layout.ContentRight());
    const GridPrintFit fit = layout.Fit(LetterSheet(false));
    ExpectInside(layout, fit, LetterSheet(false), 3);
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
    // A team standings page of 35 teams (or as many as given), as the standings page fills the
    // grid (with "x" as the manual tie-breaker).
    void ShowStandings(int page, int teams = 35) {
        view_->SetPage(page, "Senior Prelims");
        wxGrid* grid = view_->GetGrid();
        view_->ClearGrid();
        const std::vector<std::string>& labels = TeamStandingsLabels();
        grid->InsertCols(0, 9);
        for (int c = 0; c < 9; ++c) grid->SetColLabelValue(c, wxString::FromUTF8(labels[c]));
        grid->InsertRows(0, teams);
        for (int r = 0; r < teams; ++r) {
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

    // An individual standings page of 35 quizzers (or as many as given) in the page's sixteen
    // columns.
    void ShowIndividualStandings(int quizzers = 35) {
        view_->SetPage(kPageIndividualStandings, "Senior Prelims");
        wxGrid* grid = view_->GetGrid();
        view_->ClearGrid();
        const std::vector<std::string>& labels = IndividualStandingsLabels();
        grid->InsertCols(0, 16);
        for (int c = 0; c < 16; ++c) grid->SetColLabelValue(c, wxString::FromUTF8(labels[c]));
        grid->InsertRows(0, quizzers);
        for (int r = 0; r < quizzers; ++r) {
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
    std::vector<TournamentViewPrintOut::DrawnPage> PrintThroughThePrinter(int copies = 1) {
        std::vector<TournamentViewPrintOut::DrawnPage> drawn;
        TournamentViewPrintOut::SetPageObserver(
            [&drawn](const TournamentViewPrintOut::DrawnPage& page) { drawn.push_back(page); });
        wxTEST_DIALOG(Command(wxID_PRINT),
                      AnswerModal<wxGenericPrintDialog>([copies](wxGenericPrintDialog* dialog) {
                          return AcceptPrintDialog(dialog, copies);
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
    // Pictures an earlier run left would be counted as pages of this one.
    for (int page = 1;
         std::remove((folder + "/" + name + "-" + std::to_string(page) + ".png").c_str()) == 0;
         ++page) {
    }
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

// Pictures of printed pages are made at this resolution.
constexpr int kPictureDpi = 60;

// The drawn box of a page lies on its sheet, inside the margin of half an inch on every side.
void ExpectInsideTheMargins(const TournamentViewPrintOut::DrawnPage& page) {
    const int margin = static_cast<int>(page.pixelsPerInch / 2) - 1;
    EXPECT_GE(page.drawn.GetLeft() - page.paper.GetLeft(), margin) << page.page;
    EXPECT_GE(page.drawn.GetTop() - page.paper.GetTop(), margin) << page.page;
    EXPECT_GE(page.paper.GetRight() - page.drawn.GetRight(), margin) << page.page;
    EXPECT_GE(page.paper.GetBottom() - page.drawn.GetBottom(), margin) << page.page;
}

// The box of a picture's ink (anything not near white); empty for a blank picture.
wxRect InkBox(const wxImage& image) {
    int left = image.GetWidth();
    int top = image.GetHeight();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 &&
                image.GetBlue(x, y) > 200) {
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return wxRect();
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// The ink of a printed page stays inside the margins: a text cut at the paper's edge, or
// drawn where a printer cannot print, would reach into them. The toolkit's own PostScript draws
// its text a little off the box it measures, so its pages are held to the margin of a printer
// that cannot print the outer quarter inch (plus a pixel) instead. The ink box, in pixels.
constexpr double kMarginInches = 0.5;
constexpr double kPostScriptMarginInches = 0.26;
wxRect ExpectInkInsideTheMargins(const std::string& png, int dpi,
                                 double marginInches = kMarginInches) {
    wxImage image(png, wxBITMAP_TYPE_PNG);
    EXPECT_TRUE(image.IsOk()) << png;
    if (!image.IsOk()) return wxRect();
    const wxRect ink = InkBox(image);
    EXPECT_FALSE(ink.IsEmpty()) << png;
    // Less a pixel's rounding.
    const int margin = static_cast<int>(dpi * marginInches) - 1;
    EXPECT_GE(ink.GetLeft(), margin) << png;
    EXPECT_GE(ink.GetTop(), margin) << png;
    EXPECT_GE(image.GetWidth() - 1 - ink.GetRight(), margin) << png;
    EXPECT_GE(image.GetHeight() - 1 - ink.GetBottom(), margin) << png;
    return ink;
}

TEST_F(PrintTest, StandingsPrintToAPostScriptFileWhosePagesAreKeptAsPictures) {
    ShowStandings(kPageTeamStandings, 70);
    const std::string folder = std::string(RH_BINARY_DIR) + "/screenshots";
    wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    const std::string ps = folder + "/standings-print.ps";
    std::remove(ps.c_str());
    wxPrintData data;
    data.SetFilename(ps);
    data.SetPrintMode(wxPRINT_MODE_FILE);
    // Portrait: the toolkit's PostScript output turns a landscape page off the sheet when it
    // is not printed through a printer.
    data.SetOrientation(wxPORTRAIT);
    data.SetPaperId(wxPAPER_LETTER);
    std::vector<TournamentViewPrintOut::DrawnPage> drawn;
    TournamentViewPrintOut::SetPageObserver(
        [&drawn](const TournamentViewPrintOut::DrawnPage& page) { drawn.push_back(page); });
    int maxPage = 0;
    {
        // The print-out drives a PostScript device context page by page, as a printer run
        // does.
        wxPostScriptDC dc(data);
        ASSERT_TRUE(dc.IsOk());
        TournamentViewPrintOut printout("Printout");
        printout.SetDC(&dc);
        printout.OnPreparePrinting();
        int minPage = 0;
        int from = 0;
        int to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        ASSERT_TRUE(printout.OnBeginDocument(from, to));
        for (int page = from; printout.HasPage(page) && page <= to; ++page) {
            dc.StartPage();
            EXPECT_TRUE(printout.OnPrintPage(page));
            dc.EndPage();
        }
        printout.OnEndDocument();
        printout.SetDC(nullptr);
    }
    TournamentViewPrintOut::SetPageObserver(nullptr);
    ASSERT_FALSE(drawn.empty());
    // The nine columns are wider than the portrait sheet: the page shrinks and takes more
    // than 30 rows.
    EXPECT_LT(30, drawn[0].rowsPerPage);
    EXPECT_EQ((70 + drawn[0].rowsPerPage - 1) / drawn[0].rowsPerPage, maxPage);
    EXPECT_EQ(static_cast<size_t>(maxPage), drawn.size());
    const std::string text = testenv::ReadFile(ps);
    EXPECT_EQ(maxPage, testenv::CountOf(text, "%%Page: "));
    EXPECT_NE(std::string::npos, text.find("Senior Prelims"));
    EXPECT_NE(std::string::npos, text.find("Alexandria Christian Academy"));
    EXPECT_NE(std::string::npos, text.find("(x)")) << "the ninth cell is printed too";

    // The pages as pictures for the eye.
    ASSERT_EQ(0, RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                             "-r" + std::to_string(kPictureDpi),
                             "-sOutputFile=" + folder + "/standings-print-%d.png", ps}));
    for (int page = 1; page <= maxPage; ++page) {
        ExpectInkInsideTheMargins(folder + "/standings-print-" + std::to_string(page) + ".png",
                                  kPictureDpi, kPostScriptMarginInches);
    }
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
        ASSERT_FALSE(drawn.empty());
        const int pages = drawn[0].pages;
        EXPECT_EQ((35 + drawn[0].rowsPerPage - 1) / drawn[0].rowsPerPage, pages);
        ASSERT_EQ(static_cast<size_t>(pages), drawn.size());
        EXPECT_EQ(static_cast<size_t>(c.columns), drawn[0].columnWidths.size());
        for (const TournamentViewPrintOut::DrawnPage& page : drawn) {
            EXPECT_EQ(drawn[0].columnWidths, page.columnWidths) << "the same columns on every page";
            EXPECT_DOUBLE_EQ(page.scaleX, page.scaleY) << page.page;
            EXPECT_GT(page.paper.width, page.paper.height) << "landscape";
            ExpectInsideTheMargins(page);
        }

        const std::string text = testenv::ReadFile(ps);
        EXPECT_NE(std::string::npos, text.find("%%Orientation: Landscape"));
        EXPECT_NE(std::string::npos, text.find("%%DocumentPaperSizes: Letter"));
        EXPECT_EQ(pages, testenv::CountOf(text, "%%Page: "));
        for (const std::string& printed : c.printed) {
            EXPECT_NE(std::string::npos, text.find(printed)) << printed;
        }
        ASSERT_EQ(pages, SaveUprightPages(ps, c.name));
        for (int page = 1; page <= pages; ++page) {
            ExpectInkInsideTheMargins(folder + "/" + c.name + "-" + std::to_string(page) + ".png",
                                      kPictureDpi, kPostScriptMarginInches);
        }
    }
}

// A print run reads the grid once, however many pages and copies it prints.
TEST_F(PrintTest, APrintRunReadsTheGridOnce) {
    testenv::UsePostScriptPrinting();
    const std::string ps = testenv::Root() + "/copies.ps";
    view_->GetPrintData().SetFilename(ps);
    view_->GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
    ShowIndividualStandings(200);
    int reads = 0;
    TournamentViewPrintOut::SetGridReadObserver([&reads] { ++reads; });
    std::vector<TournamentViewPrintOut::DrawnPage> drawn = PrintThroughThePrinter(2);
    TournamentViewPrintOut::SetGridReadObserver(nullptr);
    ASSERT_FALSE(drawn.empty());
    EXPECT_LE(3, drawn[0].pages) << "200 rows on several pages";
    EXPECT_EQ(static_cast<size_t>(2 * drawn[0].pages), drawn.size()) << "two copies";
    EXPECT_EQ(1, reads);
}

// The desktop's print dialog (GTK) answered as the operator does: once it shows the "Print to
// File" printer, the settings it offers are noted, the page is turned to portrait when asked,
// and OK is pressed. Cancelled when the printer has not come within a minute.
class DesktopPrintDialog {
  public:
    explicit DesktopPrintDialog(bool portrait) : portrait_(portrait) {
        source_ = g_timeout_add(kPollMs, &DesktopPrintDialog::Poke, this);
    }
    ~DesktopPrintDialog() {
        if (source_ != 0) g_source_remove(source_);
    }
    DesktopPrintDialog(const DesktopPrintDialog&) = delete;
    DesktopPrintDialog& operator=(const DesktopPrintDialog&) = delete;

    // The file the dialog offered, as a URI; empty when it was not answered.
    std::string offeredFile;

  private:
    static constexpr int kPollMs = 50;
    static constexpr int kPatience = 60000 / kPollMs;

    static gboolean Poke(gpointer data) {
        auto* self = static_cast<DesktopPrintDialog*>(data);
        GtkPrintUnixDialog* dialog = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* window = windows; window != nullptr; window = window->next) {
            if (GTK_IS_PRINT_UNIX_DIALOG(window->data)) {
                dialog = GTK_PRINT_UNIX_DIALOG(window->data);
            }
        }
        g_list_free(windows);
        if (dialog == nullptr) return TRUE;
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        if (printer == nullptr || std::string(gtk_printer_get_name(printer)) != "Print to File") {
            if (++self->tries_ > kPatience) {
                self->source_ = 0;
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
                return FALSE;
            }
            return TRUE;
        }
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
        const gchar* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
        self->offeredFile = uri != nullptr ? uri : "";
        g_object_unref(settings);
        if (self->portrait_) {
            GtkPageSetup* setup = gtk_page_setup_copy(gtk_print_unix_dialog_get_page_setup(dialog));
            gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
            gtk_print_unix_dialog_set_page_setup(dialog, setup);
            g_object_unref(setup);
        }
        self->source_ = 0;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return FALSE;
    }

    bool portrait_;
    guint source_ = 0;
    int tries_ = 0;
};

std::string FileUri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri != nullptr ? uri : "";
    g_free(uri);
    return text;
}

// The text ghostscript reads off one page of a PDF file.
std::string PageText(const std::string& pdf, int page) {
    const std::string out = testenv::Root() + "/page.txt";
    std::remove(out.c_str());
    EXPECT_EQ(0, RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite",
                             "-dFirstPage=" + std::to_string(page),
                             "-dLastPage=" + std::to_string(page), "-sOutputFile=" + out, pdf}));
    return testenv::ReadFile(out);
}

// Printed to a PDF file through the desktop's print dialog as the operator prints: the dialog
// offers the file in the default directory; the team and the individual standings in landscape
// (the window's Print) and turned to portrait in the dialog. The pages are kept as pictures
// ("pdf-<page kind>-<orientation>-<page>.png"); on page 1 and the last page the ink stays inside
// the margins and every heading is printed whole, and the portrait individual standings fill
// their pages.
TEST_F(PrintTest, StandingsPrintToAPdfThroughTheDesktopsPrintDialog) {
    const char* kName = "PrintTest.StandingsPrintToAPdfThroughTheDesktopsPrintDialog";
    if (testenv::PostScriptPrintingInUse()) {
        // This process prints through the toolkit's own PostScript now: the test runs alone.
        EXPECT_EQ(0, RunProgram({"/proc/self/exe", std::string("--gtest_filter=") + kName}));
        return;
    }
    const std::string documents = testenv::Root() + "/documents";
    const std::string pictures = std::string(RH_BINARY_DIR) + "/screenshots";
    wxFileName::Mkdir(documents, 0755, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(pictures, 0755, wxPATH_MKDIR_FULL);
    gConfig->Set(kConfigDefaultDir, documents);
    // The operator's printer.
    view_->GetPrintData().SetPrinterName("Print to File");
    struct Case {
        const char* name;
        bool individual;
        int rows;
        bool portrait;
        const char* lastHeading;
    } cases[] = {
        {"pdf-team-landscape", false, 70, false, "Tie Breaker (Manual)"},
        {"pdf-individual-landscape", true, 200, false, "Special"},
        {"pdf-team-portrait", false, 70, true, "Tie Breaker (Manual)"},
        {"pdf-individual-portrait", true, 200, true, "Special"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.individual) {
            ShowIndividualStandings(c.rows);
        } else {
            ShowStandings(kPageTeamStandings, c.rows);
        }
        // The first run prints to the file the dialog offers; later ones to a file the
        // operator names.
        std::string pdf = documents + "/Printout.pdf";
        if (!first) {
            pdf = documents + "/" + c.name + ".pdf";
            view_->GetPrintData().ConvertToNative();
            auto* native =
                dynamic_cast<wxGtkPrintNativeData*>(view_->GetPrintData().GetNativeData());
            ASSERT_NE(nullptr, native);
            gtk_print_settings_set(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_URI,
                                   FileUri(pdf).c_str());
        }
        std::remove(pdf.c_str());
        std::vector<TournamentViewPrintOut::DrawnPage> drawn;
        TournamentViewPrintOut::SetPageObserver(
            [&drawn](const TournamentViewPrintOut::DrawnPage& page) { drawn.push_back(page); });
        {
            DesktopPrintDialog dialog(c.portrait);
            Command(wxID_PRINT);
            EXPECT_EQ(FileUri(pdf), dialog.offeredFile);
        }
        TournamentViewPrintOut::SetPageObserver(nullptr);
        first = false;
        ASSERT_FALSE(drawn.empty());
        const int pages = drawn[0].pages;
        EXPECT_EQ(static_cast<size_t>(pages), drawn.size());
        EXPECT_EQ((c.rows + drawn[0].rowsPerPage - 1) / drawn[0].rowsPerPage, pages);
        for (const TournamentViewPrintOut::DrawnPage& page : drawn) ExpectInsideTheMargins(page);

        ASSERT_TRUE(testenv::FileExists(pdf)) << pdf;
        // The pictures of an earlier run go first, so that those made now tell the pages.
        for (int page = 1;
             testenv::FileExists(pictures + "/" + c.name + "-" + std::to_string(page) + ".png");
             ++page) {
            std::remove((pictures + "/" + c.name + "-" + std::to_string(page) + ".png").c_str());
        }
        const std::string pattern = pictures + "/" + c.name + "-%d.png";
        ASSERT_EQ(0,
                  RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                              "-r" + std::to_string(kPictureDpi), "-sOutputFile=" + pattern, pdf}));
        for (int page : {1, pages}) {
            SCOPED_TRACE(page);
            const std::string png = pictures + "/" + c.name + "-" + std::to_string(page) + ".png";
            const wxRect ink = ExpectInkInsideTheMargins(png, kPictureDpi);
            wxImage image(png, wxBITMAP_TYPE_PNG);
            EXPECT_EQ(c.portrait, image.GetHeight() > image.GetWidth());
            const std::string text = PageText(pdf, page);
            EXPECT_NE(std::string::npos, text.find("Senior Prelims"));
            EXPECT_NE(std::string::npos, text.find(c.lastHeading)) << text.substr(0, 400);
            if (c.individual && c.portrait && page < pages) {
                // A full page reaches down to the bottom margin, less a row or so.
                EXPECT_GE(ink.GetBottom(), image.GetHeight() - kPictureDpi) << "page filled";
            }
        }
        EXPECT_FALSE(
            testenv::FileExists(pictures + "/" + c.name + "-" + std::to_string(pages + 1) + ".png"))
            << "no blank last page";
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
