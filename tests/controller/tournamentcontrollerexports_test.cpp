/*
 * Runs the controller's office jobs against quizzes stored in a test database: the automatic
 * export, the standings, the list of quiz rows and a report that is refused. Each test fills the
 * database, makes the model and then the controller, and calls the job directly. Results are read
 * from the export file, the view's recorded calls, the message boxes and the log. The export tests
 * fix the clock, because the file's name is made from the time, and move it on by hand when
 * another name is needed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controller/recordingprogress.h"
#include "controller/tournamentcontroller.h"
#include "controller/tournamentfixture.h"
#include "controller/tournamentreports.h"
#include "controller/tournamenttestsupport.h"
#include "controller/tournamenttiming.h"
#include "model/genericmodel.h"
#include "model/tournamentmodel.h"
#include "support/database.h"
#include "support/propitems.h"
#include "support/statinfo.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using tournamenttest::FixtureQuiz;
using tournamenttest::RecordingBoxes;
using tournamenttest::Team;

int64_t gNow = 0;
// Stands still until a test changes gNow, so an export that takes many steps keeps one known time.
int64_t FixedNow() { return gNow; }

// The export tests expect 1 + 3 * 4 + 20 = 33 lines for this quiz, so a change to its teams has to
// be carried over to those counts.
FixtureQuiz ThreeTeams() {
    FixtureQuiz quiz;
    quiz.teams = {Team("Alpha", "0001112222"), Team("Bravo", "0120"), Team("Charlie", "", "01")};
    return quiz;
}

// A request costs two steps here: the first makes the file and returns true, the second writes the
// single game and returns false because nothing is left. The state is then 0, and further steps do
// nothing until the next request.
TEST(TournamentControllerExports, AutomaticExportStepWritesTheDueExportOnce) {
    tournamenttest::Tournament tournament;
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament.Database(), 2, ThreeTeams()));
    TournamentModel& model = tournament.MakeModel();
    TournamentController& controller = tournament.MakeController();
    const std::string folder = testenv::Root() + "/autoexport";
    ::mkdir(folder.c_str(), 0700);
    model.SetExportDirectory(folder);
    gNow = tournamenttest::QuizStart() + 60;
    SetTournamentClock(&FixedNow);
    RecordingBoxes notifier;

    EXPECT_FALSE(controller.AutoExportStep());  // nothing due
    controller.StartAutoExport();
    EXPECT_TRUE(controller.AutoExportStep());   // the file is made
    EXPECT_FALSE(controller.AutoExportStep());  // its one game is written: done
    EXPECT_EQ(0, controller.autoExportState.load());
    const std::string path = folder + "/QuizData20090314100100.csv";
    const std::string text = testenv::ReadFile(path);
    EXPECT_EQ(1 + 3 * 4 + 20, testenv::CountOf(text, "\n")) << text;  // every event once
    // A minute later an export would get a new name, so the missing second file shows that the
    // finished request is not carried out again.
    gNow += 60;
    EXPECT_FALSE(controller.AutoExportStep());
    EXPECT_FALSE(testenv::FileExists(folder + "/QuizData20090314100200.csv"));
    EXPECT_TRUE(notifier.shown.empty());

    // The folder does not exist, so the request ends with one message box and state 0 instead of
    // being tried again in later steps.
    model.SetExportDirectory(folder + "/gone");
    controller.StartAutoExport();
    controller.AutoExportStep();
    EXPECT_EQ(0, controller.autoExportState.load());
    ASSERT_EQ(1u, notifier.shown.size());
    EXPECT_EQ(0u, notifier.shown[0].find("Automatic Export: Unable to write file"));
    SetTournamentClock(nullptr);
}

// The automatic export goes through the games over many steps, each as short as the office's
// step (one game here), with its progress in status field 1 and no progress display; an export
// cut short says so in the status field and the log, and what it wrote stays.
TEST(TournamentControllerExports, AutomaticExportRunsInStepsAndAnExportCutShortSaysSo) {
    tournamenttest::Tournament tournament;
    constexpr int kGames = 6;
    for (int game = 2; game < 2 + kGames; ++game) {
        FixtureQuiz quiz = ThreeTeams();
        quiz.room = "Room " + std::to_string(game);
        ASSERT_TRUE(tournamenttest::StoreQuiz(tournament.Database(), game, quiz));
    }
    TournamentModel& model = tournament.MakeModel();
    TournamentController& controller = tournament.MakeController();
    tournamenttest::RecordingOfficeView view;
    const std::string folder = testenv::Root() + "/steps";
    ::mkdir(folder.c_str(), 0700);
    model.SetExportDirectory(folder);
    gNow = tournamenttest::QuizStart() + 60;
    SetTournamentClock(&FixedNow);
    const TournamentTiming saved = GetTournamentTiming();
    TournamentTiming timing = saved;
    // With no time allowed for a step, it ends after a single game, which makes the number of
    // steps predictable.
    timing.officeStepMs = 0;
    SetTournamentTiming(timing);
    RecordingBoxes notifier;
    controllertest::RecordingProgress progress;
    const std::string path = folder + "/QuizData20090314100100.csv";
    const int linesOfAQuiz = 1 + 3 * 4 + 20;
    // The texts of status field 1 from the call of the view numbered from on.
    auto statusTexts = [&view](size_t from = 0) {
        std::vector<std::string> texts;
        const std::vector<std::string> calls = view.Calls();
        for (size_t i = from; i < calls.size(); ++i) {
            // rfind from position 0 tests for a prefix; "status 1 " has nine characters, which
            // substr(9) cuts off.
            if (calls[i].rfind("status 1 ", 0) == 0) texts.push_back(calls[i].substr(9));
        }
        return texts;
    };

    // A whole export: one step makes the file, then one step a game.
    controller.StartAutoExport();
    // Counts the calls that returned true: the file, then games 2 to 6. The call that writes game
    // 7 returns false, so the count is 6 and not 7.
    int steps = 0;
    while (controller.AutoExportStep()) ++steps;
    EXPECT_EQ(kGames, steps);
    EXPECT_EQ(0, controller.autoExportState.load());
    EXPECT_EQ(kGames * linesOfAQuiz, testenv::CountOf(testenv::ReadFile(path), "\n"));
    ASSERT_FALSE(statusTexts().empty());
    // The 7 is the highest game number, not the number of games; the closing text gives the 6
    // quizzes written.
    EXPECT_EQ("Exporting Quizzes (0/7)", statusTexts().front());
    EXPECT_EQ("Exported 6 quizzes @ 10:01", statusTexts().back());
    // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(progress.calls.empty()) << progress.calls.front();
    EXPECT_TRUE(notifier.shown.empty());

    // Another tournament file opened while the export runs, or an export file that takes no
    // more: the export stops there and says so; the games written before stay written.
    struct Case {
        const char* what;
        // Called between the third and the fourth step, when games 2 and 3 are written and game 4
        // is next.
        std::function<void(const std::string& exportPath)> cut;
        std::string why;
        // The first case keeps two games, 66 lines. 0 means that the file is not read afterwards,
        // since the second case replaces it.
        int linesKept;
    } cases[] = {
        {"another file",
         [](const std::string&) { SetDatabasePath(testenv::Root() + "/another.sdb"); },
         "another tournament file was opened", 2 * linesOfAQuiz},
        {"a file that takes nothing",
         [](const std::string& exportPath) {
             // A directory takes the file's place under the same name, and a directory cannot be
             // opened for writing.
             std::remove(exportPath.c_str());
             ::mkdir(exportPath.c_str(), 0700);
         },
         "the file did not take the quiz data of game 4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string database = GetDatabasePath();
        // A new minute gives each case its own file, so lines left by an earlier export are not
        // counted.
        gNow += 60;
        const std::string cutPath =
            TournamentReports::AutoExportPath(folder, static_cast<time_t>(gNow));
        const size_t from = view.Calls().size();
        const size_t mark = testenv::LogMark();
        controller.StartAutoExport();
        EXPECT_TRUE(controller.AutoExportStep());  // the file
        EXPECT_TRUE(controller.AutoExportStep());  // game 2
        EXPECT_TRUE(controller.AutoExportStep());  // game 3
        c.cut(cutPath);
        EXPECT_FALSE(controller.AutoExportStep());
        // Put back before the checks and the next case, because the first case leaves the program
        // pointing at another file.
        SetDatabasePath(database);
        EXPECT_EQ(0, controller.autoExportState.load());
        if (c.linesKept > 0) {
            EXPECT_EQ(c.linesKept, testenv::CountOf(testenv::ReadFile(cutPath), "\n"));
        }
        ASSERT_FALSE(statusTexts(from).empty());
        // The status shows the last game done, 3 of 7, while the log names game 4, where the
        // export stopped.
        EXPECT_EQ("Automatic export cut short (3/7): " + c.why, statusTexts(from).back());
        const std::string log = testenv::LogSince(mark);
        EXPECT_NE(std::string::npos, log.find(" ERROR ")) << log;
        EXPECT_NE(std::string::npos, log.find("cut short at game 4 of 7: " + c.why)) << log;
        EXPECT_EQ(std::string::npos, log.find("quizzes exported")) << log;
    }
    SetTournamentTiming(saved);
    SetTournamentClock(nullptr);
}

// Computing the standings reads game 3, which belongs to another room, and must not disturb the
// room's own game 2 in gModel.
TEST(TournamentControllerExports, StandingsUseTheTournamentsSettingsAndKeepTheRoomsQuiz) {
    // Game 2 is this machine's room's quiz (room key "K4"); game 3 another room's.
    tournamenttest::Tournament tournament("MainView=Nazarene\n/Tournament/Key4Server=K4\n");
    FixtureQuiz room;
    room.teams = {Team("Home", "0"), Team("Away", "")};
    room.questions = 3;
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament.Database(), 2, room));
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament.Database(), 3, ThreeTeams()));
    // Without another key, game 3 would be the room's newest quiz and the room would take it up
    // instead of game 2.
    ASSERT_TRUE(
        tournament.Database().Execute("update games set key4server = 'K9' where tdrri = 3"));
    TournamentModel& model = tournament.MakeModel();
    TournamentController& controller = tournament.MakeController();
    controller.LoadTournament();
    ASSERT_EQ(2, gModel->GetTdrri());
    // A value set for this one statistic has to reach the computation: Alpha gets these 12 points
    // below, Bravo 0.
    model.GetProperties()->Set("/Stat/Open/olympic3team1st", "12", false);

    StatInfo open("Open");
    open.AddGame(3);
    // The registry gets the address of a local object, so the statistic has to be taken out again
    // before the test ends.
    StatInfo::Add(&open);
    controller.ComputeStatistic("Open");
    EXPECT_EQ(12, open.GetTeamOlympicPts("Alpha"));
    EXPECT_EQ(0, open.GetTeamOlympicPts("Bravo"));
    EXPECT_EQ(21, open.GetTeamModOlympicPts("Alpha"));
    EXPECT_FALSE(open.IsDirty());
    EXPECT_EQ(2, gModel->GetTdrri());
    EXPECT_EQ("Home", gModel->GetTeamName(0));

    // The lower-case name checks that a statistic is found regardless of capitals.
    controller.InvalidateStatistic("open");
    EXPECT_TRUE(open.IsDirty());
    StatInfo::RemoveByName("Open");
}

// Of four games just 2 and 5 are listed. They fill rows 0 and 1 without gaps, so a row's number
// says nothing about the game's number.
TEST(TournamentControllerExports, QuizRowsListTheGamesNotIgnored) {
    tournamenttest::Tournament tournament;
    testenv::ScopedDatabase& database = tournament.Database();
    ASSERT_TRUE(database.InsertGame(1, "Sample", "D", "R", "0"));
    ASSERT_TRUE(database.InsertGame(2, "Spring", "Open", "Room 1", "1"));
    ASSERT_TRUE(database.InsertGame(3, "Spring", "Open", "Room 2", "1"));
    ASSERT_TRUE(database.InsertGame(5, "Spring", "Junior", "Room 1", "2"));
    // The quotes keep SQL from reading the column's name as the keyword IGNORE.
    ASSERT_TRUE(database.Execute("update games set \"ignore\" = 'y' where tdrri = 3"));
    tournament.MakeModel();
    TournamentController& controller = tournament.MakeController();
    tournamenttest::RecordingOfficeView view;
    controller.RefreshQuizRows();
    EXPECT_EQ((std::vector<std::string>{"cell 0 0 Spring", "cell 0 1 Open", "cell 0 2 Room 1",
                                        "cell 0 3 1", "cell 1 0 Spring", "cell 1 1 Junior",
                                        "cell 1 2 Room 1", "cell 1 3 2"}),
              view.Calls());
}

// The request is answered with a message box alone, and no file may be left at the chosen path.
TEST(TournamentControllerExports, TeamRoundReportIsNotOffered) {
    tournamenttest::Tournament tournament;
    tournament.MakeModel();
    TournamentController& controller = tournament.MakeController();
    RecordingBoxes notifier;
    const std::string path = testenv::Root() + "/teamrounds.csv";
    controller.ExportTeamRoundStats("Open", path, 0);
    EXPECT_EQ((std::vector<std::string>{"Not Implemented: Not Implemented"}), notifier.shown);
    EXPECT_FALSE(testenv::FileExists(path));
}

}  // namespace
