/*
 * Tests the office side of the controller against a model, a scratch database and the in-memory
 * registries, with message boxes caught in a list. A test changes something through the controller
 * and then compares what the registry holds, what the table holds and which boxes came up. Audits
 * are driven by hand, one AuditStep at a time, so the order of the work can be seen between steps.
 * The registries, the notifier and the office view are global, so the helpers that fill or install
 * them clear them again when they are destroyed.
 */
#include "controller/tournamentoffice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamentfixture.h"
#include "controller/tournamenttestsupport.h"
#include "support/bldginfo.h"
#include "support/roominfo.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/usernotifier.h"

namespace {

using tournamenttest::RecordingBoxes;
using tournamenttest::RecordingOfficeView;
using tournamenttest::Tournament;

// boxes_ is declared last and so is destroyed first: the notifier is uninstalled before the
// tournament takes down its controller and model. It is also in place before SetUp runs, so a box
// raised while the controller is made would be recorded too.
class TournamentOfficeTest : public ::testing::Test {
  protected:
    // MakeController makes the model first when there is none, so this one call gives a test both
    // objects.
    void SetUp() override { controller_ = &tournament_.MakeController(); }

    // A registered game of the Nazarene rules with two teams.
    void AddGame(int tdrri, const std::string& room, const std::string& teamA,
                 const std::string& teamB) {
        // A failed ASSERT in a helper leaves just the helper; the calling test goes on without the
        // game.
        ASSERT_TRUE(tournament_.Database().InsertGame(tdrri, "Spring", "Senior", room, "R1"));
        // The first two values of a row are question and event number, the fourth is the team. Ann
        // is in team 0 with two rows, QN and TC; Bob is in team 1 with one.
        ASSERT_TRUE(tournament_.Database().InsertEvents(tdrri, {{1, 0, teamA, 0, 0, "TN"},
                                                                {1, 1, teamB, 1, 0, "TN"},
                                                                {1, 2, "Ann", 0, 0, "QN"},
                                                                {1, 3, "Bob", 1, 0, "QN"},
                                                                {1, 4, "Ann", 0, 0, "TC"}}));
        // The rows and the registered object are made separately and belong together by their
        // tdrri alone.
        TDRRInfo::Add(new TDRRInfo("Spring", "Senior", room, "R1", "", tdrri));
    }
    // A row comes back as its columns joined by a bar, such as "North|Room 1".
    std::vector<std::string> Rows(const char* sql) { return tournament_.Database().Rows(sql); }

    Tournament tournament_;
    TournamentController* controller_ = nullptr;
    RecordingBoxes boxes_;
};

TEST_F(TournamentOfficeTest, StatisticsBuildingsAndRoomsChangeRegistryAndTableTogether) {
    controller_->AddStatistic("Prelims");
    // The same name again is refused with a box, and the list below holds exactly one entry, so
    // the first call raised none.
    controller_->AddStatistic("Prelims");
    EXPECT_NE(nullptr, StatInfo::FindByName("Prelims"));
    EXPECT_EQ((std::vector<std::string>{"Error: Unable to add statistic.  Duplicate?"}),
              boxes_.shown);

    controller_->AddBuilding("North");
    // The building is found in another letter case, and "ROOM 1" on the next line counts as a
    // duplicate of "Room 1".
    controller_->AddRoom("north", "Room 1");
    controller_->AddRoom("North", "ROOM 1");
    ASSERT_NE(nullptr, BldgInfo::FindByName("North"));
    EXPECT_EQ("Room 1", BldgInfo::FindByName("North")->GetRoomName(1));
    // A building has a row of its own in which the room is the building's name, so one room gives
    // two rows.
    EXPECT_EQ((std::vector<std::string>{"North|North", "North|Room 1"}),
              Rows("select bldg, room from bldgroom order by room"));
    // One box came from the second "Prelims" and one from the duplicate room.
    EXPECT_EQ(2u, boxes_.shown.size());

    // Deleting ignores letter case as well; afterwards the room's place answers an empty name.
    controller_->DeleteRoom("North", "room 1");
    EXPECT_EQ("", BldgInfo::FindByName("North")->GetRoomName(1));
    controller_->DeleteBuilding("North");
    // With -1 in place of a game the statistic itself goes, from the registry and from the table.
    controller_->DeleteStatistic("Prelims", -1);
    EXPECT_EQ(nullptr, BldgInfo::FindByName("North"));
    EXPECT_EQ(nullptr, StatInfo::FindByName("Prelims"));
    // An empty table shows that the building's own row went along with its rooms.
    EXPECT_TRUE(Rows("select * from bldgroom").empty());
    EXPECT_TRUE(Rows("select * from statitems").empty());
}

TEST_F(TournamentOfficeTest, AHundredthRoomIsRefusedBeforeAnythingIsWritten) {
    controller_->AddBuilding("Hall");
    // Ninety-nine rooms is the most a building takes, and reaching that number raises no box yet.
    for (int i = 1; i <= 99; ++i) controller_->AddRoom("Hall", "Room " + std::to_string(i));
    EXPECT_TRUE(boxes_.shown.empty());
    controller_->AddRoom("Hall", "Room 100");
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_NE(std::string::npos, boxes_.shown[0].find("99 rooms"));
    // The 100 rows are the 99 rooms and the building's own row; had "Room 100" been written before
    // the refusal, there would be 101.
    EXPECT_EQ("100", Rows("select count(*) from bldgroom").at(0));
}

TEST_F(TournamentOfficeTest, AnAuditPassVisitsTheGamesFromTheLastRegisteredToTheFirst) {
    // The view must be installed before the first step, or the opening status line would be
    // missing from its calls.
    RecordingOfficeView view;
    AddGame(2, "A", "Eagles", "Hawks");
    AddGame(3, "B", "Owls", "Crows");
    AddGame(4, "C", "Doves", "Jays");
    // The mark -7 is overwritten when a game is audited, so any other question number means that
    // the pass has been there.
    for (int tdrri = 2; tdrri <= 4; ++tdrri) TDRRInfo::FindByTdrri(tdrri)->SetQuestion(-7);
    // Lists the audited games in ascending order, whatever order they were visited in.
    auto audited = [] {
        std::string which;
        for (int tdrri = 2; tdrri <= 4; ++tdrri) {
            if (TDRRInfo::FindByTdrri(tdrri)->GetQuestion() != -7) which += std::to_string(tdrri);
        }
        return which;
    };

    controller_->RequestAudit(false);
    std::vector<std::string> progress;
    EXPECT_TRUE(controller_->AuditStep());  // counts
    progress.push_back(audited());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(controller_->AuditStep());
        progress.push_back(audited());
    }
    // The new digit appears at the front each time, which shows the descending order: 4, then 3,
    // then 2.
    EXPECT_EQ((std::vector<std::string>{"", "4", "34", "234"}), progress);
    // A score event arriving during the pass asks for exactly one more; two ask no more.
    controller_->RequestAudit(true);
    controller_->RequestAudit(true);
    EXPECT_TRUE(controller_->AuditStep());  // index below 0: done
    EXPECT_TRUE(controller_->AuditStep());  // reports and starts the pass asked for
    // The state is 1 again because the requests made during the first pass were kept, not lost
    // with its end.
    EXPECT_EQ(1, controller_->auditState.load());
    // A pass over three games takes six steps: one to count, three for the games, one that finds
    // the index below 0 and one that reports the end.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(controller_->AuditStep());
    EXPECT_EQ(0, controller_->auditState.load());
    EXPECT_FALSE(controller_->AuditStep());

    std::vector<std::string> shown;
    for (const std::string& call : view.Calls()) {
        // Searching backwards from position 0 is a test for the prefix; the nine characters cut
        // off are "status 3 ".
        if (call.rfind("status 3 Auditing", 0) == 0) shown.push_back(call.substr(9));
    }
    const std::vector<std::string> pass = {"Auditing Quizzes", "Auditing Quizzes (1/3)",
                                           "Auditing Quizzes (2/3)", "Auditing Quizzes (3/3)",
                                           "Auditing Quizzes Done"};
    std::vector<std::string> twice = pass;
    // Two full passes and no third: the two requests made during the first pass were merged into
    // one.
    twice.insert(twice.end(), pass.begin(), pass.end());
    EXPECT_EQ(twice, shown);
}

// The boxes shown over the tournament window ("office") and over the room window ("room").
class BoxesByWindow : public UserNotifier {
  public:
    // This takes over from the fixture's boxes_ for the rest of the test. The destructor leaves no
    // notifier installed; it does not put boxes_ back.
    BoxesByWindow() { SetUserNotifier(this); }
    ~BoxesByWindow() override { SetUserNotifier(nullptr); }
    int ShowMessage(const std::string& text, const std::string& title, int) override {
        shown.push_back("room " + title + ": " + text);
        return 0;
    }
    int ShowOfficeMessage(const std::string& text, const std::string& title, int) override {
        shown.push_back("office " + title + ": " + text);
        return 0;
    }
    std::vector<std::string> shown;
};

// Every quiz of a pass may fail to be read; the office hears of it once a pass, over its own
// window, and the rest goes to the log.
TEST_F(TournamentOfficeTest, AnAuditPassSaysItsReadFailuresOnceOverTheOffice) {
    // Four games give four chances to fail in a pass, so a single box shows that the failures were
    // gathered.
    for (int tdrri = 2; tdrri <= 5; ++tdrri) {
        AddGame(tdrri, "Room " + std::to_string(tdrri), "Eagles", "Hawks");
    }
    BoxesByWindow boxes;
    const std::string failure = "office Lineup: Error while reading database.\nno such table: quiz";
    struct Case {
        const char* what;
        const char* sql;  // run before the pass
        // The list is cumulative, as one BoxesByWindow serves all cases: the second pass adds a
        // second box, the third adds none.
        std::vector<std::string> shownAfter;
    } cases[] = {
        {"events unreadable", "alter table quiz rename to quiz_aside", {failure}},
        {"still unreadable", nullptr, {failure, failure}},
        {"readable again", "alter table quiz_aside rename to quiz", {failure, failure}},
    };
    // The cases depend on their order, since each starts from the table as the one before left it.
    for (const Case& c : cases) {
        if (c.sql != nullptr) ASSERT_TRUE(tournament_.Database().Execute(c.sql)) << c.sql;
        controller_->RequestAudit(false);
        int steps = 0;
        // The limit of 50 keeps a pass that never ends from hanging the test; the check of
        // auditState then fails instead.
        while (controller_->AuditStep() && ++steps < 50) {
        }
        // A pass with unreadable quizzes still runs to its end.
        EXPECT_EQ(0, controller_->auditState.load()) << c.what;
        EXPECT_EQ(c.shownAfter, boxes.shown) << c.what;
    }
}

TEST_F(TournamentOfficeTest, AnAuditFilesTheGameIntoTheScheduledStatisticsOnce) {
    // The game is stored as Spring, Senior, A, R1, while the schedule below spells all four in
    // another letter case; they must still match.
    AddGame(2, "A", "Eagles", "Hawks");
    controller_->AddStatistic("Prelims");
    ScheduleInfo::Add(new ScheduleInfo(1000, "spring", "SENIOR", "a", "r1", {"Eagles", "Hawks"}, {},
                                       {"Prelims", "No Such Statistic"}));
    // Auditing twice must file the game once, in the registry and in the table alike.
    controller_->AuditQuizByTdrri(2);
    controller_->AuditQuizByTdrri(2);
    EXPECT_EQ((std::vector<int32_t>{2}), StatInfo::FindByName("Prelims")->GetGames());
    // The row with -1 is the statistic's own, written when it was added; the row with 2 is the
    // game. The unknown statistic in the schedule leaves no row.
    EXPECT_EQ((std::vector<std::string>{"Prelims|-1", "Prelims|2"}),
              Rows("select statname, tdrri from statitems order by tdrri"));
    TDRRInfo* game = TDRRInfo::FindByTdrri(2);
    EXPECT_FALSE(game->IsDone());  // question 1 of 20: not finished
}

// A quiz that no statistic takes says so in its information, first, and why; one that counts
// says nothing of it. A room's typo in one of the four names is named with the schedule's.
TEST_F(TournamentOfficeTest, AQuizThatCountsInNoStatisticSaysWhyInItsInformation) {
    // Only "Prelims" exists at first, so the schedule's "Finals" and "Semis" name nothing until
    // the end of this test.
    controller_->AddStatistic("Prelims");
    ScheduleInfo::Add(new ScheduleInfo(1000, "Spring Meet", "Open", "Room 1", "Round 1",
                                       {"Alpha", "Bravo"}, {}, {"Prelims"}));
    ScheduleInfo::Add(new ScheduleInfo(1000, "Spring Meet", "Open", "Room 2", "Round 1",
                                       {"Alpha", "Bravo"}, {}, {}));
    ScheduleInfo::Add(new ScheduleInfo(1000, "Spring Meet", "Open", "Room 3", "Round 1",
                                       {"Alpha", "Bravo"}, {}, {"Finals", "Semis"}));
    ScheduleInfo::Add(new ScheduleInfo(1000, "Spring Meet", "Open", "Room 4", "Round 1",
                                       {"Alpha", "Bravo"}, {}, {"Finals", "prelims"}));
    // This plain wording is for a quiz that is off in more than one name: Room 9 with Round 7
    // shares neither with the schedule, so there is no near match to point at.
    const std::string notScheduled =
        "Counts in no statistic: not in the schedule (no quiz there has its tournament, "
        "division, room and round)";
    struct Case {
        const char* what;
        std::string tournament, division, room, round;
        // With 20 questions a quiz is complete; with 12 the audit complains of question 13, the
        // first one without an answer.
        int questions;
        std::string information;
    } cases[] = {
        {"scheduled for a statistic", "Spring Meet", "Open", "Room 1", "Round 1", 20, ""},
        {"names in other letter cases", "spring meet", "OPEN", "room 1", "round 1", 20, ""},
        {"a statistic of two, the other missing", "Spring Meet", "Open", "Room 4", "Round 1", 20,
         ""},
        {"a round not in the schedule", "Spring Meet", "Open", "Room 9", "Round 7", 20,
         notScheduled},
        {"a room's typo in the division", "Spring Meet", "Opne", "Room 1", "Round 1", 20,
         "Counts in no statistic: not in the schedule; its division \"Opne\" is \"Open\" "
         "there"},
        {"a room's typo in the round", "Spring Meet", "Open", "Room 1", "Rund 1", 20,
         "Counts in no statistic: not in the schedule; its round \"Rund 1\" is \"Round 1\" "
         "there"},
        {"a room's typo in the tournament", "Spring Meat", "Open", "Room 1", "Round 1", 20,
         "Counts in no statistic: not in the schedule; its tournament \"Spring Meat\" is "
         "\"Spring Meet\" there"},
        {"scheduled without a statistic", "Spring Meet", "Open", "Room 2", "Round 1", 20,
         "Counts in no statistic: its quiz in the schedule names no statistic"},
        {"scheduled for statistics that do not exist", "Spring Meet", "Open", "Room 3", "Round 1",
         20,
         "Counts in no statistic: the statistics its quiz in the schedule names do not exist: "
         "\"Finals\",\"Semis\""},
        {"unfinished and not scheduled", "Spring Meet", "Open", "Room 9", "Round 8", 12,
         notScheduled + "; Question 13: No correct toss up/errors or nojump"},
        {"unfinished and counted", "Spring Meet", "Open", "Room 1", "Round 1", 12,
         "Question 13: No correct toss up/errors or nojump"},
    };
    // The number goes up with each case, so cases that repeat the same four names are still
    // separate games.
    int32_t tdrri = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tournamenttest::FixtureQuiz quiz;
        quiz.tournament = c.tournament;
        quiz.division = c.division;
        quiz.room = c.room;
        quiz.round = c.round;
        quiz.questions = c.questions;
        quiz.teams = {tournamenttest::Team("Alpha", "0001"), tournamenttest::Team("Bravo", "01")};
        // The audit reads the stored events and writes its findings into the registered game, so
        // both must be there before it runs.
        ASSERT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), tdrri, quiz));
        TDRRInfo::Add(new TDRRInfo(c.tournament, c.division, c.room, c.round, "", tdrri));
        controller_->AuditQuizByTdrri(tdrri);
        const TDRRInfo* game = TDRRInfo::FindByTdrri(tdrri);
        EXPECT_EQ(c.information, game->GetInformation());
        // "DataOk" tells of the events alone.
        EXPECT_EQ(c.questions == 20, game->IsDataOk());
        ++tdrri;
    }

    // The director adds a statistic the schedule names: the audit pass this asks for files the
    // quiz, which then counts.
    controller_->auditState = 0;
    controller_->AddStatistic("Finals");
    EXPECT_EQ(1, controller_->auditState.load());
    for (int step = 0; step < 100 && controller_->AuditStep(); ++step) {
    }
    // This quiz names "Finals" and "Semis". One existing statistic is enough for it to count, so
    // its information becomes empty although "Semis" is still missing.
    const TDRRInfo* filed = TDRRInfo::FindByTDRR("Spring Meet", "Open", "Room 3", "Round 1");
    ASSERT_NE(nullptr, filed);
    EXPECT_EQ("", filed->GetInformation());
}

TEST_F(TournamentOfficeTest, RenamesReachTheStatisticsGamesAndNothingElse) {
    AddGame(2, "A", "Eagles", "Hawks");
    // The team is spelled in capitals here, to show that a rename reaches every spelling by letter
    // case.
    AddGame(3, "B", "EAGLES", "Owls");
    AddGame(4, "C", "Eagles", "Crows");  // not in the statistic
    controller_->AddStatistic("Prelims");
    StatInfo::FindByName("Prelims")->AddGame(2);
    StatInfo::FindByName("Prelims")->AddGame(3);

    // Empty quizzer names make this a rename of the team.
    controller_->RenameTeamOrQuizzer("Prelims", "eagles", "", "Falcons", "");
    EXPECT_EQ((std::vector<std::string>{"2|Falcons", "2|Hawks", "3|Falcons", "3|Owls", "4|Eagles",
                                        "4|Crows"}),
              Rows("select tdrri, name from quiz where tdrri >= 2 and event = 'TN' "
                   "order by tdrri, eventnum"));

    // The team is the same before and after, so just the quizzer changes, and in both of Ann's
    // rows of a game.
    controller_->RenameTeamOrQuizzer("Prelims", "Falcons", "ann", "Falcons", "Anne");
    EXPECT_EQ((std::vector<std::string>{"2|Anne", "2|Anne", "3|Anne", "3|Anne", "4|Ann", "4|Ann"}),
              Rows("select tdrri, name from quiz where tdrri >= 2 and team = 0 and event <> 'TN' "
                   "order by tdrri, eventnum"));
    // An empty quizzer, as in the next line, asks for the team alone.
    EXPECT_TRUE(controller_->QuizHasTeamOrQuizzer(2, "falcons", "ANNE"));
    EXPECT_TRUE(controller_->QuizHasTeamOrQuizzer(4, "Crows", ""));
    EXPECT_FALSE(controller_->QuizHasTeamOrQuizzer(4, "Falcons", ""));
}

TEST_F(TournamentOfficeTest, AResendGoesToEveryMachineOfTheRoomOnce) {
    RoomInfo first("k1", "North/Room 1", "Spring", "Senior", "Room 1", "R1", "10.0.0.5");
    RoomInfo second("k2", "North/Room 1b", "Spring", "Senior", "ROOM 1", "R1", "10.0.0.6");
    RoomInfo other("k3", "North/Room 2", "Spring", "Senior", "Room 2", "R1", "10.0.0.7");
    RoomInfo::Add(&first);
    RoomInfo::Add(&second);
    RoomInfo::Add(&other);
    // clearRooms is declared after the three rooms and so is destroyed before them: the registry
    // is emptied while the objects given to it still exist.
    struct ClearRooms {
        ~ClearRooms() { RoomInfo::Clear(); }
    } clearRooms;
    // The machines now stand at round "R1" while the resend asks for "R 1": the round does not
    // choose the machine, it just travels in the command. The room is matched without regard to
    // letter case.
    controller_->RequestResend("Spring", "Senior", "Room 1", "R 1");
    controller_->RequestResend("Spring", "Senior", "Room 1", "R 1");
    // Spaces become plus signs, and a line end closes the command. Two equal requests leave one
    // command waiting.
    const std::string command =
        "quizzes?cmd=Resend&tournament=Spring&division=Senior&room=Room+1&round=R+1\n";
    EXPECT_EQ(command, RoomInfo::FindByKey("k1")->TakePendingCommands());
    EXPECT_EQ(command, RoomInfo::FindByKey("k2")->TakePendingCommands());
    EXPECT_EQ("", RoomInfo::FindByKey("k3")->TakePendingCommands());
}

}  // namespace
