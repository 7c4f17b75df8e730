#include "views/scoresheetsearch.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <memory>
#include <string>
#include <vector>

#include "model/tournamentofficeview.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/usernotifier.h"

namespace {

using Command = ScoreSheetSearch::Command;
using Row = ScoreSheetSearch::Row;

// Records the progress values and answers Cancel from the update numbered abortAt (from 1) on.
class RecordingProgress : public ProgressSink {
  public:
    // Installs itself as the global sink. The destructor sets the sink to null rather than to the
    // previous one, so two instances must not overlap; the tests give each its own scope.
    explicit RecordingProgress(int abortAt = 0) : abortAt_(abortAt) { SetProgressSink(this); }
    ~RecordingProgress() override { SetProgressSink(nullptr); }
    void Begin(const std::string& title, const std::string&, int) override {
        titles.push_back(title);
    }
    bool Update(int value, const std::string&) override {
        values.push_back(value);
        // The value is stored first, so the size is the number of this update: with abortAt 1 the
        // first call tests 1 < 1 and answers Cancel. 0 never cancels.
        return abortAt_ == 0 || static_cast<int>(values.size()) < abortAt_;
    }
    void End() override { ++ended; }
    std::vector<std::string> titles;
    std::vector<int> values;
    int ended = 0;

  private:
    int abortAt_;
};

class ScoreSheetSearchTest : public testing::Test {
  protected:
    ScoreSheetSearchTest() {
        TDRRInfo::RetireAll();
        // The room number equals the game's id, so a row naming "Room 4" must lead to game 4.
        for (int32_t tdrri = 2; tdrri <= 9; ++tdrri) {
            games_.push_back(std::make_unique<TDRRInfo>(
                "Spring", "Open", "Room " + std::to_string(tdrri), "1", "", tdrri));
            TDRRInfo::Add(games_.back().get());
        }
        statistic_ = std::make_unique<StatInfo>("Prelims");
        for (int32_t tdrri = 2; tdrri <= 9; ++tdrri) statistic_->AddGame(tdrri);
        statistic_->AddGame(40);  // no such game
        StatInfo::Add(statistic_.get());
    }
    // Runs before the members are destroyed, so the registries let go of the raw pointers while
    // games_ and statistic_ still own live objects.
    ~ScoreSheetSearchTest() override {
        StatInfo::RemoveByName("Prelims");
        TDRRInfo::RetireAll();
    }

    // Eagles played games 3, 5 and 8; Ann Lee of the Eagles only in 5 and 8.
    static bool QuizHas(int32_t tdrri, const std::string& team, const std::string& quizzer) {
        if (team != "Eagles") return false;
        // An empty quizzer asks about the team as a whole.
        if (quizzer.empty()) return tdrri == 3 || tdrri == 5 || tdrri == 8;
        return quizzer == "Ann Lee" && (tdrri == 5 || tdrri == 8);
    }

    std::vector<int32_t> Run(Command command, int page, const std::vector<Row>& rows,
                             int cancelAt = 0, int rowCount = 10) {
        std::vector<int32_t> shown;
        ScoreSheetSearch search(
            command,
            [&](int32_t tdrri) {
                shown.push_back(tdrri);
                // Counted after the push, so cancelAt 1 cancels on the first sheet; 0 never
                // matches.
                return static_cast<int>(shown.size()) == cancelAt ? wxID_CANCEL : wxID_OK;
            },
            &QuizHas);
        search.Run(page, "prelims", rowCount, rows);
        return shown;
    }

    std::vector<std::unique_ptr<TDRRInfo>> games_;
    std::unique_ptr<StatInfo> statistic_;
};

// The leading number is the row's position in the list. The team stands in the second column here,
// but in the third for kAnn, after the quizzer.
const Row kEagles = {1, {"1", "Eagles", "", ""}};
const Row kAnn = {0, {"1", "Ann Lee", "Eagles", ""}};

TEST_F(ScoreSheetSearchTest, TheSelectedRowsGamesAreShownInOrder) {
    struct Case {
        const char* what;
        Command command;
        int page;
        std::vector<Row> rows;
        int cancelAt;
        // The ids expected, in order. Room 99 belongs to no game and adds none, and the mixed case
        // in row 2 must still find game 4.
        std::vector<int32_t> shown;
    } cases[] = {
        {"quizzes rows 2 and 5",
         Command::kScoreSheets,
         kPageQuizzes,
         {{2, {"spring", "OPEN", "room 4", "1"}},
          {5, {"Spring", "Open", "Room 7", "1"}},
          {6, {"Spring", "Open", "Room 99", "1"}}},
         0,
         {4, 7}},
        {"team standings", Command::kScoreSheets, kPageTeamStandings, {kEagles}, 0, {3, 5, 8}},
        {"first sheet cancelled", Command::kScoreSheets, kPageTeamStandings, {kEagles}, 1, {3}},
        {"cancel has no effect on the selected-only command",
         Command::kSelectedOnly,
         kPageTeamStandings,
         {kEagles},
         1,
         {3, 5, 8}},
        {"individual standings",
         Command::kSelectedOnly,
         kPageIndividualStandings,
         {kAnn},
         0,
         {5, 8}},
        {"individual by round",
         Command::kScoreSheets,
         kPageIndividualStandingsByRound,
         {kAnn},
         0,
         {5, 8}},
        {"individual by round, selected only",
         Command::kSelectedOnly,
         kPageIndividualStandingsByRound,
         {kAnn},
         0,
         {}},
        {"rooms page", Command::kScoreSheets, kPageRooms, {kEagles}, 0, {}},
        {"nothing selected", Command::kScoreSheets, kPageTeamStandings, {}, 0, {}},
    };
    // A new sink for each case keeps the counts to one run. One title and one End are expected
    // even when nothing is shown or a sheet is cancelled.
    for (const Case& c : cases) {
        RecordingProgress progress;
        EXPECT_EQ(c.shown, Run(c.command, c.page, c.rows, c.cancelAt)) << c.what;
        EXPECT_EQ(std::vector<std::string>{"Searching ScoreSheets"}, progress.titles) << c.what;
        EXPECT_EQ(1, progress.ended) << c.what;
    }
}

TEST_F(ScoreSheetSearchTest, ProgressFollowsTheRowsAndItsCancelEndsTheSearch) {
    {
        RecordingProgress progress;
        Run(Command::kScoreSheets, kPageQuizzes,
            {{2, {"Spring", "Open", "Room 2", "1"}}, {5, {"Spring", "Open", "Room 3", "1"}}});
        // Rows 2 and 5 as percentages of Run's default ten rows: 20 and 50.
        EXPECT_EQ((std::vector<int>{20, 50}), progress.values);
    }
    {
        // Cancelled at the first update on the quizzes page: the second row is not searched.
        RecordingProgress progress(1);
        // Game 2 is still expected, so here the cancel takes effect only after the current row's
        // sheet.
        EXPECT_EQ((std::vector<int32_t>{2}), Run(Command::kScoreSheets, kPageQuizzes,
                                                 {{2, {"Spring", "Open", "Room 2", "1"}},
                                                  {5, {"Spring", "Open", "Room 3", "1"}}}));
    }
    for (Command command : {Command::kScoreSheets, Command::kSelectedOnly}) {
        // On a standings page the Cancel ends the whole search: no later row is searched.
        RecordingProgress progress(1);
        // Also names the Eagles, so searching this row would show games 3, 5 and 8 and break the
        // empty result.
        const Row early = {2, {"1", "Eagles", "", ""}};
        EXPECT_TRUE(Run(command, kPageTeamStandings, {kEagles, early}).empty());
        EXPECT_EQ((std::vector<int>{0}), progress.values);
    }
}

}  // namespace
