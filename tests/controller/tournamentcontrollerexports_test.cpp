#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamentfixture.h"
#include "controller/tournamenttestsupport.h"
#include "controller/tournamenttiming.h"
#include "model/genericmodel.h"
#include "model/tournamentmodel.h"
#include "support/propitems.h"
#include "support/statinfo.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using tournamenttest::FixtureQuiz;
using tournamenttest::RecordingBoxes;
using tournamenttest::Team;

int64_t gNow = 0;
int64_t FixedNow() { return gNow; }

FixtureQuiz ThreeTeams() {
    FixtureQuiz quiz;
    quiz.teams = {Team("Alpha", "0001112222"), Team("Bravo", "0120"), Team("Charlie", "", "01")};
    return quiz;
}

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
    EXPECT_FALSE(controller.AutoExportStep());
    EXPECT_EQ(0, controller.autoExportState.load());
    const std::string path = folder + "/QuizData20090314100100.csv";
    const std::string text = testenv::ReadFile(path);
    EXPECT_EQ(1 + 3 * 4 + 20, testenv::CountOf(text, "\n")) << text;  // every event once
    gNow += 60;
    EXPECT_FALSE(controller.AutoExportStep());
    EXPECT_FALSE(testenv::FileExists(folder + "/QuizData20090314100200.csv"));
    EXPECT_TRUE(notifier.shown.empty());

    model.SetExportDirectory(folder + "/gone");
    controller.StartAutoExport();
    controller.AutoExportStep();
    EXPECT_EQ(0, controller.autoExportState.load());
    ASSERT_EQ(1u, notifier.shown.size());
    EXPECT_EQ(0u, notifier.shown[0].find("Automatic Export: Unable to write file"));
    SetTournamentClock(nullptr);
}

TEST(TournamentControllerExports, StandingsUseTheTournamentsSettingsAndKeepTheRoomsQuiz) {
    // Game 2 is this machine's room's quiz (room key "K4"); game 3 another room's.
    tournamenttest::Tournament tournament("MainView=Nazarene\n/Tournament/Key4Server=K4\n");
    FixtureQuiz room;
    room.teams = {Team("Home", "0"), Team("Away", "")};
    room.questions = 3;
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament.Database(), 2, room));
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament.Database(), 3, ThreeTeams()));
    ASSERT_TRUE(
        tournament.Database().Execute("update games set key4server = 'K9' where tdrri = 3"));
    TournamentModel& model = tournament.MakeModel();
    TournamentController& controller = tournament.MakeController();
    controller.LoadTournament();
    ASSERT_EQ(2, gModel->GetTdrri());
    model.GetProperties()->Set("/Stat/Open/olympic3team1st", "12", false);

    StatInfo open("Open");
    open.AddGame(3);
    StatInfo::Add(&open);
    controller.ComputeStatistic("Open");
    EXPECT_EQ(12, open.GetTeamOlympicPts("Alpha"));
    EXPECT_EQ(0, open.GetTeamOlympicPts("Bravo"));
    EXPECT_EQ(21, open.GetTeamModOlympicPts("Alpha"));
    EXPECT_FALSE(open.IsDirty());
    EXPECT_EQ(2, gModel->GetTdrri());
    EXPECT_EQ("Home", gModel->GetTeamName(0));

    controller.InvalidateStatistic("open");
    EXPECT_TRUE(open.IsDirty());
    StatInfo::RemoveByName("Open");
}

TEST(TournamentControllerExports, QuizRowsListTheGamesNotIgnored) {
    tournamenttest::Tournament tournament;
    testenv::ScopedDatabase& database = tournament.Database();
    ASSERT_TRUE(database.InsertGame(1, "Sample", "D", "R", "0"));
    ASSERT_TRUE(database.InsertGame(2, "Spring", "Open", "Room 1", "1"));
    ASSERT_TRUE(database.InsertGame(3, "Spring", "Open", "Room 2", "1"));
    ASSERT_TRUE(database.InsertGame(5, "Spring", "Junior", "Room 1", "2"));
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
