/*
 * Checks how a line-up form is cleaned, validated and written to the quiz database. The validity
 * cases start from the Eagles form and make one change, while the write tests go through Write and
 * then compare the stored rows with what the model, controller and seat interface report. Form
 * columns are seat sets, whereas teams are numbered by the order of the filled columns, so a
 * team's number and its column can differ. A view hooked into the repaint shows what another
 * connection can read halfway through a write.
 */
#include "dialogs/lineupform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/lineuptestsupport.h"
#include "model/roomview.h"
#include "support/database.h"

namespace {

using lineuptest::EaglesForm;

// Quotes go wherever they stand, inside a name too, but blanks only at the ends, so "Al Bo" keeps
// its space. The last case shows that trimming has to cover what the removed quotes leave behind:
// nothing but blanks becomes the empty name.
TEST(LineupForm, CleanNameDropsQuotesAndOuterBlanks) {
    EXPECT_EQ("OBrien", LineupForm::CleanName("  O'Brien\t"));
    EXPECT_EQ("Al Bo", LineupForm::CleanName("\"Al Bo\""));
    EXPECT_EQ("", LineupForm::CleanName(" ' \" ' "));
}

TEST(LineupForm, ChecksTheFormInOrder) {
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; a case that
        // needs outside data would not convert to it.
        void (*change)(LineupForm&);
        bool valid;
    } cases[] = {
        {"a team with captain and co-captain", [](LineupForm&) {}, true},
        {"no team at all", [](LineupForm& f) { f.team[1] = " '' "; }, false},
        {"the same team twice", [](LineupForm& f) { f.team[2] = "Eagles"; }, false},
        {"teams differing only in case", [](LineupForm& f) { f.team[0] = "EAGLES "; }, false},
        {"another team without quizzers", [](LineupForm& f) { f.team[2] = "Hawks"; }, false},
        {"the separator as a quizzer",
         [](LineupForm& f) { f.quizzer[1][2] = LineupForm::kSeparator; }, false},
        {"the separator in a column without a team",
         [](LineupForm& f) { f.quizzer[0][2] = LineupForm::kSeparator; }, true},
        {"quizzers differing only in case", [](LineupForm& f) { f.quizzer[1][3] = "bo "; }, false},
        {"quizzers differing only in quotes", [](LineupForm& f) { f.quizzer[1][3] = "'Bo'"; },
         false},
        {"a quizzer of quotes and blanks counts as none",
         [](LineupForm& f) { f.quizzer[1][3] = " \"' "; }, true},
        {"the same name on two teams",
         [](LineupForm& f) {
             // The second team needs a captain of its own. With Hawks holding just Ann, the only
             // thing left to judge is the name shared with the Eagles, and names have to differ
             // within a team only.
             f.team[2] = "Hawks";
             f.quizzer[2][0] = "Ann";
             f.captain[2][0] = true;
         },
         true},
        {"no captain", [](LineupForm& f) { f.captain[1][0] = false; }, false},
        {"a captain ticked at an empty seat",
         [](LineupForm& f) {
             // The tick moves from Ann to seat 4, which has no quizzer, so the team still counts
             // as having no captain.
             f.captain[1][0] = false;
             f.captain[1][4] = true;
         },
         false},
        {"two quizzers without co-captain", [](LineupForm& f) { f.coCaptain[1][1] = false; },
         false},
        {"one quizzer needs no co-captain",
         [](LineupForm& f) {
             // Bo leaves together with his tick, so Ann is the only quizzer. The case before
             // clears the same tick but keeps Bo, and is refused.
             f.quizzer[1][1] = "";
             f.coCaptain[1][1] = false;
         },
         true},
    };
    for (const auto& c : cases) {
        // A fresh form for each case keeps one change from leaking into the next.
        LineupForm form = EaglesForm();
        c.change(form);
        EXPECT_EQ(c.valid, form.IsValid()) << c.what;
    }
}

// What the window sees while the line-up is written: the bracket depth and the rows another
// connection can read.
class WatchingView : public RoomView {
  public:
    // The view hooks itself in on construction and the destructor sets the hook to null, not to an
    // earlier view, so two of these must not overlap. The database is held by reference and has to
    // outlive the view.
    explicit WatchingView(const testenv::ScopedDatabase& database) : database_(database) {
        gRoomView = this;
    }
    ~WatchingView() override { gRoomView = nullptr; }
    // Runs in the middle of the write. The count goes through the fixture's own connection, so it
    // includes only rows already committed; count(*) gives one row even for an empty table, which
    // makes front() valid.
    void Repaint() override {
        depth.push_back(gDatabaseOpenCount.load());
        visible.push_back(database_.Rows("select count(*) from quiz").front());
    }
    std::vector<int> depth;
    std::vector<std::string> visible;

  private:
    const testenv::ScopedDatabase& database_;
};

using LineupFormWriteTest = lineuptest::LineupFixture;

TEST_F(LineupFormWriteTest, TwoTeamsInTheLaterColumnsAreOneTransaction) {
    // The sample game already has rows, so the count seen during the write is compared relative to
    // this one.
    const std::string before = database_.Rows("select count(*) from quiz").front();
    LineupForm form = EaglesForm();
    // Column 0 stays empty on purpose: Eagles in column 1 become team 0 and Hawks in column 2
    // become team 1.
    form.team[2] = "Hawks";
    form.quizzer[2][0] = "Hal";
    form.captain[2][0] = true;
    LineupQuiz quiz;
    quiz.rulesMethod = "Tournament";
    quiz.tournament = "Cup";
    quiz.room = "North";
    quiz.round = "Round 1";
    WatchingView view(database_);

    // The quiz carries names but no game number, so the write creates a game; beside sample game 1
    // it gets number 2.
    ASSERT_TRUE(form.Write(quiz));
    const int game = model_.GetTdrri();
    EXPECT_EQ(2, game);
    EXPECT_EQ((std::vector<std::string>{"Cup||North|Round 1"}),
              database_.Rows("select tournament, division, room, round from games where tdrri=2"));
    // Inside the bracket nothing of the line-up was visible to another connection: only the
    // new game's set-up events ("RM", "QT"), stored with its games row before the line-up.
    ASSERT_EQ(1u, view.depth.size());
    // Depth 1 means the repaint came while the bracket was still open; the count of 0 after the
    // write shows that it was closed again.
    EXPECT_EQ(1, view.depth[0]);
    EXPECT_EQ(std::to_string(std::stoi(before) + 2), view.visible[0]);
    EXPECT_EQ(0, gDatabaseOpenCount.load());

    // In a TN row the third field is the column, not a quizzer: "TN 1 2 Hawks" is team 1 in column
    // 2. A captain's SC or co-captain's SS row directly follows that quizzer's QN row. Hal is
    // alone on his team, so he has no SS row.
    const std::vector<std::string> expected = {
        "RM 0 0 Tournament", "QT 0 0 NZ", "TN 0 1 Eagles", "QN 0 0 Ann", "SC 0 0 Ann",
        "QN 0 1 Bo",         "SS 0 1 Bo", "TN 1 2 Hawks",  "QN 1 0 Hal", "SC 1 0 Hal",
    };
    EXPECT_EQ(expected, StoredRows(game));
    EXPECT_EQ(2, model_.GetTeamCount());
    EXPECT_EQ(1, model_.GetTeamSeatSet(0));
    EXPECT_EQ(2, model_.GetTeamSeatSet(1));
    EXPECT_EQ("Hawks", model_.GetTeamName(1));
    // Seats are addressed by column, not by team number: Hal's seat is (2, 0), and column 0 has no
    // team.
    EXPECT_TRUE(gSeatInterface->IsSeatEnabled(2, 0));
    EXPECT_FALSE(gSeatInterface->IsSeatEnabled(0, 0));
}

TEST_F(LineupFormWriteTest, RefusalsWriteNothing) {
    controller_.NewQuiz("Tournament", "Cup", "", "North", "Round 1");
    const int game = model_.GetTdrri();
    LineupQuiz same;
    // The game number alone is filled in, which points the write at the quiz under way instead of
    // a new one.
    same.tdrri = game;
    const std::vector<std::string> stored = StoredRows(game);

    LineupForm noCaptain = EaglesForm();
    noCaptain.captain[1][0] = false;
    EXPECT_FALSE(noCaptain.Write(same));
    EXPECT_EQ(stored, StoredRows(game));

    // The quiz under way cannot change its line-up after question 20.
    model_.SetCurrentQuestion(21);
    EXPECT_FALSE(EaglesForm().Write(same));
    EXPECT_EQ(stored, StoredRows(game));
    EXPECT_EQ(0, gDatabaseOpenCount.load());
    model_.SetCurrentQuestion(20);
    EXPECT_TRUE(EaglesForm().Write(same));
    // Reading from question 20 on leaves out the set-up rows of the start, so finding the TN row
    // here shows that a late line-up is stored at the current question, not back at the beginning.
    const std::vector<std::string> atTwenty = StoredRows(game, 20);
    EXPECT_NE(atTwenty.end(), std::find(atTwenty.begin(), atTwenty.end(), "TN 0 1 Eagles"));
}

TEST_F(LineupFormWriteTest, ATeamMovedToAnotherColumnStaysThereWhenRescored) {
    controller_.NewQuiz("Tournament", "Cup", "", "North", "Round 1");
    const LineupQuiz same{model_.GetTdrri(), "Tournament", "Cup", "", "North", "Round 1"};
    ASSERT_TRUE(EaglesForm().Write(same));
    // Unchanged, the form adds nothing.
    const size_t count = StoredRows(same.tdrri).size();
    ASSERT_TRUE(EaglesForm().Write(same));
    EXPECT_EQ(count, StoredRows(same.tdrri).size());

    // The same team and quizzers, now in column 0 instead of column 1.
    LineupForm moved;
    moved.team[0] = "Eagles";
    moved.quizzer[0][0] = "Ann";
    moved.quizzer[0][1] = "Bo";
    moved.captain[0][0] = true;
    moved.coCaptain[0][1] = true;
    ASSERT_TRUE(moved.Write(same));
    // Reading the model after a rescore shows that the new column follows from the game's events
    // and was not just set in passing.
    controller_.RescoreAndShow(0);
    EXPECT_EQ(0, model_.GetTeamSeatSet(0));
    EXPECT_EQ("Eagles", model_.GetTeamName(0));
    EXPECT_EQ("Bo", model_.GetQuizzerName(0, 1));
    // The events hold Eagles in both columns by now, yet they must count as one team.
    EXPECT_EQ(1, model_.GetTeamCount());
}

TEST_F(LineupFormWriteTest, LoadingAnotherQuizKeepsNoEventOfTheOneLeft) {
    // Game 2 has its line-up; game 3 is under way at question 4.
    controller_.NewQuiz("Tournament", "Cup", "", "North", "Round 1");
    ASSERT_TRUE(EaglesForm().Write({2, "Tournament", "Cup", "", "North", "Round 1"}));
    controller_.NewQuiz("Tournament", "Cup", "", "North", "Round 2");
    LineupForm hawks;
    hawks.team[0] = "Hawks";
    hawks.quizzer[0][0] = "Hal";
    hawks.captain[0][0] = true;
    ASSERT_TRUE(hawks.Write({3, "Tournament", "Cup", "", "North", "Round 2"}));
    controller_.NoJump();
    controller_.NoJump();
    controller_.NoJump();
    ASSERT_EQ(4, model_.GetCurrentQuestion());
    // Taken before going back to game 2. The equal rows at the end show that neither the new
    // line-up nor the later No Jump went into game 3.
    const std::vector<std::string> game3 = StoredRows(3);

    // Back to game 2 with one more quizzer, then the quiz goes on.
    LineupForm more = EaglesForm();
    more.quizzer[1][2] = "Cy";
    ASSERT_TRUE(more.Write({2, "Tournament", "Cup", "", "North", "Round 1"}));
    EXPECT_EQ(2, model_.GetTdrri());
    EXPECT_EQ("Eagles", model_.GetTeamName(0));
    EXPECT_EQ("Cy", model_.GetQuizzerName(0, 2));
    controller_.NoJump();

    const std::vector<std::string> stored = StoredRows(2);
    // The model's events and the stored rows must agree in number; an event left over from game 3
    // would make the model's count too high.
    EXPECT_EQ(static_cast<size_t>(model_.GetEventCount()), stored.size());
    // Two rows with the same question and event number would mean that numbering went on from the
    // wrong quiz.
    EXPECT_TRUE(DoubledNumbers(2).empty());
    for (int slot = 0; slot < model_.GetEventCount(); ++slot) {
        EXPECT_NE("Hawks", model_.GetEvent(slot)->getName()) << slot;
    }
    EXPECT_EQ("NJ 0 0 No Jump", stored.back());
    EXPECT_EQ(game3, StoredRows(3));
}

}  // namespace
