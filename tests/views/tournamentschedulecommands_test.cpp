// The tournament window's schedule file commands, the score-sheet export and the test
// tournament, on a real tournament database.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamenttestsupport.h"
#include "model/tournamentmodel.h"
#include "support/database.h"
#include "support/propitems.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "views/officewindow.h"
#include "weblib/config.h"

namespace {

using tournamenttest::Team;
using viewtest::OfficeWindowTest;
using viewtest::ScriptedPrompter;

// Builds one line of a schedule file: twelve quoted fields, of which only the time and the room
// vary. The time is inserted as given, so a test can pass a malformed one to have the line
// refused.
std::string ScheduleRow(const std::string& time, const std::string& room) {
    return "\"" + time + "\",\"Spring Meet\",\"Open\",\"" + room +
           "\",\"Round 1\",\"Alpha\",\"Bravo\",\"\",\"QM\",\"CJ\",\"SK\",\"Prelims\"\n";
}

// The fixture gives the tests a folder for schedule files. A test writes a file there, queues its
// path as the operator's answer to the file dialog and runs the command. It then compares three
// places that have to agree: the schedule in memory, the copy "namesched.src" in the data folder,
// and the messages told to the operator.
class ScheduleCommandsTest : public OfficeWindowTest {
  protected:
    // The result is not checked: if the folder is there already, mkdir fails and leaves it as it
    // is.
    ScheduleCommandsTest() { ::mkdir(Folder().c_str(), 0700); }
    static std::string Folder() { return testenv::Root() + "/schedules"; }
    // Reads the setting anew at each call, so a test sees the folder last stored by a command.
    std::string Property() { return tournament_.Model().GetProperties()->Get("/ScheduleCSVDir"); }
};

TEST_F(ScheduleCommandsTest, ScheduleFilesAreImportedAndExportedFromTheirFolder) {
    const std::string chosen = Folder() + "/regionals.csv";
    testenv::WriteFile(chosen, ScheduleRow("2006-06-01-08:00:00.000000", "Room 1") +
                                   ScheduleRow("2006-06-01-08:30:00.000000", "Room 2"));
    operator_.files.push_back(ScriptedPrompter::Chosen(chosen));
    // Set to 0 so that the 1 expected after the import shows that the import itself asked for an
    // audit.
    tournament_.Controller().auditState = 0;
    Command(TournamentView::kImportSchedulesId);
    // The part between the two bars after the title is the starting folder. It is still blank
    // here, and the export below starts in the folder chosen now.
    EXPECT_EQ("open Import a Schedule CSV file||Schedule|Schedule csv Files (*.csv)|*.csv",
              operator_.transcript.at(0));
    // Index 1 is the second entry, so both lines of the file were loaded, in their order.
    ASSERT_NE(nullptr, ScheduleInfo::GetAt(1));
    EXPECT_EQ("Room 2", ScheduleInfo::GetAt(1)->GetRoom());
    // The data folder receives the chosen file byte for byte, not a schedule written anew from
    // memory.
    EXPECT_EQ(testenv::ReadFile(chosen), testenv::ReadFile(GetDataFolder() + "namesched.src"));
    EXPECT_TRUE(view_->IsPageDirty(kPageSchedule));
    EXPECT_EQ(Folder(), Property());
    // The quizzes played already are filed by the new schedule at the audit this asks for.
    EXPECT_EQ(1, tournament_.Controller().auditState.load());

    // The export starts where the import was chosen and writes the schedule.
    operator_.Clear();
    operator_.files.push_back(ScriptedPrompter::Chosen(Folder() + "/out.csv"));
    Command(TournamentView::kExportSchedulesId);
    EXPECT_EQ("save Export a Schedule CSV file|" + Folder() +
                  "|Schedule|Schedule csv Files (*.csv)|*.csv",
              operator_.transcript.at(0));
    EXPECT_NE(std::string::npos, testenv::ReadFile(Folder() + "/out.csv").find("\"Room 2\""));

    // Failures are told; a cancelled dialog leaves the folder setting.
    operator_.Clear();
    // The folder "gone" is never created, so the export can't write there and the import finds no
    // file to read.
    operator_.files.push_back(ScriptedPrompter::Chosen(Folder() + "/gone/out.csv"));
    operator_.files.push_back(ScriptedPrompter::Chosen(Folder() + "/gone/in.csv"));
    Command(TournamentView::kExportSchedulesId);
    Command(TournamentView::kImportSchedulesId);
    // Both queued files are used up by the commands before, so this one gets none, which stands
    // for a cancelled dialog. It adds no message.
    Command(TournamentView::kImportSchedulesSecondFormatId);
    EXPECT_EQ((std::vector<std::string>{"message Export Schedules|Unable to write schedule file " +
                                            Folder() + "/gone/out.csv",
                                        "message Import Schedules|The schedule file " + Folder() +
                                            "/gone/in.csv was not loaded completely."}),
              operator_.Lines("message"));
    // The setting follows the folder of the chosen file even when the command fails, and the
    // cancelled dialog after it leaves that value alone.
    EXPECT_EQ(Folder() + "/gone", Property());
    EXPECT_EQ(testenv::ReadFile(chosen), testenv::ReadFile(GetDataFolder() + "namesched.src"))
        << "the schedule in use stays";
}

TEST_F(ScheduleCommandsTest, AFileWithoutAScheduleLineIsRefusedWithItsReason) {
    const std::string chosen = Folder() + "/regionals.csv";
    // A valid import comes first, so there is a schedule in use that the refused file could
    // damage.
    testenv::WriteFile(chosen, ScheduleRow("2006-06-01-08:00:00.000000", "Room 1"));
    operator_.files.push_back(ScriptedPrompter::Chosen(chosen));
    Command(TournamentView::kImportSchedulesId);
    ASSERT_TRUE(operator_.Lines("message").empty());

    const std::string names = Folder() + "/names.csv";
    // Both lines hold only a team and a name. Such lines may accompany a schedule, as the next
    // test shows, but a file of nothing else is refused.
    testenv::WriteFile(names, "\"Alpha\",\"Ann\"\n\"Bravo\",\"Bo\"\n");
    operator_.Clear();
    operator_.files.push_back(ScriptedPrompter::Chosen(names));
    Command(TournamentView::kImportSchedulesId);
    EXPECT_EQ((std::vector<std::string>{"message Import Schedules|The file " + names +
                                        " holds no schedule line; the schedule in use stays."}),
              operator_.Lines("message"));
    // The old schedule must survive in memory and in the data folder alike, so both are checked.
    ASSERT_NE(nullptr, ScheduleInfo::GetAt(0));
    EXPECT_EQ("Room 1", ScheduleInfo::GetAt(0)->GetRoom());
    EXPECT_EQ(testenv::ReadFile(chosen), testenv::ReadFile(GetDataFolder() + "namesched.src"));
}

// A schedule line whose time is mistyped does not vanish unseen: the import says how many
// lines were refused, as the quiz import does.
TEST_F(ScheduleCommandsTest, AnImportWithRefusedLinesSaysHowMany) {
    const std::string chosen = Folder() + "/regionals.csv";
    // Three lines: a valid one, one whose time has a blank before the hour and lacks the seconds,
    // and one with a team and a name. Only the second is refused, hence "1 of 3".
    testenv::WriteFile(chosen, ScheduleRow("2026-06-01-08:00:00.000000", "Room 1") +
                                   ScheduleRow("2026-06-01 08:30", "Room 2") +
                                   "\"Alpha\",\"Ann\"\n");
    operator_.files.push_back(ScriptedPrompter::Chosen(chosen));
    Command(TournamentView::kImportSchedulesId);
    EXPECT_EQ((std::vector<std::string>{
                  "message Import Schedules|1 of 3 lines were refused; the log names the first "
                  "ones."}),
              operator_.Lines("message"));
    ASSERT_NE(nullptr, ScheduleInfo::GetAt(0));
    EXPECT_EQ("Room 1", ScheduleInfo::GetAt(0)->GetRoom());
    // The valid line was loaded at index 0 and nothing took the place of the refused one.
    EXPECT_EQ(nullptr, ScheduleInfo::GetAt(1));
    // The file is kept whole, with the refused line still in it.
    EXPECT_EQ(testenv::ReadFile(chosen), testenv::ReadFile(GetDataFolder() + "namesched.src"));
}

TEST_F(ScheduleCommandsTest, TestDataWritesTheGeneratedScheduleOnlyAfterYes) {
    const std::string file = GetDataFolder() + "namesched.src";
    // Removed first, so that its absence after the answer No shows that nothing was written.
    std::remove(file.c_str());
    // The first run of the command is answered with No, the second with Yes.
    operator_.buttons = {wxID_NO, wxID_YES};
    Command(TournamentView::kGenerateTestDataId);
    EXPECT_FALSE(testenv::FileExists(file));
    Command(TournamentView::kGenerateTestDataId);
    EXPECT_EQ("message Test Data|Generate test data?", operator_.transcript.at(0));
    EXPECT_EQ(wxYES_NO | wxNO_DEFAULT | wxCENTRE, operator_.styles.at(0));
    const std::string text = testenv::ReadFile(file);
    // Position 0 means that the text begins with this line: team and quizzer names come before the
    // schedule lines.
    EXPECT_EQ(0u, text.find("\"Team 0\",\"Quizzer 0-0\"\n"));
    EXPECT_NE(std::string::npos, text.find("\"TestTournament 2006\",\"BigDivision\",\"Room 0\""));
    EXPECT_EQ(nullptr, ScheduleInfo::GetAt(0)) << "nothing is loaded";
}

// Games 2 and 3 are stored, but "Finals" holds only game 3. With its node selected the export must
// leave out Room 2; with no node selected it must contain both rooms.
TEST_F(ScheduleCommandsTest, ScoreSheetsOfTheOpenStatisticOrOfEveryGame) {
    for (int game = 2; game <= 3; ++game) {
        tournamenttest::FixtureQuiz quiz;
        quiz.room = "Room " + std::to_string(game);
        quiz.round = "1";
        quiz.teams = {Team("Alpha", "01"), Team("Bravo", "0")};
        ASSERT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), game, quiz));
    }
    tournament_.Controller().LoadTournament();
    tournament_.Controller().AddStatistic("Finals");
    StatInfo* finals = StatInfo::FindByName("Finals");
    finals->AddGame(3);
    wxTreeCtrl* tree = view_->GetTree();
    wxTreeItemId node = tree->AppendItem(tree->GetRootItem(), "Finals");
    finals->SetTreeItem(0, node.GetID());

    struct Case {
        bool statisticSelected;
        const char* file;
        bool room2;
    } cases[] = {{true, "finals.csv", false}, {false, "all.csv", true}};
    for (const Case& c : cases) {
        tree->SelectItem(c.statisticSelected ? node : tree->GetRootItem());
        // Selecting the root is not enough for the second case, so the selection is removed
        // altogether.
        if (!c.statisticSelected) tree->UnselectAll();
        operator_.Clear();
        operator_.files.push_back(ScriptedPrompter::Chosen(Folder() + "/" + c.file));
        Command(TournamentView::kExportScoreSheetsId);
        EXPECT_EQ("save Export ScoreSheet CSV file|" + wxGetHomeDir().utf8_string() +
                      "|QuizSC|Quiz db Files (*.csv)|*.csv",
                  operator_.transcript.at(0));
        // Both passes expect the dialog to start in the home folder, so the folder setting is
        // reset before the next one.
        gConfig->Set("/DefaultDir", "");
        const std::string text = testenv::ReadFile(Folder() + "/" + c.file);
        EXPECT_NE(std::string::npos, text.find("\"Room 3\"")) << c.file << "\n" << text;
        // Room 3 is in both files, so Room 2 alone tells the export of one statistic from the
        // export of every game.
        EXPECT_EQ(c.room2, text.find("\"Room 2\"") != std::string::npos) << c.file;
    }
    // The link to the tree node is cut before the statistic is removed by name, as this test made
    // both itself.
    finals->SetTreeItem(0, nullptr);
    StatInfo::RemoveByName("Finals");
}

}  // namespace
