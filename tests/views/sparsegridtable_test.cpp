/*
 * Checks the table behind a grid in both ways it can fill a cell: from text written into it, and,
 * once a mode is set, from the registered games, schedule entries or statistic that the row stands
 * for. The tests read cells as text through GetValue and compare whole rows, so a shifted column
 * shows at once. Modes that use row ids look up a registry by index, so those tests register their
 * objects first and take them out again at the end. The structural tests insert and delete rows
 * and columns and check that texts and colours move along.
 */
#include "views/sparsegridtable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/tournamentfixture.h"
#include "model/tournamentofficeview.h"
#include "support/propitems.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/scopedtimezone.h"

namespace {

std::string Cell(SparseGridTable& table, int row, int column) {
    return table.GetValue(row, column).ToStdString();
}

// Reads the row cell by cell. Several tests ask for one column more than the mode fills, so the ""
// at the end of the expected row also checks that nothing is shown beyond the last column.
std::vector<std::string> Row(SparseGridTable& table, int row, int columns) {
    std::vector<std::string> cells;
    for (int column = 0; column < columns; ++column) cells.push_back(Cell(table, row, column));
    return cells;
}

// Registered games and schedule entries of one test, taken out of the registries and freed at
// its end.
class RegistryTable : public testing::Test {
  protected:
    // The body of a destructor runs before the members are destroyed, so the registries are
    // emptied while the objects they point to still exist.
    ~RegistryTable() override { tournamenttest::Tournament::EmptyRegistries(); }
    // The game's place in the registry follows the order of the calls: the first game added has
    // index 0, which is what the row ids refer to. tdrri is a separate number, by which a
    // statistic names the game. The returned pointer stays owned by games_.
    TDRRInfo* AddGame(const std::string& room, const std::string& round, int32_t tdrri) {
        games_.push_back(std::make_unique<TDRRInfo>("Spring", "Senior", room, round, "key", tdrri));
        TDRRInfo::Add(games_.back().get());
        return games_.back().get();
    }
    std::vector<std::unique_ptr<TDRRInfo>> games_;
    std::vector<std::unique_ptr<ScheduleInfo>> entries_;
};

TEST(SparseGridTable, StoredCellsMoveWithInsertedAndDeletedRowsAndColumns) {
    SparseGridTable table(10, 10);
    for (auto [row, column] : {std::pair{2, 1}, {3, 1}, {4, 1}, {5, 1}}) {
        table.SetValue(row, column, wxString::Format("r%dc%d", row, column));
    }
    // Two rows go in before row 3: row 2 stays, row 3 becomes 5 and row 5 becomes 7, while the new
    // row 3 is empty.
    ASSERT_TRUE(table.InsertRows(3, 2));
    EXPECT_EQ(12, table.GetNumberRows());
    EXPECT_EQ("r2c1", Cell(table, 2, 1));
    EXPECT_EQ("r5c1", Cell(table, 7, 1));
    EXPECT_TRUE(table.IsEmptyCell(3, 1));
    EXPECT_EQ("r3c1", Cell(table, 5, 1));

    SparseGridTable deleting(10, 10);
    for (int row : {2, 3, 4, 5}) deleting.SetValue(row, 1, wxString::Format("r%d", row));
    // Row 5 closes up to row 3 (5 - 2), and row 2, above the cut, keeps its place.
    ASSERT_TRUE(deleting.DeleteRows(3, 2));
    EXPECT_EQ(8, deleting.GetNumberRows());
    EXPECT_EQ((std::vector<std::string>{"", "", "r2", "r5", "", ""}),
              (std::vector<std::string>{Cell(deleting, 0, 1), Cell(deleting, 1, 1),
                                        Cell(deleting, 2, 1), Cell(deleting, 3, 1),
                                        Cell(deleting, 4, 1), Cell(deleting, 5, 1)}));
    EXPECT_EQ(2u, deleting.StoredCellCount()) << "rows 3 and 4 are dropped";

    SparseGridTable columns(3, 4);
    for (int column = 0; column < 4; ++column) columns.SetValue(1, column, "x");
    // The cells from column 1 on move right by one, so the last "x" goes from column 3 to column
    // 4.
    ASSERT_TRUE(columns.InsertCols(1, 1));
    EXPECT_EQ(5, columns.GetNumberCols());
    EXPECT_TRUE(columns.IsEmptyCell(1, 1));
    EXPECT_EQ("x", Cell(columns, 1, 4));
    // Column 0 is deleted five times, once for each of the 4 + 1 columns, so the stored cells must
    // go with them.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(columns.DeleteCols(0, 1));
    EXPECT_EQ(0, columns.GetNumberCols());
    EXPECT_EQ(0u, columns.StoredCellCount());
    // Deleting where nothing is left, or 7 rows where there are 3, is cut to what exists. Only the
    // counts are checked, not the returned values.
    columns.DeleteCols(0, 1);
    columns.DeleteRows(0, 7);
    EXPECT_EQ(0, columns.GetNumberCols()) << "never below 0";
    EXPECT_EQ(0, columns.GetNumberRows());
}

// The colours a row is given show in every cell of the row, move with the row and go with it.
TEST(SparseGridTable, RowColoursMoveWithTheirRowsAndGoWithClear) {
    const wxColour black(0, 0, 0);
    const wxColour red(255, 0, 0);
    const wxColour white(255, 255, 255);
    SparseGridTable table(6, 3);
    table.SetRowColours(1, black, red);
    table.SetRowColours(2, black, white);
    table.SetRowColours(4, black, red);
    table.SetRowColours(9, black, red);  // no such row
    // The background of each row, "-" without colours of its own.
    auto backgrounds = [&] {
        std::string text;
        for (int row = 0; row < table.GetNumberRows(); ++row) {
            // GetAttr hands over a reference that the caller must give back, hence the DecRef
            // below. A row without colours gives a null pointer, which has nothing to release.
            wxGridCellAttr* attr = table.GetAttr(row, 2, wxGridCellAttr::Any);
            if (attr == nullptr) {
                text += "-";
                continue;
            }
            EXPECT_EQ(black, attr->GetTextColour());
            text += attr->GetBackgroundColour() == red ? "r" : "w";
            attr->DecRef();
        }
        return text;
    };
    EXPECT_EQ("-rw-r-", backgrounds());
    // The white row moves from 2 to 4 and the second red one from 4 to 6; the two new rows have no
    // colours, and red row 1 lies above the insertion.
    ASSERT_TRUE(table.InsertRows(2, 2));
    EXPECT_EQ("-r--w-r-", backgrounds());
    // Rows 0 to 2 go, the first red row among them; white moves from 4 to 1 and red from 6 to 3.
    ASSERT_TRUE(table.DeleteRows(0, 3));
    EXPECT_EQ("-w-r-", backgrounds());
    // Rows added at the end and taken from it.
    ASSERT_TRUE(table.InsertRows(5, 2));
    table.SetRowColours(6, black, white);
    EXPECT_EQ("-w-r--w", backgrounds());
    // Only four of the ten rows asked for exist from row 3 on, so three rows remain.
    ASSERT_TRUE(table.DeleteRows(3, 10));
    EXPECT_EQ("-w-", backgrounds());
    table.Clear();
    // New rows after Clear must come without colours: had the white of the old row 1 been kept, it
    // would show here again.
    ASSERT_TRUE(table.InsertRows(0, 3));
    EXPECT_EQ("---", backgrounds());
}

TEST(SparseGridTable, StoredModeKeepsOnlyWrittenCellsAndClearEmptiesThem) {
    SparseGridTable table(10, 10);
    EXPECT_EQ(0, table.GetMode());
    table.SetValue(0, 0, "North 7");
    table.SetValue(0, 0, "North 8");
    // Writing an empty text still stores a cell. The count below is therefore 2: (0, 0), written
    // twice but held once, and (4, 9).
    table.SetValue(4, 9, "");
    EXPECT_EQ("North 8", Cell(table, 0, 0));
    EXPECT_FALSE(table.IsEmptyCell(0, 0));
    EXPECT_TRUE(table.IsEmptyCell(4, 9)) << "an empty text is an empty cell";
    EXPECT_TRUE(table.IsEmptyCell(1, 1));
    EXPECT_EQ(2u, table.StoredCellCount());
    table.SetColLabelValue(0, "Bldg/Room");
    table.SetMode(kPageRooms, {4, 5});
    table.Clear();
    EXPECT_EQ(0, table.GetNumberRows());
    EXPECT_EQ(0, table.GetNumberCols());
    EXPECT_EQ(0u, table.StoredCellCount());
    EXPECT_EQ("Bldg/Room", table.GetColLabelValue(0)) << "labels stay";
    EXPECT_EQ((std::vector<int>{4, 5}), table.GetIds()) << "ids stay";
}

TEST(SparseGridTable, LabelsFillUpToTheLabelledColumn) {
    SparseGridTable table(10, 10);
    EXPECT_EQ("3", table.GetColLabelValue(3));
    // Column 0 and 1 have no label of their own yet, so they show their numbers, just as column 3
    // does beyond the last label.
    table.SetColLabelValue(2, "Room");
    EXPECT_EQ("1", table.GetColLabelValue(0));
    EXPECT_EQ("2", table.GetColLabelValue(1));
    EXPECT_EQ("Room", table.GetColLabelValue(2));
    EXPECT_EQ("3", table.GetColLabelValue(3)) << "unlabelled again";
    // A later label for a column that was only filled up replaces the number and leaves the others
    // alone.
    table.SetColLabelValue(0, "Tournament");
    EXPECT_EQ("Tournament", table.GetColLabelValue(0));
    EXPECT_EQ("Room", table.GetColLabelValue(2));
}

TEST_F(RegistryTable, GamesModeReadsTheGameOfEachRowId) {
    TDRRInfo* done = AddGame("Room 1", "3", 2);
    done->SetDone(true);
    done->SetQuestion(21);
    done->SetInformation("audited");
    TDRRInfo* selected = AddGame("Room 2", "4", 3);
    selected->SetDataOk(true);
    selected->SetSelected(true);

    SparseGridTable table(10, 10);
    // Row 0 shows the game at index 1 and row 1 the one at index 0, so the rows follow the ids and
    // not the registry. Index 7 lies beyond the two games.
    table.SetMode(kPageQuizzes, {1, 0, 7});
    EXPECT_EQ(
        (std::vector<std::string>{"Spring", "Senior", "Room 2", "4", "0", "N", "Y", "Y", "", ""}),
        Row(table, 0, 10));
    // The done and data columns show Y or N, whereas the selected column shows Y or stays blank.
    EXPECT_EQ((std::vector<std::string>{"Spring", "Senior", "Room 1", "3", "21", "Y", "N", "",
                                        "audited", ""}),
              Row(table, 1, 10));
    EXPECT_EQ(std::vector<std::string>(10, ""), Row(table, 2, 10)) << "no game at index 7";
    EXPECT_EQ(std::vector<std::string>(10, ""), Row(table, 3, 10)) << "beyond the ids";
    EXPECT_TRUE(table.IsEmptyCell(0, 0)) << "computed cells are not stored";
}

TEST_F(RegistryTable, ScheduleModeReadsTheEntryOfEachRowId) {
    // The start time is shown as local time, so the zone is fixed: 1300000000 seconds is 07:06 on
    // 13 March 2011 in UTC and would read differently elsewhere.
    testenv::ScopedTimeZone zone("UTC");
    entries_.push_back(std::make_unique<ScheduleInfo>(
        1300000000, "Spring", "Senior", "Room 7", "2",
        std::vector<std::string>{"Eagles", "Hawks", "Owls"},
        std::vector<std::string>{"Quizmaster Q", "Judge J", "Keeper K"},
        std::vector<std::string>{"Prelims", "Finals"}));
    ScheduleInfo::Add(entries_.back().get());
    SparseGridTable table(10, 13);
    table.SetMode(kPageSchedule, {0});
    // Teams and officials take a cell each, but the last list is put into one cell, each name
    // quoted and separated by commas.
    EXPECT_EQ((std::vector<std::string>{"03/13/2011 07:06", "Spring", "Senior", "Room 7", "2",
                                        "Eagles", "Hawks", "Owls", "Quizmaster Q", "Judge J",
                                        "Keeper K", "\"Prelims\",\"Finals\"", ""}),
              Row(table, 0, 13));
    EXPECT_EQ(std::vector<std::string>(13, ""), Row(table, 1, 13));
}

TEST(SparseGridTable, TeamModesShowTheStatisticsTeamsInRankedOrder) {
    StatInfo statistic("Prelims");
    statistic.SetTeamQuizzes("Eagles", 8);
    statistic.SetTeamWins("Eagles", 6);
    statistic.SetTeamLosses("Eagles", 2);
    statistic.SetTeamOlympicPts("Eagles", 20);
    statistic.SetTeamModOlympicPts("Eagles", 21);
    statistic.SetTeamTotalPts("Eagles", 1240);
    statistic.SetTeamQuizzes("Hawks", 8);

    SparseGridTable table(10, 10);
    table.SetMode(kPageTeamStandings, {});
    EXPECT_EQ(std::vector<std::string>(10, ""), Row(table, 0, 10)) << "no statistic yet";
    table.SetStat(&statistic);
    // Numbers are padded on the left to a fixed width, three characters for the place and four for
    // the counts, so the spaces are part of the expected text.
    EXPECT_EQ((std::vector<std::string>{"  1", "Eagles", "   8", "   6", "   2", "  20", "  21",
                                        "1240", "Jack-Jill", ""}),
              Row(table, 0, 10));
    EXPECT_EQ("  2", Cell(table, 1, 0));
    EXPECT_EQ("Hawks", Cell(table, 1, 1));

    // The same statistic is read again, with its figures in other columns: the total moves from
    // column 7 to column 2 and the Olympic points from 5 to 7.
    table.SetMode(kPageTeamResultsByRound, {});
    EXPECT_EQ((std::vector<std::string>{"", "", "1240", "   6", "   2", "", "", "  20", "", ""}),
              Row(table, 0, 10));
}

TEST(SparseGridTable, IndividualModeMeasuresAgainstTheTeamsQuizzes) {
    tournamenttest::Tournament tournament;
    tournament.MakeModel();
    StatInfo statistic("Prelims");
    statistic.SetTeamQuizzes("Top 16", 8);
    statistic.SetTeamQuizzes("Eagles", 4);
    statistic.SetTeamQuizzes("Idle", 0);
    auto quizzer = [&](const std::string& team, const std::string& name, int score) {
        statistic.SetIndividualScore(team, name, score);
        statistic.SetIndividualRounds(team, name, 5);
        statistic.SetIndividualCorrect(team, name, 7);
        statistic.SetIndividualErrors(team, name, 1);
        statistic.SetIndividualBonusPts(team, name, 20);
        statistic.SetIndividualBonusAttempts(team, name, 3);
        statistic.SetIndividualErrs16Plus(team, name, 2);
    };
    quizzer("Top 16", "Ann", 99);
    quizzer("Eagles", "Bob", 10);
    // This team gets no quiz count above, unlike "Idle", whose count is set to 0; the two cases
    // give different divisors below.
    quizzer("Nowhere", "Cy", 7);
    quizzer("Idle", "Di", 40);
    SparseGridTable table(10, 17);
    table.SetStat(&statistic);
    table.SetMode(kPageIndividualStandings, {});
    // The rounds cell holds the quizzes the average is divided by and, in brackets, the quizzer's
    // own rounds. For Ann that is 99 / 2 = 49.50, although her team has 8 quizzes.
    EXPECT_EQ(
        (std::vector<std::string>{"  1", "Ann", "Top 16", " 2 ( 5)", "  99", "49.50", "  7", "  1",
                                  " 20", "  3", "  2", "  0", "  0", "  0", "  0", "  0", ""}),
        Row(table, 0, 17));
    struct Case {
        int row;
        std::string rounds;
        std::string average;
    } cases[] = {
        {1, " 4 ( 5)", "2.50"},  // the team's own quizzes
        {2, " 1 ( 5)", "7.00"},  // a team the statistic does not hold: 1
        {3, " 0 ( 5)", "0.00"},  // no quizzes: no average
    };
    // Bob's average is 10 / 4 = 2.50 and Cy's 7 / 1 = 7.00, so the rows are not in order of the
    // average.
    for (const Case& c : cases) {
        EXPECT_EQ(c.rounds, Cell(table, c.row, 3)) << c.row;
        EXPECT_EQ(c.average, Cell(table, c.row, 5)) << c.row;
    }

    // Neither SetMode nor SetStat is called again, so the cells must read the property each time
    // they are asked for. Ann's divisor becomes 3 (99 / 3 = 33.00) and Di's goes from 0 to 1.
    gTournamentModel->GetProperties()->Set("/Stat/Prelims/indinherit", "Districts", false);
    EXPECT_EQ(" 3 ( 5)", Cell(table, 0, 3));
    EXPECT_EQ("33.00", Cell(table, 0, 5));
    EXPECT_EQ(" 1 ( 5)", Cell(table, 3, 3));
    EXPECT_EQ("40.00", Cell(table, 3, 5));
}

TEST_F(RegistryTable, IndividualRoundModeShowsThreeColumnsPerRound) {
    AddGame("Room 1", "R1", 2);
    AddGame("Room 2", "R2", 3);
    StatInfo statistic("Prelims");
    statistic.SetIndividualRounds("Eagles", "Ann", 2);
    statistic.SetIndividualRoundScore("Eagles", "Ann", 2, 40);
    statistic.SetIndividualRoundErrors("Eagles", "Ann", 2, 1);
    // No game is registered with the number 9, so this round has a score but no round name to
    // show.
    statistic.SetIndividualRoundScore("Eagles", "Ann", 9, 20);
    statistic.SetIndividualRounds("Eagles", "Bob", 2);  // one round inherited, none listed
    statistic.SetIndividualRoundScore("Eagles", "Bob", 3, 10);
    SparseGridTable table(10, 9);
    table.SetStat(&statistic);
    table.SetMode(kPageIndividualStandingsByRound, {});
    // After place, name and team, each round takes three cells: its name, the score and the
    // errors. Errors that were not set show as 0.
    EXPECT_EQ((std::vector<std::string>{"  1", "Ann", "Eagles", "R1", "40", "1", "", "20", "0"}),
              Row(table, 0, 9))
        << "a round whose game is gone has no name";
    // Bob's only listed round fills the first group, though it is a different round from Ann's
    // first; the second group stays blank.
    EXPECT_EQ((std::vector<std::string>{"  2", "Bob", "Eagles", "R2", "10", "0", "", "", ""}),
              Row(table, 1, 9));
}

}  // namespace
