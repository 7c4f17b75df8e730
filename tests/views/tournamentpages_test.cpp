// The tournament window's tree, grid and pages under a live toolkit: nodes, selection, pop-up
// menus (recorded instead of shown), the pages' rows and columns, and pictures of the pages.

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/roomtestsupport.h"
#include "model/tournamentofficeview.h"
#include "support/bldginfo.h"
#include "support/roominfo.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "views/genericview.h"
#include "views/tournamentgrid.h"
#include "views/tournamenttreectrl.h"
#include "views/tournamentview.h"

namespace {

// Gives the texts of the direct children only, in tree order. The cookie holds the toolkit's place
// in the iteration, so the same variable has to pass from GetFirstChild to each GetNextChild. A
// node without children gives an empty vector.
std::vector<std::string> Children(wxTreeCtrl* tree, const wxTreeItemId& parent) {
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        texts.push_back(tree->GetItemText(child).ToStdString());
    }
    return texts;
}

// The calling thread's processor time.
double ThreadCpuSeconds() {
    timespec time{};
    // The clock counts from a start of its own, so one reading means little. Subtract two readings
    // taken on the same thread, as the timing test does.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Finds a direct child by its exact text, case included; the first of several equal texts wins.
// Without a match the returned id is invalid, so a caller that can miss must ask IsOk() before
// using it.
wxTreeItemId Child(wxTreeCtrl* tree, const wxTreeItemId& parent, const std::string& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        if (tree->GetItemText(child) == text) return child;
    }
    return wxTreeItemId();
}

// The tournament window over registries the test fills; pop-up menus are recorded.
class TournamentPagesTest : public testing::Test {
  protected:
    TournamentPagesTest() {
        // The registries are static and outlive a test, so they are emptied before as well as
        // after: a record left by an earlier test would otherwise turn up in this one's tree and
        // pages.
        EmptyRegistries();
        // The recorder captures this fixture, so it must be taken out again in the destructor; a
        // later pop-up would otherwise write to a dead menus_.
        TournamentGrid::SetMenuShower(
            [this](wxWindow*, const PopupMenuSpec& menu) { menus_.push_back(menu.title); });
    }
    ~TournamentPagesTest() override {
        // The windows go first, while the records they were drawn from still exist. The registries
        // are emptied next, and the vectors that own the records are destroyed only after this
        // body. Deleting a null view_ is harmless when a test made no window.
        delete gMainView;
        delete view_;
        TournamentGrid::SetMenuShower(nullptr);
        EmptyRegistries();
    }
    static void EmptyRegistries() {
        StatInfo::RetireAll();
        BldgInfo::RetireAll();
        ScheduleInfo::RetireAll();
        TDRRInfo::Clear();
        RoomInfo::Clear();
    }

    // Call this once per test, after filling the registries. The tree's branches are built from
    // what is registered by then; a statistic added later needs BuildStatNodes(). A second call
    // would lose the first window, since the destructor deletes only the one in view_.
    void MakeView() {
        view_ = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)", wxPoint(0, 0),
                                   wxSize(1100, 600), 220);
    }
    TournamentTreeCtrl* Tree() { return view_->GetTree(); }
    TournamentGrid* Grid() { return view_->GetGrid(); }
    wxTreeItemId Fixed(int index) { return Tree()->GetFixedNode(index); }
    // Looks up a statistic's own node, or with a page name the node of that page below it. The
    // statistic must be in the tree when a page is asked for, because its node becomes the parent
    // of the second search.
    wxTreeItemId StatNode(const std::string& statistic, const std::string& page = "") {
        wxTreeItemId node = Child(Tree(), Fixed(TournamentTreeCtrl::kStats), statistic);
        return page.empty() ? node : Child(Tree(), node, page);
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (int c = 0; c < Grid()->GetNumberCols(); ++c) {
            labels.push_back(Grid()->GetColLabelValue(c).ToStdString());
        }
        return labels;
    }
    // Reads the cells as displayed text from top to bottom, so comparing the result checks the row
    // count, the row order and the formatting at once.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int r = 0; r < Grid()->GetNumberRows(); ++r) {
            cells.push_back(Grid()->GetCellValue(r, column).ToStdString());
        }
        return cells;
    }

    // stats_ owns the record and the registry gets the bare pointer. Holding it through unique_ptr
    // keeps that address valid when the vector grows.
    StatInfo* AddStat(const std::string& name) {
        stats_.push_back(std::make_unique<StatInfo>(name));
        StatInfo::Add(stats_.back().get());
        return stats_.back().get();
    }
    // A statistic of teams "Team 1".. with ranked values, and quizzers with rounds 1..rounds
    // over the games 2...
    StatInfo* AddStandings(const std::string& name, int teams, int quizzers, int rounds) {
        StatInfo* statistic = AddStat(name);
        // Wins and losses add up to the 8 quizzes for up to 9 teams: Team 1 has 8 and 0, Team 4
        // has 5 and 3. Total points fall with the number too (940, 880, 820, ...), so Team 1 leads
        // by wins and by points.
        for (int t = 1; t <= teams; ++t) {
            const std::string team = "Team " + std::to_string(t);
            statistic->SetTeamQuizzes(team, 8);
            statistic->SetTeamWins(team, 9 - t);
            statistic->SetTeamLosses(team, t - 1);
            statistic->SetTeamTotalPts(team, 1000 - 60 * t);
        }
        for (int q = 1; q <= quizzers; ++q) {
            // Quizzers are dealt to the teams in turn: with 4 teams, quizzers 1 to 4 go to Teams 1
            // to 4 and quizzer 5 to Team 1 again. The modulo needs at least one team when there
            // are quizzers.
            const std::string team = "Team " + std::to_string(1 + (q - 1) % teams);
            const std::string quizzer = "Quizzer " + std::to_string(q);
            // Scores drop by 10 per quizzer (190, 180, ...), so no two are equal and Quizzer 1 is
            // expected in the first row.
            statistic->SetIndividualScore(team, quizzer, 200 - 10 * q);
            statistic->SetIndividualCorrect(team, quizzer, 12 - q % 5);
            // The number of rounds cycles through 1..rounds: with 5 rounds, quizzer 5 has five and
            // quizzer 6 has one. There must be at least as many quizzers as rounds for someone to
            // reach the full number, which sets the width of the individual page by round.
            const int own = 1 + (q - 1) % rounds;
            statistic->SetIndividualRounds(team, quizzer, own);
            for (int k = 0; k < own; ++k) {
                // Game numbers start at 2 and the scores repeat 20, 30, 40, so a quizzer with four
                // rounds gets 20, 30, 40, 20 in games 2 to 5.
                statistic->SetIndividualRoundScore(team, quizzer, 2 + k, 20 + 10 * (k % 3));
            }
        }
        return statistic;
    }
    // The number also names the round and, unless a room is given, the room: AddGame(3) makes
    // "Room 3" and "Round 3". Tests can therefore recognise a game by its room cell.
    TDRRInfo* AddGame(int32_t tdrri, const std::string& room = "") {
        games_.push_back(std::make_unique<TDRRInfo>(
            "Spring", "Senior", room.empty() ? "Room " + std::to_string(tdrri) : room,
            "Round " + std::to_string(tdrri), "key", tdrri));
        TDRRInfo::Add(games_.back().get());
        return games_.back().get();
    }

    // Declared before model_ so that these settings are in place before the model is constructed
    // and are still there when it is destroyed.
    testenv::ScopedConfig settings_{"[RallyHall]\nMainView=Nazarene\n"};
    roomtest::RoomModel model_;
    TournamentView* view_ = nullptr;
    std::vector<std::string> menus_;
    // These vectors own every record the tests register; the registries hold only pointers into
    // them. Do not erase from a vector while its registry is still filled.
    std::vector<std::unique_ptr<StatInfo>> stats_;
    std::vector<std::unique_ptr<BldgInfo>> buildings_;
    std::vector<std::unique_ptr<TDRRInfo>> games_;
    std::vector<std::unique_ptr<ScheduleInfo>> schedule_;
    std::vector<std::unique_ptr<RoomInfo>> rooms_;
};

TEST_F(TournamentPagesTest, TreeNodesInTheirOrderWithSortedBranches) {
    // The names are added out of order, so the sorted branches expected below cannot come from the
    // order of adding.
    for (const char* name : {"b-side", "Prelims", "a-side"}) AddStat(name);
    for (const char* name : {"West", "East"}) {
        buildings_.push_back(std::make_unique<BldgInfo>(name));
        BldgInfo::Add(buildings_.back().get());
    }
    // Index 1 is East, the building added second. Room 2 is removed before the window is made and
    // must leave no node behind.
    buildings_[1]->AddRoom("Room 1");
    buildings_[1]->AddRoom("Room 2");
    buildings_[1]->AddRoom("Room 5");
    buildings_[1]->RemoveRoom("Room 2");
    MakeView();
    TournamentTreeCtrl* tree = Tree();
    EXPECT_EQ((std::vector<std::string>{"General", "Network", "Rooms", "Schedule", "Quizzes",
                                        "Teams", "Individuals", "Buildings", "Stats",
                                        "QuizMaster Stats", "Kiosks", "Help Requests"}),
              Children(tree, tree->GetRootItem()));
    EXPECT_EQ((std::vector<std::string>{"Prelims", "a-side", "b-side"}),
              Children(tree, Fixed(TournamentTreeCtrl::kStats)))
        << "byte order: capitals first";
    EXPECT_EQ((std::vector<std::string>{"Quizzes", "Schedule", "Team", "Team (by Round)",
                                        "Individual", "Individual(by Round)", "Summary"}),
              Children(tree, StatNode("a-side")));
    EXPECT_EQ((std::vector<std::string>{"East", "West"}),
              Children(tree, Fixed(TournamentTreeCtrl::kBuildings)));
    EXPECT_EQ((std::vector<std::string>{"Room 1", "Room 5"}),
              Children(tree, Child(tree, Fixed(TournamentTreeCtrl::kBuildings), "East")));
    // One child is expected although the test registers no help request.
    EXPECT_EQ(1u, Children(tree, Fixed(TournamentTreeCtrl::kHelpRequests)).size());
    struct Colour {
        int node;
        const char* colour;
    } colours[] = {{TournamentTreeCtrl::kNetwork, "RED"},
                   {TournamentTreeCtrl::kQuizMasterStats, "GRAY"},
                   {TournamentTreeCtrl::kKiosks, "GRAY"},
                   {TournamentTreeCtrl::kHelpRequests, "GRAY"}};
    for (const Colour& c : colours) {
        EXPECT_EQ(wxTheColourDatabase->Find(c.colour), tree->GetItemTextColour(Fixed(c.node)))
            << c.node;
    }
    // These indexes have no node behind them, and GetFixedNode must answer with an invalid id
    // instead of some other node.
    for (int unused : {10, 13, 19}) EXPECT_FALSE(Fixed(unused).IsOk()) << unused;

    // The statistic records know their nodes; a rebuild after a change shows the new branch.
    std::string name;
    int node = -1;
    // Goes the opposite way from StatNode: from a tree item to the statistic's name and the number
    // of the page. Summary is the last of the seven pages, hence 7.
    ASSERT_TRUE(StatInfo::FindByTreeItem(StatNode("Prelims", "Summary").GetID(), name, node));
    EXPECT_EQ("Prelims", name);
    EXPECT_EQ(7, node);
    AddStat("Finals");
    // Adding to the registry alone does not change a tree that is already built. Nodes are looked
    // up afresh after the rebuild, since ids taken before it may no longer be valid.
    view_->BuildStatNodes();
    EXPECT_EQ((std::vector<std::string>{"Finals", "Prelims", "a-side", "b-side"}),
              Children(tree, Fixed(TournamentTreeCtrl::kStats)));
}

TEST_F(TournamentPagesTest, EmptyBranchesWithoutStatisticsOrBuildings) {
    MakeView();
    EXPECT_TRUE(Children(Tree(), Fixed(TournamentTreeCtrl::kStats)).empty());
    EXPECT_TRUE(Children(Tree(), Fixed(TournamentTreeCtrl::kBuildings)).empty());
    // Selecting the Stats branch itself sets a page of its own, and the grid has neither columns
    // nor rows for it.
    Tree()->SelectItem(Fixed(TournamentTreeCtrl::kStats));
    EXPECT_EQ(kPageStatistics, view_->GetPage());
    EXPECT_EQ(0, Grid()->GetNumberCols());
    EXPECT_EQ(0, Grid()->GetNumberRows());
}

TEST_F(TournamentPagesTest, SelectingANodeChoosesItsPage) {
    AddStandings("Prelims", 4, 12, 5);
    AddGame(2);
    MakeView();
    // The table is filled after MakeView because its ids belong to that tree. The title is the
    // statistic's name for nodes below a statistic and empty for fixed nodes. The 18 columns of
    // the individual page by round are 3 leading ones plus 3 for each of 5 rounds.
    struct Case {
        wxTreeItemId node;
        int page;
        std::string title;
        int columns;
    } cases[] = {
        {Fixed(TournamentTreeCtrl::kRooms), kPageRooms, "", 11},
        {Fixed(TournamentTreeCtrl::kNetwork), kPageNetwork, "", 0},
        {Fixed(TournamentTreeCtrl::kSchedule), kPageSchedule, "", 12},
        {Fixed(TournamentTreeCtrl::kTeams), kPageTeams, "", 1},
        {Fixed(TournamentTreeCtrl::kQuizzes), kPageQuizzes, "", 9},
        {Fixed(TournamentTreeCtrl::kGeneral), kPageGeneral, "", 0},
        {StatNode("Prelims", "Team"), kPageTeamStandings, "Prelims", 9},
        {StatNode("Prelims", "Team (by Round)"), kPageTeamResultsByRound, "Prelims", 10},
        {StatNode("Prelims", "Individual"), kPageIndividualStandings, "Prelims", 16},
        {StatNode("Prelims", "Individual(by Round)"), kPageIndividualStandingsByRound, "Prelims",
         18},
        {StatNode("Prelims", "Summary"), kPageStatisticSummary, "Prelims", 2},
        {StatNode("Prelims", "Quizzes"), kPageQuizzes, "Prelims", 9},
        {StatNode("Prelims", "Schedule"), kPageSchedule, "Prelims", 12},
        {Fixed(TournamentTreeCtrl::kBuildings), kPageBuildings, "", 0},
        {Fixed(TournamentTreeCtrl::kIndividuals), kPageIndividuals, "", 0},
        {Fixed(TournamentTreeCtrl::kHelpRequests), kPageHelpRequests, "", 0},
        {Fixed(TournamentTreeCtrl::kQuizMasterStats), kPageQuizmasterStats, "", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.node.IsOk()) << c.page;
        // Each case names a different node, so each selection is a real change that the window has
        // to answer. The page is not set by hand here; it must follow from the selection.
        Tree()->SelectItem(c.node);
        EXPECT_EQ(c.page, view_->GetPage()) << Tree()->GetItemText(c.node);
        EXPECT_EQ(c.title, view_->GetPageTitle()) << c.page;
        EXPECT_EQ(c.columns, Grid()->GetNumberCols()) << c.page;
    }

    // The statistic's own node and Kiosks empty the grid and keep the page.
    Tree()->SelectItem(StatNode("Prelims", "Team"));
    ASSERT_EQ(4, Grid()->GetNumberRows());
    Tree()->SelectItem(StatNode("Prelims"));
    EXPECT_EQ(kPageTeamStandings, view_->GetPage());
    EXPECT_EQ(0, Grid()->GetNumberRows());
    EXPECT_EQ(0, Grid()->GetNumberCols());
    Tree()->SelectItem(Fixed(TournamentTreeCtrl::kTeams));
    Tree()->SelectItem(Fixed(TournamentTreeCtrl::kKiosks));
    EXPECT_EQ(kPageTeams, view_->GetPage());
    EXPECT_EQ(0, Grid()->GetNumberCols());
}

TEST_F(TournamentPagesTest, StandingsPagesHaveTheirColumnsAndRows) {
    AddStandings("Prelims", 4, 12, 5);
    AddStat("Empty");
    MakeView();
    // The Show functions are called directly here, without a selection or SetPage, so this test
    // covers what they draw and not how a page is chosen.
    view_->ShowIndividualStats("Prelims");
    EXPECT_EQ(16, Grid()->GetNumberCols());
    EXPECT_EQ(12, Grid()->GetNumberRows());
    EXPECT_EQ("Errs 16+/5+", Labels()[10]);
    EXPECT_EQ("Quizzer 1", Column(1)[0]);

    view_->ShowTeamStats("prelims");  // names without regard to case
    EXPECT_EQ(
        (std::vector<std::string>{"Place", "Team Name", "#Quizzes", "Wins", "Losses", "Olympic Pts",
                                  "Mod. Olympic Pts", "Total Pts", "Tie Breaker\n(Manual)"}),
        Labels());
    EXPECT_EQ((std::vector<std::string>{"Team 1", "Team 2", "Team 3", "Team 4"}), Column(1));
    // Numbers are padded on the left to four characters; Team 1's wins are 9 - 1 = 8.
    EXPECT_EQ("   8", Column(3)[0]);

    view_->ShowTeamRoundStats("Prelims");
    EXPECT_EQ(10, Grid()->GetNumberCols());
    EXPECT_EQ(4, Grid()->GetNumberRows());

    view_->ShowIndividualRoundStats("Prelims");
    std::vector<std::string> expected = {"Place", "Individual", "Team Name"};
    // The quizzer with the most rounds sets the number of column groups. Quizzers 5 and 10 have
    // five rounds, which gives five groups for every row.
    for (int round = 0; round < 5; ++round) {
        expected.insert(expected.end(), {"Round", "Score", "Errors"});
    }
    EXPECT_EQ(expected, Labels());
    EXPECT_EQ(12, Grid()->GetNumberRows());

    view_->ShowStatSummary("Prelims");
    EXPECT_EQ((std::vector<std::string>{"Meaning", "Value"}), Labels());
    EXPECT_EQ(0, Grid()->GetNumberRows());

    // A statistic that exists but holds no teams still gets the full labels. By round, no quizzer
    // means no column group, so only the three leading columns remain.
    view_->ShowTeamStats("Empty");
    EXPECT_EQ(9, Grid()->GetNumberCols());
    EXPECT_EQ(0, Grid()->GetNumberRows());
    view_->ShowIndividualRoundStats("Empty");
    EXPECT_EQ((std::vector<std::string>{"Place", "Individual", "Team Name"}), Labels());
    EXPECT_EQ(0, Grid()->GetNumberRows());

    // The page before had 3 columns, so the 9 found here were set by this call even though the
    // name matches no statistic.
    view_->ShowTeamStats("Nowhere");
    EXPECT_EQ(9, Grid()->GetNumberCols()) << "labels of a statistic that is not found";
    EXPECT_EQ(0, Grid()->GetNumberRows());
}

TEST_F(TournamentPagesTest, IndividualStandingsPicture) {
    AddStandings("Prelims", 6, 18, 4);
    MakeView();
    Tree()->SelectItem(StatNode("Prelims", "Individual"));
    ASSERT_EQ(kPageIndividualStandings, view_->GetPage());
    // The row count is checked before the picture is taken, so an empty page stops the test. The
    // picture is meant for looking at: the test only asks that the file was written, not what it
    // shows.
    ASSERT_EQ(18, Grid()->GetNumberRows());
    std::string picture = testenv::SaveScreenshot(view_, "standings_individual");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

TEST_F(TournamentPagesTest, TeamStandingsPicture) {
    // The same data as for the individual picture, here giving one row for each of the 6 teams.
    AddStandings("Prelims", 6, 18, 4);
    MakeView();
    Tree()->SelectItem(StatNode("Prelims", "Team"));
    ASSERT_EQ(kPageTeamStandings, view_->GetPage());
    ASSERT_EQ(6, Grid()->GetNumberRows());
    std::string picture = testenv::SaveScreenshot(view_, "standings_team");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

TEST_F(TournamentPagesTest, QuizzesPageListsTheStatisticsGamesFirst) {
    // Games 0 and 1 are registered on purpose: neither appears in the lists below unless a
    // statistic names it.
    for (int32_t tdrri = 0; tdrri <= 6; ++tdrri) AddGame(tdrri);
    StatInfo* prelims = AddStat("Prelims");
    // Added as 5 then 3 but listed as 3, 5: the statistic's games come in ascending order,
    // followed by the remaining games 2, 4, 6. Number 42 has no record and gives no row.
    prelims->AddGame(5);
    prelims->AddGame(3);
    prelims->AddGame(42);  // no such game
    MakeView();
    view_->SetPage(kPageQuizzes, "Prelims");
    view_->ShowQuizzes("PRELIMS");
    EXPECT_EQ((std::vector<std::string>{"Room 3", "Room 5", "Room 2", "Room 4", "Room 6"}),
              Column(2));
    EXPECT_EQ((std::vector<std::string>{"Y", "Y", "", "", ""}), Column(7));

    // Once the statistic names game 1, it gets a row and moves to the front, while game 0 stays
    // out.
    prelims->AddGame(1);
    view_->ShowQuizzes("Prelims");
    EXPECT_EQ(
        (std::vector<std::string>{"Room 1", "Room 3", "Room 5", "Room 2", "Room 4", "Room 6"}),
        Column(2));

    // An empty name stands for no statistic: the plain order returns, game 1 drops out again, and
    // the "Y" marks in column 7 must not linger from the drawing before.
    view_->ShowQuizzes("");
    EXPECT_EQ((std::vector<std::string>{"Room 2", "Room 3", "Room 4", "Room 5", "Room 6"}),
              Column(2));
    EXPECT_EQ(std::vector<std::string>(5, ""), Column(7)) << "flags of the statistic cleared";
    EXPECT_EQ(9, Grid()->GetNumberCols());
}

TEST_F(TournamentPagesTest, LabelClicksSortTheQuizzesPageAndASecondClickUnsorts) {
    // The rooms are out of step with the game numbers, so sorting by room and sorting by round
    // give different orders.
    for (auto [tdrri, room] : {std::pair{2, "Room C"}, {3, "Room A"}, {4, "Room B"}}) {
        AddGame(tdrri, room);
    }
    MakeView();
    Tree()->SelectItem(Fixed(TournamentTreeCtrl::kQuizzes));
    auto clickLabel = [&](int column) {
        // Row -1 marks the event as a click on a column label. ProcessWindowEvent runs the
        // handlers before it returns, so the grid can be read straight away.
        wxGridEvent click(Grid()->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, Grid(), -1, column);
        Grid()->ProcessWindowEvent(click);
    };
    const std::vector<std::string> unsorted = {"Room C", "Room A", "Room B"};
    EXPECT_EQ(unsorted, Column(2));
    clickLabel(2);
    EXPECT_EQ((std::vector<std::string>{"Room A", "Room B", "Room C"}), Column(2));
    clickLabel(3);
    EXPECT_EQ((std::vector<std::string>{"Room C", "Room A", "Room B"}), Column(2))
        << "round 2, 3, 4";
    // The last sort was by column 3, so the first of these clicks sorts by room and only the
    // second, on the same column, returns to the order without a sort.
    clickLabel(2);
    clickLabel(2);
    EXPECT_EQ(unsorted, Column(2));
    EXPECT_EQ(-1, view_->GetSortColumn());

    // Works on the row ids directly. Ids 0, 1, 2 stand for Room C, Room A, Room B, so sorting by
    // room puts id 1 first, then 2, then 0.
    Grid()->GetSparseTable().SetMode(kPageQuizzes, {0, 1, 2});
    Grid()->SortByColumn(2);
    EXPECT_EQ((std::vector<int>{1, 2, 0}), Grid()->GetSparseTable().GetIds());

    view_->SetPage(kPageTeamStandings, "Prelims");
    // The mark is taken just before the click, so only lines logged by this click are counted. On
    // this page a label click is answered with a log line.
    size_t mark = testenv::LogMark();
    clickLabel(1);
    EXPECT_EQ(1, testenv::CountOf(testenv::LogSince(mark), "Illegal grid 10"));
}

TEST_F(TournamentPagesTest, PopupMenusOncePerClickForTheNodeOrPage) {
    buildings_.push_back(std::make_unique<BldgInfo>("East"));
    BldgInfo::Add(buildings_.back().get());
    buildings_.back()->AddRoom("Room 1");
    AddStat("Prelims");
    AddGame(2);
    MakeView();
    // Sends both events to the tree for one item, so a handler that opened its menu on each of
    // them would record every title twice.
    auto rightClick = [&](const wxTreeItemId& item) {
        // The toolkit sends both events for one click.
        wxTreeEvent click(wxEVT_TREE_ITEM_RIGHT_CLICK, Tree(), item);
        Tree()->ProcessWindowEvent(click);
        wxTreeEvent menu(wxEVT_TREE_ITEM_MENU, Tree(), item);
        Tree()->ProcessWindowEvent(menu);
    };
    wxTreeItemId east = Child(Tree(), Fixed(TournamentTreeCtrl::kBuildings), "East");
    rightClick(Fixed(TournamentTreeCtrl::kNetwork));
    rightClick(east);
    rightClick(Child(Tree(), east, "Room 1"));
    rightClick(StatNode("Prelims", "Team"));
    rightClick(StatNode("Prelims", "Summary"));
    rightClick(Fixed(TournamentTreeCtrl::kIndividuals));
    // Kiosks is checked on its own for silence: having no menu is normal for a fixed node and must
    // not be logged as an unknown item or an error.
    size_t mark = testenv::LogMark();
    rightClick(Fixed(TournamentTreeCtrl::kKiosks));
    EXPECT_EQ(0, testenv::CountOf(testenv::LogSince(mark), "Illegal/unknown item selected"))
        << "a fixed node without a menu shows none quietly";
    EXPECT_EQ(0, testenv::CountOf(testenv::LogSince(mark), "ERROR"));
    // Seven nodes were clicked and four menus are expected. Individuals and Kiosks give none, and
    // the two pages of the statistic give one between them.
    EXPECT_EQ((std::vector<std::string>{"Network Menu", "Bldg/Room Menu", "Bldg/Room Menu",
                                        "Stats Menu"}),
              menus_);

    menus_.clear();
    auto cellClick = [&]() {
        wxGridEvent click(Grid()->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, Grid(), 0, 1);
        Grid()->ProcessWindowEvent(click);
    };
    view_->SetPage(kPageBuildings, "");
    // The log line with row 0 and column 1 proves that the click reached the handler, so the empty
    // list means that this page has no menu and not that the event was lost.
    mark = testenv::LogMark();
    cellClick();
    EXPECT_EQ(1, testenv::CountOf(testenv::LogSince(mark), "cell right GridEvent - 0 1"));
    EXPECT_TRUE(menus_.empty());
    Tree()->SelectItem(StatNode("Prelims", "Quizzes"));
    cellClick();
    Tree()->SelectItem(Fixed(TournamentTreeCtrl::kQuizzes));
    cellClick();
    // The tree still has Quizzes selected here, yet the menu is the one for individual standings:
    // a cell click goes by the window's current page, not by the selected node.
    view_->SetPage(kPageIndividualStandings, "Prelims");
    cellClick();
    EXPECT_EQ((std::vector<std::string>{"Quizzes Menu", "Quizzes Menu", "Individual Stats Menu"}),
              menus_);
}

TEST_F(TournamentPagesTest, TeamsAndSchedulePages) {
    for (int32_t tdrri : {0, 2, 5}) AddGame(tdrri);
    auto addEntry = [&](const std::string& room, std::vector<std::string> stats) {
        schedule_.push_back(
            std::make_unique<ScheduleInfo>(1300000000, "Spring", "Senior", room, "1",
                                           std::vector<std::string>{"Eagles", "Hawks", "Owls"},
                                           std::vector<std::string>{}, std::move(stats)));
        ScheduleInfo::Add(schedule_.back().get());
    };
    // The three entries cover an exact match, a name that differs only in case beside another
    // name, and no statistic at all.
    addEntry("Room 1", {"Prelims"});
    addEntry("Room 2", {"prelims", "Finals"});
    addEntry("Room 3", {});
    MakeView();
    // Leaves a wide grid behind, so that the single label expected next shows that the surplus
    // columns were removed.
    view_->ShowIndividualStats("nothing");  // 16 columns before
    view_->ShowTeams();
    EXPECT_EQ((std::vector<std::string>{"Team Name"}), Labels());
    // One row for each of the three games, game 0 included, unlike the quizzes page, which leaves
    // that one out.
    EXPECT_EQ(std::vector<std::string>(3, "Somplace, USA"), Column(0));

    size_t mark = testenv::LogMark();
    view_->ShowSchedule("");
    EXPECT_EQ(12, Grid()->GetNumberCols());
    EXPECT_EQ((std::vector<std::string>{"Room 1", "Room 2", "Room 3"}), Column(3));
    EXPECT_EQ(0, testenv::CountOf(testenv::LogSince(mark), "Sched name"));

    // Unlike the standings and quizzes pages, the schedule tells "prelims" from "Prelims", so Room
    // 2 is not listed.
    view_->ShowSchedule("Prelims");
    EXPECT_EQ((std::vector<std::string>{"Room 1"}), Column(3)) << "names compared exactly";
    EXPECT_EQ("\"Prelims\"", Column(11)[0]);
    std::string log = testenv::LogSince(mark);
    // One line is logged per comparison: one name for Room 1, two for Room 2 and none for Room 3
    // make 3. The number in brackets is the length of the name. The mark predates the call with an
    // empty name, which compared nothing.
    EXPECT_EQ(3, testenv::CountOf(log, "Sched name = "));
    EXPECT_EQ(1, testenv::CountOf(log, "Sched name = prelims (7) statname = Prelims (7)"));

    // Only the registry is emptied; games_ still owns the records. Both pages must then shrink to
    // no rows, and the quizzes page keeps its labels.
    TDRRInfo::Clear();
    view_->ShowTeams();
    EXPECT_EQ(0, Grid()->GetNumberRows());
    view_->ShowQuizzes("");
    EXPECT_EQ(9, Grid()->GetNumberCols());
    EXPECT_EQ(0, Grid()->GetNumberRows());
}

TEST_F(TournamentPagesTest, RoomsPageShowsListedRoomsWithRedStatusRows) {
    MakeView();
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (int i = 0; i < 10; ++i) {
        rooms_.push_back(std::make_unique<RoomInfo>(
            "key" + std::to_string(i), "Bldg " + std::to_string(i), "Spring", "Senior",
            "Room " + std::to_string(i), "1", "10.0.0." + std::to_string(i)));
        // Five seconds since the last contact keeps a room on the page; further down 8000 seconds
        // takes it off.
        rooms_.back()->SetLastContact(now - 5);
        rooms_.back()->SetQuestion(4);
        RoomInfo::Add(rooms_.back().get());
    }
    rooms_[3]->SetStatus("Bad check value");
    // Draws 16 columns without making rooms the current page. ShowRooms must then leave the grid
    // alone, so SetPage has to come before it.
    view_->ShowIndividualStats("nothing");
    view_->ShowRooms();
    EXPECT_EQ(16, Grid()->GetNumberCols()) << "not drawn while another page is shown";

    view_->SetPage(kPageRooms, "");
    view_->ShowRooms();
    EXPECT_EQ(11, Grid()->GetNumberCols());
    EXPECT_EQ("Status/Error", Labels()[10]);
    EXPECT_EQ(10, Grid()->GetNumberRows());
    // The colour covers the whole row, not just the status cell: column 0 of row 3 is red, while
    // the last column of row 4, which has no status, is white.
    EXPECT_EQ(wxTheColourDatabase->Find("RED"), Grid()->GetCellBackgroundColour(3, 0));
    EXPECT_EQ(wxTheColourDatabase->Find("WHITE"), Grid()->GetCellBackgroundColour(4, 10));
    EXPECT_EQ("Bad check value", Grid()->GetCellValue(3, 10));

    // Dropping Bldg 0 moves the room with the status from row 3 to row 2. Row 3 now holds Bldg 5
    // and must turn white again, so colours have to follow the rooms and not stay with the row
    // numbers.
    for (int i : {0, 4, 9}) rooms_[i]->SetLastContact(now - 8000);
    view_->ShowRooms();
    EXPECT_EQ((std::vector<std::string>{"Bldg 1", "Bldg 2", "Bldg 3", "Bldg 5", "Bldg 6", "Bldg 7",
                                        "Bldg 8"}),
              Column(0));
    EXPECT_EQ(wxTheColourDatabase->Find("RED"), Grid()->GetCellBackgroundColour(2, 5));
    EXPECT_EQ(wxTheColourDatabase->Find("WHITE"), Grid()->GetCellBackgroundColour(3, 5));

    // Another page drawn afterwards keeps none of the rooms' colours.
    view_->ShowTeams();
    EXPECT_NE(wxTheColourDatabase->Find("RED"), Grid()->GetCellBackgroundColour(2, 0));
}

// A page of thousands of rows is drawn in time proportional to its rows: rows are added at
// once and a row's colours are set once for the row, never one insert or one cell colour at a
// time (each of which makes the grid revisit every row or colour it holds).
TEST_F(TournamentPagesTest, PagesOfFiveThousandRowsAreDrawnWellWithinASecond) {
    constexpr int kRows = 5000;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (int i = 0; i < kRows; ++i) {
        char name[32];
        // The zero padding makes the order by name equal to the order of adding, so the row number
        // is the same as i. The checks after the timing rely on that.
        std::snprintf(name, sizeof name, "Hall %02d/Room %04d", i / 1000, i);
        // Splitting i by 250 keeps both parts of the address in range and each address different:
        // i = 4999 gives 19 and 249.
        rooms_.push_back(std::make_unique<RoomInfo>(
            "key" + std::to_string(i), name, "Spring", "Senior", "Room " + std::to_string(i), "1",
            "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250)));
        rooms_.back()->SetLastContact(now - 5);
        rooms_.back()->SetQuestion(1 + i % 20);
        // Every seventh room gets a status, starting with i = 3, so many red rows are spread over
        // the page.
        if (i % 7 == 3) rooms_.back()->SetStatus("Bad check value");
        RoomInfo::Add(rooms_.back().get());
        // Numbers start at 2 because the quizzes page leaves out games 0 and 1; starting at 0
        // would give two rows fewer than kRows.
        AddGame(2 + i);
        schedule_.push_back(std::make_unique<ScheduleInfo>(
            1300000000 + 600 * i, "Spring", "Senior", "Room " + std::to_string(i % 40), "1",
            std::vector<std::string>{"Eagles", "Hawks", "Owls"}, std::vector<std::string>{},
            std::vector<std::string>{"Prelims"}));
        ScheduleInfo::Add(schedule_.back().get());
    }
    MakeView();
    view_->Show();
    struct Case {
        const char* page;
        int mode;
        std::function<void()> draw;
    } cases[] = {
        {"rooms", kPageRooms, [&] { view_->ShowRooms(); }},
        {"teams", kPageTeams, [&] { view_->ShowTeams(); }},
        {"quizzes", kPageQuizzes, [&] { view_->ShowQuizzes(""); }},
        {"schedule", kPageSchedule, [&] { view_->ShowSchedule(""); }},
    };
    for (const Case& c : cases) {
        // Puts a different page in the grid, so that the first drawing has to replace its columns
        // and rows. SetPage must follow, or ShowRooms would draw nothing.
        view_->ShowIndividualStats("nothing");  // another page before
        view_->SetPage(c.mode, "");
        // Drawn from another page, then over itself (the rooms page keeps its rows then). The
        // window thread's own time is measured: the other programs of a busy machine do not
        // count.
        for (const char* drawn : {"afresh", "again"}) {
            const double cpuStart = ThreadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            c.draw();
            // Only processor time is held to the limit. The elapsed time in brackets is printed
            // for comparison and may be longer on a busy machine.
            const double seconds = ThreadCpuSeconds() - cpuStart;
            std::printf(
                "%s page of %d rows drawn %s in %.3f s of the thread's time (%.3f s)\n", c.page,
                kRows, drawn, seconds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            EXPECT_LT(seconds, 1.0) << c.page << " " << drawn;
            EXPECT_EQ(kRows, Grid()->GetNumberRows()) << c.page << " " << drawn;
        }
    }

    view_->SetPage(kPageRooms, "");
    // The loop ended on the schedule page, so the rooms are drawn once more for the checks of
    // colours and text.
    view_->ShowRooms();
    const wxColour red = wxTheColourDatabase->Find("RED");
    const wxColour white = wxTheColourDatabase->Find("WHITE");
    const wxColour black = wxTheColourDatabase->Find("BLACK");
    // First, last and middle rows, plus the neighbours 3 and 4. Of these only row 3 has a status:
    // 2501 % 7 is 2 and 4999 % 7 is 1.
    for (int row : {0, 3, 4, 2501, 4999}) {
        const bool hasStatus = row % 7 == 3;
        for (int column : {0, 10}) {
            EXPECT_EQ(hasStatus ? red : white, Grid()->GetCellBackgroundColour(row, column)) << row;
            EXPECT_EQ(black, Grid()->GetCellTextColour(row, column)) << row;
        }
        EXPECT_EQ(hasStatus ? "Bad check value" : "", Column(10)[row]) << row;
    }
    EXPECT_EQ("Hall 04/Room 4999", Column(0).back());
    std::string picture = testenv::SaveScreenshot(view_, "rooms_page_5000");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
    // Scrolls to the last row, so the second picture shows the end of the page.
    Grid()->MakeCellVisible(kRows - 1, 0);
    picture = testenv::SaveScreenshot(view_, "rooms_page_5000_end");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;

    // The next page keeps none of the rooms' colours.
    view_->ShowTeams();
    // Row 3 was red on the rooms page and exists on the teams page too, so a colour left behind
    // would show here.
    EXPECT_NE(red, Grid()->GetCellBackgroundColour(3, 0));
}

}  // namespace
