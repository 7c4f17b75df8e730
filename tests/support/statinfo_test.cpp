/*
 * Checks the lists of games, teams and quizzers a StatInfo keeps, the registry that finds one by
 * name or tree item, and the ranking of teams and quizzers. The setters used here create a team or
 * quizzer on first use, and the getters read back by name or by position. Tests clear the dirty
 * flag just before a step so that a later IsDirty() speaks for that step alone. Team ranking also
 * depends on two properties, which the fixture keeps in a database file.
 */
#include "support/statinfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/databasecheck.h"
#include "support/propitems.h"
#include "testlib/testenvironment.h"

namespace {

// Turns a number into a handle value that points at no real tree item; the tests only need handles
// that differ from each other and from null.
TreeItemHandle Handle(int n) { return reinterpret_cast<TreeItemHandle>(static_cast<intptr_t>(n)); }

TEST(StatInfo, GamesStayAscendingAndUnique) {
    StatInfo stat("Open");
    EXPECT_FALSE(stat.IsDirty());
    stat.AddGame(5);
    stat.AddGame(20);
    stat.AddGame(12);
    // 12 was added last but belongs between 5 and 20. Adding it a second time below leaves the
    // list as it is.
    EXPECT_EQ((std::vector<int32_t>{5, 12, 20}), stat.GetGames());
    stat.AddGame(12);
    EXPECT_EQ((std::vector<int32_t>{5, 12, 20}), stat.GetGames());
    stat.RemoveGame(12);
    EXPECT_EQ((std::vector<int32_t>{5, 20}), stat.GetGames());
    stat.SetDirty(false);
    stat.RemoveGame(12);
    // Removing a game that is no longer in the list still marks the object dirty, so the flag
    // means touched, not necessarily changed.
    EXPECT_TRUE(stat.IsDirty());
}

TEST(StatInfo, TeamSettersMatchNamesIgnoringCase) {
    StatInfo stat("Open");
    stat.SetTeamWins("Eagles", 3);
    stat.SetDirty(false);
    // Finds the entry made as "Eagles" and updates it. No second team appears, and the name keeps
    // its first spelling.
    stat.SetTeamWins("EAGLES", 4);
    EXPECT_TRUE(stat.IsDirty());
    stat.SetTeamTotalPts("Hawks", 250);
    ASSERT_EQ(2, stat.GetTeamCount());
    EXPECT_EQ("Eagles", stat.GetTeamName(0));
    EXPECT_EQ(4, stat.GetTeamWins("eagles"));
    EXPECT_EQ("Hawks", stat.GetTeamName(1));
    EXPECT_EQ(250, stat.GetTeamTotalPtsAt(1));
    EXPECT_EQ(0, stat.GetTeamWinsAt(1));
    // Hawks exists but had only its points set, so its other counters are 0. An unknown team or a
    // position outside the list also reads as 0 or "".
    EXPECT_EQ(0, stat.GetTeamQuizzes("Hawks"));
    EXPECT_EQ(0, stat.GetTeamWins("Owls"));
    EXPECT_EQ(0, stat.GetTeamWinsAt(2));
    EXPECT_EQ("", stat.GetTeamName(-1));
}

TEST(StatInfo, HeadToHeadAddsPerOpponentForKnownTeamsOnly) {
    StatInfo stat("Open");
    stat.SetTeamWins("Eagles", 1);
    stat.AddHeadToHead("eagles", "Hawks", 2);
    // Amounts add up: 2 and then -1 leave 1. The next call names a team without an entry, so its 5
    // is dropped and the team count stays 1.
    stat.AddHeadToHead("Eagles", "Hawks", -1);
    stat.AddHeadToHead("Owls", "Hawks", 5);
    EXPECT_EQ(1, stat.GetHeadToHead("Eagles", "Hawks"));
    EXPECT_EQ(0, stat.GetHeadToHead("Eagles", "HAWKS"));  // opponents are exact names
    EXPECT_EQ(0, stat.GetHeadToHead("Owls", "Hawks"));
    EXPECT_EQ(1, stat.GetTeamCount());
}

TEST(TeamInfo, HeadToHeadAgainstRecordsMissingNamesAsZero) {
    TeamInfo team("Eagles");
    team.SetHeadToHead("Hawks", 2);
    team.SetHeadToHead("Owls", -5);
    EXPECT_EQ(-3, team.GetHeadToHeadTotal());
    // Hawks gives 2, while Eagles and Crows have no entry and count 0. The -5 against Owls is left
    // out because Owls is not in the list, unlike in the total above, 2 - 5 = -3.
    EXPECT_EQ(2, team.GetHeadToHeadAgainst({"Hawks", "Eagles", "Crows"}));
    // Setting replaces the earlier amount where StatInfo::AddHeadToHead adds to it, so both zeros
    // bring the total to 0.
    team.SetHeadToHead("Owls", 0);
    team.SetHeadToHead("Hawks", 0);
    EXPECT_EQ(0, team.GetHeadToHeadTotal());
    EXPECT_EQ(0, team.GetHeadToHead("Crows"));
}

TEST(StatInfo, QuizzerRoundsAreKeptBestFirst) {
    StatInfo stat("Open");
    stat.SetIndividualRoundScore("Eagles", "Ann", 3, 40);
    ASSERT_EQ(1, stat.GetIndividualCount());
    EXPECT_EQ("Ann", stat.GetIndividualName(0));
    EXPECT_EQ("Eagles", stat.GetIndividualTeam(0));
    EXPECT_EQ(40, stat.GetIndividualRoundScoreAt(0, 0));
    EXPECT_EQ(0, stat.GetIndividualRoundErrorsAt(0, 0));
    // The setters take the round's own number, here 3, and create the round if needed. The getters
    // below take a position in the sorted list instead.
    stat.SetIndividualRoundErrors("EAGLES", "ann", 3, 1);
    stat.SetIndividualRoundScore("Eagles", "Ann", 7, 40);
    stat.SetIndividualRoundScore("Eagles", "Ann", 9, 60);
    // Round 9 leads with 60 points. Rounds 7 and 3 both have 40, and 7, without errors, stands
    // before 3 with its one error.
    EXPECT_EQ(9, stat.GetIndividualRoundTdrriAt(0, 0));
    EXPECT_EQ(7, stat.GetIndividualRoundTdrriAt(0, 1));
    EXPECT_EQ(3, stat.GetIndividualRoundTdrriAt(0, 2));
    // Position 2 is round 3, whose error was set above. Position 3 is past the end and -1 before
    // the start, so the next two reads give 0.
    EXPECT_EQ(1, stat.GetIndividualRoundErrors("Eagles", "Ann", 2));
    EXPECT_EQ(0, stat.GetIndividualRoundScore("Eagles", "Ann", 3));
    EXPECT_EQ(0, stat.GetIndividualRoundScore("Eagles", "Ann", -1));
    EXPECT_EQ(0, stat.GetIndividualRoundScoreAt(1, 0));
}

TEST(StatInfo, QuizzerCountersAndAverage) {
    StatInfo stat("Open");
    stat.SetIndividualRounds("Eagles", "Ann", 3);
    stat.SetIndividualScore("Eagles", "Ann", 100);
    stat.SetIndividualErrs16Plus("Eagles", "Ann", 2);
    stat.SetIndividualScore("Eagles", "Bob", 50);
    // The average is kept in hundredths and cut off, not rounded up: 100 points over 3 rounds is
    // 33.33, held as 3333.
    EXPECT_EQ(3333, stat.GetIndividualAverageAt(0));
    EXPECT_EQ(0, stat.GetIndividualAverageAt(1));  // no rounds
    EXPECT_EQ(2, stat.GetIndividualErrs16PlusAt(0));
    EXPECT_EQ(100, stat.GetIndividualScore("eagles", "ANN"));
    EXPECT_EQ(0, stat.GetIndividualScore("Hawks", "Ann"));
    EXPECT_EQ(0, stat.GetIndividualGeneralsAt(0));
    EXPECT_EQ(0, stat.GetIndividualScoreAt(2));
    EXPECT_EQ("", stat.GetIndividualName(2));
}

TEST(StatInfo, RegistryAndTreePages) {
    StatInfo::Init();
    StatInfo open("Open");
    StatInfo senior("Senior");
    // The registry keeps the address and not a copy, as FindByName gives back &senior itself. A
    // registered object must therefore be removed before it goes out of scope.
    StatInfo::Add(&open);
    StatInfo::Add(&senior);
    senior.SetTreeItem(3, Handle(33));
    // Page 10 is not accepted, and the call is ignored without an error: the page reads back as
    // null and handle 44 is not found below.
    senior.SetTreeItem(10, Handle(44));
    EXPECT_EQ(nullptr, senior.GetTreeItem(10));
    EXPECT_EQ(&senior, StatInfo::FindByName("SENIOR"));

    std::string name = "-";
    int page = -1;
    EXPECT_TRUE(StatInfo::FindByTreeItem(Handle(33), name, page));
    EXPECT_EQ("Senior", name);
    EXPECT_EQ(3, page);
    name = "-";
    page = -1;
    EXPECT_FALSE(StatInfo::FindByTreeItem(Handle(44), name, page));
    // A null handle finds nothing, and a failed search leaves name and page as the caller set
    // them.
    EXPECT_FALSE(StatInfo::FindByTreeItem(nullptr, name, page));
    EXPECT_EQ("-", name);
    EXPECT_EQ(-1, page);

    StatInfo::RemoveByName("open");
    // Removal closes the gap, so Senior moves from position 1 to 0. The removed object itself
    // lives on and still has its name.
    EXPECT_EQ(&senior, StatInfo::GetAt(0));
    EXPECT_EQ(nullptr, StatInfo::GetAt(1));
    EXPECT_EQ("Open", open.GetName());
    // Takes out the last local object, so the shared registry holds no pointer to it once this
    // test returns.
    StatInfo::RemoveByName("Senior");
}

// ---- ranking

struct TeamRow {
    const char* name;
    int32_t wins, losses, olympic, modOlympic, total;
};

// One AddHeadToHead call, which credits one side only; a result that counts for both teams needs
// two rows with opposite signs.
struct HeadToHead {
    const char* team;
    const char* opponent;
    int32_t delta;
};

// One ranking to try. The order of teams matters, because it is the starting order that an
// unresolved tie keeps.
struct RankCase {
    const char* what;
    const char* method;
    const char* oldSort;
    std::vector<TeamRow> teams;
    std::vector<HeadToHead> headToHead;
    std::vector<std::string> expected;
};

class StatInfoRanking : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = testenv::Root() + "/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sdb";
        // The table has to be in the file before PropItems is used on it.
        CreatePropItemsTable(path_);
        properties_ = std::make_unique<PropItems>(path_);
    }

    std::vector<std::string> Ranked(const RankCase& c);

    std::string path_;
    std::unique_ptr<PropItems> properties_;
};

// Builds a new StatInfo from the case, ranks it and returns the team names in their new order. The
// properties outlive a single case, so both are set each time, even to "", to replace those of the
// case before.
std::vector<std::string> StatInfoRanking::Ranked(const RankCase& c) {
    StatInfo stat("Open");
    properties_->Set("/Stat/Open/teamwinby", c.method, false);
    properties_->Set("/Stat/Open/oldsort", c.oldSort, false);
    for (const TeamRow& t : c.teams) {
        stat.SetTeamWins(t.name, t.wins);
        stat.SetTeamLosses(t.name, t.losses);
        stat.SetTeamOlympicPts(t.name, t.olympic);
        stat.SetTeamModOlympicPts(t.name, t.modOlympic);
        stat.SetTeamTotalPts(t.name, t.total);
        // The same number for every team, so quizzes cannot influence the order.
        stat.SetTeamQuizzes(t.name, 4);
    }
    // Has to follow the loop above, since head to head for a team without an entry is dropped.
    for (const HeadToHead& h : c.headToHead) stat.AddHeadToHead(h.team, h.opponent, h.delta);
    // The setters have marked the object dirty, so without this the check after RankTeams would
    // prove nothing.
    stat.SetDirty(false);
    stat.RankTeams(*properties_);
    EXPECT_TRUE(stat.IsDirty()) << c.what;
    std::vector<std::string> order;
    for (int i = 0; i < stat.GetTeamCount(); ++i) order.push_back(stat.GetTeamName(i));
    return order;
}

// Without oldsort, teams go by wins, a tied run by head to head among its own members, and total
// points come in when those results are all 0. Modified Olympic points replace wins if chosen,
// while plain Olympic points are used only with oldsort. With oldsort, head to head is ignored:
// B's +1 over D does not help against D's 80 points to 50.
TEST_F(StatInfoRanking, TeamCascade) {
    // In the run inside a run, all four teams have 3 wins. Head to head gives P 1, Q 0, R 0 and S
    // -1, so P goes first and S last despite its 90 points; Q and R are still level and their
    // totals, 30 and 20, put Q ahead. Where A and B each have 1, they stay in starting order
    // although B has 900 points to 100.
    const RankCase cases[] = {
        {"6 wins first, the 4-win pair by head to head",
         "",
         "",
         {{"A", 4, 0, 0, 0, 900}, {"B", 4, 0, 0, 0, 100}, {"C", 6, 0, 0, 0, 0}},
         {{"A", "B", -1}, {"B", "A", 1}},
         {"C", "B", "A"}},
        {"head to head all 0: total points decide",
         "Win/Loss",
         "false",
         {{"A", 4, 0, 0, 0, 300}, {"B", 4, 0, 0, 0, 500}, {"C", 6, 0, 0, 0, 0}},
         {},
         {"C", "B", "A"}},
        {"head to head summing to 2 keeps the order, totals not consulted",
         "Win/Loss",
         "",
         {{"A", 4, 0, 0, 0, 100}, {"B", 4, 0, 0, 0, 900}},
         {{"A", "B", 1}, {"B", "A", 1}},
         {"A", "B"}},
        {"a run at positions 3..5 counts only its own head to head",
         "",
         "",
         {{"A", 9, 0, 0, 0, 0},
          {"B", 8, 0, 0, 0, 0},
          {"C", 7, 0, 0, 0, 0},
          {"D", 5, 0, 0, 0, 100},
          {"E", 5, 0, 0, 0, 300},
          {"F", 5, 0, 0, 0, 200}},
         {{"E", "A", 5}, {"A", "E", -5}},
         {"A", "B", "C", "E", "F", "D"}},
        {"run inside a run: head to head splits, totals break the rest",
         "",
         "",
         {{"P", 3, 0, 0, 0, 10},
          {"Q", 3, 0, 0, 0, 30},
          {"R", 3, 0, 0, 0, 20},
          {"S", 3, 0, 0, 0, 90}},
         {{"S", "P", -1}, {"P", "S", 1}},
         {"P", "Q", "R", "S"}},
        {"losses play no part in the cascade",
         "win/lose",
         "",
         {{"A", 4, 9, 0, 0, 0}, {"B", 4, 0, 0, 0, 0}},
         {},
         {"A", "B"}},
        {"Olympic Pts without oldsort ranks by wins",
         "Olympic Pts",
         "",
         {{"A", 2, 0, 100, 0, 0}, {"B", 3, 0, 50, 0, 0}},
         {},
         {"B", "A"}},
        {"Modified Olympic Pts cascade",
         "modified olympic pts",
         "",
         {{"A", 9, 0, 0, 10, 0}, {"B", 0, 0, 0, 30, 5}, {"C", 0, 0, 0, 30, 7}},
         {},
         {"C", "B", "A"}},
        {"Win/Loss with oldsort: wins, fewer losses, total points",
         "Win/Loss",
         "TRUE",
         {{"A", 5, 2, 0, 0, 100},
          {"B", 5, 1, 0, 0, 50},
          {"C", 6, 3, 0, 0, 10},
          {"D", 5, 1, 0, 0, 80}},
         {{"B", "D", 1}, {"D", "B", -1}},
         {"C", "D", "B", "A"}},
        {"empty method with oldsort reads as Win/Loss",
         "",
         "true",
         {{"A", 1, 0, 0, 0, 0}, {"B", 2, 0, 0, 0, 0}},
         {},
         {"B", "A"}},
        {"Olympic Pts with oldsort",
         "Olympic Pts",
         "true",
         {{"A", 3, 0, 50, 0, 1}, {"B", 2, 0, 100, 0, 0}, {"C", 1, 0, 100, 0, 9}},
         {},
         {"C", "B", "A"}},
        {"unknown method with oldsort keeps the list",
         "Points",
         "true",
         {{"A", 1, 0, 0, 0, 0}, {"B", 2, 0, 0, 0, 0}},
         {},
         {"A", "B"}},
    };
    for (const RankCase& c : cases) EXPECT_EQ(c.expected, Ranked(c)) << c.what;
}

TEST_F(StatInfoRanking, QuizzersByPointsPerTeamQuiz) {
    StatInfo stat("Open");
    stat.SetTeamQuizzes("Eagles", 4);
    stat.SetTeamQuizzes("Zeros", 0);
    stat.SetIndividualScore("eagles", "Ann", 200);  // 200 / 4 quizzes: 5000
    stat.SetIndividualErrors("eagles", "Ann", 3);
    stat.SetIndividualScore("Ghosts", "Gus", 60);   // no team entry: over 1 quiz, 6000
    stat.SetIndividualScore("Zeros", "Zed", 30);    // team with 0 quizzes: over 1, 3000
    stat.SetIndividualScore("Eagles", "Bea", 200);  // 5000, fewer errors than Ann
    stat.SetIndividualErrors("Eagles", "Bea", 1);
    stat.SetIndividualRounds("Eagles", "Bea", 2);  // per-round average plays no part
    stat.SetDirty(false);
    stat.RankIndividuals();
    EXPECT_TRUE(stat.IsDirty());
    std::vector<std::string> order;
    for (int i = 0; i < stat.GetIndividualCount(); ++i) order.push_back(stat.GetIndividualName(i));
    // Sorted by points per quiz, 6000, 5000, 5000, 3000, with fewer errors first on a tie: Bea has
    // 1 and Ann 3.
    EXPECT_EQ((std::vector<std::string>{"Gus", "Bea", "Ann", "Zed"}), order);
    // Bea's 200 points over 2 rounds give the average 10000, above Gus's 6000 per quiz, yet she
    // ranks second. It is read at her new position, so her counters moved along with her name.
    EXPECT_EQ(10000, stat.GetIndividualAverageAt(1));
}

// One entry leaves nothing to sort, but both ranking calls still mark the object dirty. The flag
// is cleared between them so that each is checked by itself.
TEST_F(StatInfoRanking, FewerThanTwoEntriesOnlyMarkDirty) {
    StatInfo stat("Open");
    stat.SetTeamWins("Solo", 1);
    stat.SetIndividualScore("Solo", "Ann", 1);
    stat.SetDirty(false);
    stat.RankTeams(*properties_);
    EXPECT_TRUE(stat.IsDirty());
    stat.SetDirty(false);
    stat.RankIndividuals();
    EXPECT_TRUE(stat.IsDirty());
    EXPECT_EQ("Solo", stat.GetTeamName(0));
}

}  // namespace
