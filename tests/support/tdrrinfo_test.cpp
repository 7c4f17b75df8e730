/*
 * These tests drive the static registry of TDRRInfo games: listing, lookup by names or number,
 * removal and emptying, plus the column texts and starting values of a single game. The registry
 * holds pointers to the games and is shared by the whole test program, so the fixture sets it up
 * and empties it around each test. Most games live on a test's stack and are listed with Add; the
 * threaded test gets its games from FindOrAdd instead and deletes them itself.
 */
#include "support/tdrrinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// TearDown runs after the test body's local games are gone, so Clear has to drop the pointers
// without using the games behind them.
class TDRRInfoTest : public ::testing::Test {
  protected:
    void SetUp() override { TDRRInfo::Init(); }
    void TearDown() override { TDRRInfo::Clear(); }
};

TEST_F(TDRRInfoTest, MaxTdrriAndRemoval) {
    EXPECT_EQ(-1, TDRRInfo::GetMaxTdrri());
    TDRRInfo g2{"T", "D", "R", "1", "k", 2};
    TDRRInfo g7{"T", "D", "R", "2", "k", 7};
    TDRRInfo g5{"T", "D", "R", "3", "k", 5};
    for (TDRRInfo* g : {&g2, &g7, &g5}) TDRRInfo::Add(g);
    EXPECT_EQ(7, TDRRInfo::GetMaxTdrri());
    // No game has number 9, so the list stays as it was, with g5 still at index 2.
    TDRRInfo::RemoveByTdrri(9);
    EXPECT_EQ(&g5, TDRRInfo::GetAt(2));
    // Taking g7 out of the middle moves g5 from index 2 to 1 and lets the maximum fall from 7 to
    // 5.
    TDRRInfo::RemoveByTdrri(7);
    EXPECT_EQ(5, TDRRInfo::GetMaxTdrri());
    EXPECT_EQ(nullptr, TDRRInfo::FindByTdrri(7));
    EXPECT_EQ(&g5, TDRRInfo::FindByTdrri(5));
    EXPECT_EQ(&g5, TDRRInfo::GetAt(1));
    EXPECT_EQ("2", g7.GetRound());  // taken out, not destroyed
}

// A game is found by its names (without regard to case) or its number as a scan of the list
// would find it: the first listed of several, the next one once that is taken out, none after
// the registry was emptied.
TEST_F(TDRRInfoTest, FindsTheFirstListedGameByNamesOrNumber) {
    // The twin differs from the first game in letter case and number, the third shares its number
    // 4, and the last differs in its round.
    TDRRInfo first{"Spring", "Senior", "Room 7", "1", "k", 4};
    TDRRInfo twin{"SPRING", "senior", "room 7", "1", "k", 9};
    TDRRInfo renumbered{"Spring", "Senior", "Room 8", "1", "k", 4};
    TDRRInfo other{"Spring", "Senior", "Room 7", "2", "k", 6};
    for (TDRRInfo* g : {&first, &twin, &renumbered, &other}) TDRRInfo::Add(g);
    EXPECT_EQ(&first, TDRRInfo::FindByTDRR("spring", "SENIOR", "Room 7", "1"));
    EXPECT_EQ(&other, TDRRInfo::FindByTDRR("Spring", "Senior", "Room 7", "2"));
    EXPECT_EQ(nullptr, TDRRInfo::FindByTDRR("Spring", "Senior", "Room 7", "3"));
    // Names are told apart field by field, not as one joined text.
    EXPECT_EQ(nullptr, TDRRInfo::FindByTDRR("SpringSenior", "", "Room 7", "1"));
    // The 13 bytes are "Spring", a NUL and "Senior": a NUL between joined fields must not make
    // them match either.
    EXPECT_EQ(nullptr, TDRRInfo::FindByTDRR(std::string("Spring\0Senior", 13), "", "Room 7", "1"));
    // This room text begins with the listed room and round run together, "Room 7" and "1".
    EXPECT_EQ(nullptr, TDRRInfo::FindByTDRR("Spring", "Senior", "Room 71:", ""));
    EXPECT_EQ(&first, TDRRInfo::FindByTdrri(4));
    EXPECT_EQ(9, TDRRInfo::GetMaxTdrri());

    // One call takes out one game: twin, renumbered and other remain, so number 4 now leads to
    // renumbered.
    TDRRInfo::RemoveByTdrri(4);
    EXPECT_EQ(&twin, TDRRInfo::FindByTDRR("Spring", "Senior", "Room 7", "1"));
    EXPECT_EQ(&renumbered, TDRRInfo::FindByTdrri(4));
    EXPECT_EQ(&twin, TDRRInfo::GetAt(0));
    // The maximum drops from 9 to 6, the larger of the remaining 4 and 6.
    TDRRInfo::RemoveByTdrri(9);
    EXPECT_EQ(nullptr, TDRRInfo::FindByTDRR("Spring", "Senior", "Room 7", "1"));
    EXPECT_EQ(6, TDRRInfo::GetMaxTdrri());

    TDRRInfo::RetireAll();
    EXPECT_EQ(nullptr, TDRRInfo::FindByTdrri(4));
    EXPECT_EQ(nullptr, TDRRInfo::FindByTDRR("Spring", "Senior", "Room 7", "2"));
    EXPECT_EQ(-1, TDRRInfo::GetMaxTdrri());
    // An emptied registry takes games again, also one that was listed before.
    TDRRInfo::Add(&other);
    EXPECT_EQ(&other, TDRRInfo::FindByTdrri(6));
}

// Two threads that list the same game at once (a room's score event and the loading of the
// file) list it once: each gets the one record listed under its names.
TEST_F(TDRRInfoTest, FindOrAddListsAGameOnceWhoeverComesFirst) {
    TDRRInfo listedBefore{"Spring", "Senior", "Room 1", "1", "k", 2};
    TDRRInfo::Add(&listedBefore);
    // Starts as true, so that the false expected below must have been written by FindOrAdd.
    bool added = true;
    EXPECT_EQ(&listedBefore,
              TDRRInfo::FindOrAdd("SPRING", "senior", "room 1", "1", "other", 2, &added));
    EXPECT_FALSE(added);

    constexpr int kGames = 50;
    std::vector<TDRRInfo*> found[2];
    std::vector<std::thread> listers;
    for (int who = 0; who < 2; ++who) {
        // Each thread fills its own vector, so found needs no lock; who is captured by value
        // because the loop goes on changing it.
        listers.emplace_back([who, &found] {
            for (int g = 0; g < kGames; ++g) {
                found[who].push_back(TDRRInfo::FindOrAdd("Spring", "Senior",
                                                         "Room " + std::to_string(g + 10), "1", "k",
                                                         g + 10, nullptr));
            }
        });
    }
    for (std::thread& lister : listers) lister.join();
    // The vectors hold pointers, so equality means the same records in the same order, not merely
    // equal games.
    EXPECT_EQ(found[0], found[1]);
    int listed = 0;
    while (TDRRInfo::GetAt(listed) != nullptr) ++listed;
    EXPECT_EQ(1 + kGames, listed);
    for (int g = 0; g < kGames; ++g) {
        ASSERT_NE(nullptr, found[0][g]);
        EXPECT_EQ(g + 10, found[0][g]->GetTdrri());
    }
    // The registry lets go of the games before they are deleted. Both vectors hold the same
    // pointers, so deleting those of found[0] frees each game once.
    TDRRInfo::Clear();
    for (TDRRInfo* made : found[0]) delete made;
}

TEST_F(TDRRInfoTest, ColumnTextsOfTheQuizzesGrid) {
    TDRRInfo game{"Spring", "Senior", "101", "4", "k", 2};
    // Column 4 is the question, "0" on a fresh game, and column 7 the selection, empty until it is
    // set. A column number of -1 gives an empty text.
    struct Case {
        int column;
        const char* text;
    } fresh[] = {{0, "Spring"}, {1, "Senior"}, {2, "101"}, {3, "4"},
                 {4, "0"},      {5, ""},       {7, ""},    {-1, ""}};
    for (const Case& c : fresh) EXPECT_EQ(c.text, game.GetColumnText(c.column)) << c.column;
    game.SetSelected(true);
    game.SetQuestion(17);
    EXPECT_EQ("Y", game.GetColumnText(7));
    EXPECT_EQ("17", game.GetColumnText(4));
    EXPECT_EQ("17", game.GetQuestionText());
}

TEST_F(TDRRInfoTest, NewGameStartsEmpty) {
    TDRRInfo game{"Spring", "Senior", "101", "4", "tk9", 3};
    EXPECT_EQ("tk9", game.GetKey4Server());
    EXPECT_EQ(3, game.GetTdrri());
    EXPECT_FALSE(game.IsDone());
    EXPECT_FALSE(game.IsDataOk());
    EXPECT_FALSE(game.IsSelected());
    EXPECT_EQ(0, game.GetTeamCount());
    EXPECT_EQ(0, game.GetGameTime());
    EXPECT_EQ("", game.GetInformation());
    for (int i = 0; i < TDRRInfo::kTeams; ++i) {
        EXPECT_EQ("", game.GetTeamName(i));
        EXPECT_EQ(0, game.GetTeamScore(i));
    }
    game.SetTeamName(4, "Eagles");
    game.SetTeamScore(4, 140);
    EXPECT_EQ("Eagles", game.GetTeamName(4));
    EXPECT_EQ(140, game.GetTeamScore(4));
}

}  // namespace
