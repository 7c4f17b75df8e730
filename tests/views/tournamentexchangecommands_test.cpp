// The tournament window's quiz import and standings exports, with a scripted operator.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "controller/recordingprogress.h"
#include "controller/tournamenttestsupport.h"
#include "controller/tournamenttiming.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servlettestserver.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "utils/wxprogresssink.h"
#include "views/officewindow.h"
#include "views/servedofficewindow.h"
#include "weblib/config.h"

namespace {

using tournamenttest::Team;
using viewtest::OfficeWindowTest;
using viewtest::ScriptedPrompter;

// One line as the quiz export writes it.
std::string EventLine(const std::string& room, int eventnum, const std::string& name,
                      const std::string& code) {
    // Round and question are fixed, so the room alone decides which quiz a line belongs to, and
    // eventnum tells the events of that quiz apart. The values go in unescaped, so a name with a
    // single quote would break the line.
    return "'key','Spring','Senior','" + room + "','R1','1','" + std::to_string(eventnum) + "','" +
           name + "',0,0,'" + code + "','','','2009-03-14-10.22.33.000000'\n";
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned. The tests use it for reports of which only the beginning is fixed.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Gives each test an office window over a tournament with one stored quiz of three teams, number
// 2, counted in the statistic "Prelims", and a folder for the files it reads and writes.
class ExchangeCommandsTest : public OfficeWindowTest {
  protected:
    // The folder may be left from an earlier test; mkdir then fails and changes nothing, so its
    // result is not looked at.
    ExchangeCommandsTest() {
        ::mkdir(Folder().c_str(), 0700);
        tournamenttest::FixtureQuiz quiz;
        quiz.teams = {Team("Alpha", "0001112222"), Team("Bravo", "0120"),
                      Team("Charlie", "", "01")};
        // The quiz is stored before LoadTournament so that the load finds it, and the statistic is
        // added before FindByName looks it up. A constructor cannot use ASSERT_TRUE, which returns
        // from the function, hence EXPECT_TRUE.
        EXPECT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), 2, quiz));
        tournament_.Controller().LoadTournament();
        tournament_.Controller().AddStatistic("Prelims");
        StatInfo::FindByName("Prelims")->AddGame(2);
    }
    // Statistics are found by name across the whole program, so this one must be removed or it
    // would still be there when the next test adds its own.
    ~ExchangeCommandsTest() override { StatInfo::RemoveByName("Prelims"); }

    static std::string Folder() { return testenv::Root() + "/exchange"; }
};

TEST_F(ExchangeCommandsTest, ImportReadsEveryChosenFileAndCountsTheQuizzes) {
    testenv::WriteFile(Folder() + "/one.csv", EventLine("A", 0, "Eagles", "TN") +
                                                  EventLine("A", 1, "Ann", "QN") +
                                                  EventLine("B", 0, "Hawks", "TN"));
    testenv::WriteFile(Folder() + "/three.csv", EventLine("C", 0, "Owls", "TN"));
    // Starts from 0 so that the 1 expected further down can only come from the import.
    tournament_.Controller().auditState = 0;
    // typed.csv is not written, so it stands for a name the operator typed wrongly. It sits
    // between two good files to show that the import goes on after it.
    operator_.files.push_back(
        ScriptedPrompter::ChosenMany(Folder(), {"one.csv", "typed.csv", "three.csv"}));
    Command(TournamentView::kImportQuizzesId);

    ASSERT_EQ(3u, operator_.transcript.size());
    // An entry for a file dialog lists the title, the starting folder, the proposed name and the
    // filter. With no folder remembered yet, the dialog starts in the home directory.
    EXPECT_EQ("open many Import Quizzes from a CSV|" + wxGetHomeDir().utf8_string() +
                  "|Quizzes.csv|Quiz db Files (*.csv)|*.csv",
              operator_.transcript[0]);
    EXPECT_EQ("message Import Quizzes from CSV|" + Folder() + "/typed.csv doesn't exist!",
              operator_.transcript[1]);
    // Four lines make three quizzes, since both lines of room A belong to the same one.
    EXPECT_TRUE(
        StartsWith(operator_.transcript[2],
                   "message Import Quizzes from CSV|3 quizzes were imported or updated in "))
        << operator_.transcript[2];
    for (const char* room : {"A", "B", "C"}) {
        // The names are given in lower case although the files have "Spring" and "R1": the lookup
        // ignores case.
        EXPECT_NE(nullptr, TDRRInfo::FindByTDRR("spring", "senior", room, "r1")) << room;
    }
    EXPECT_EQ(1, tournament_.Controller().auditState.load()) << "a full audit pass is requested";
    // The folder of the chosen files is remembered, and the next dialog starts there.
    EXPECT_EQ(Folder(), gConfig->Get("/DefaultDir"));

    // A file that adds nothing reports 0 quizzes.
    testenv::WriteFile(Folder() + "/empty.csv", "");
    operator_.Clear();
    operator_.files.push_back(ScriptedPrompter::ChosenMany(Folder(), {"empty.csv"}));
    Command(TournamentView::kImportQuizzesId);
    EXPECT_TRUE(StartsWith(operator_.transcript.back(),
                           "message Import Quizzes from CSV|0 quizzes were imported or updated"));
}

// A cancelled import says so, and from which line importing the file again goes on; the whole
// import that follows stores the rest, and says nothing of a cancel.
TEST_F(ExchangeCommandsTest, ACancelledImportSaysFromWhichLineANewImportGoesOn) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += EventLine("Q" + std::to_string(i / 10), i % 10, "Ann", "TC");
    testenv::WriteFile(Folder() + "/cut.csv", text);
    const std::string path = Folder() + "/cut.csv";
    // The timing holds for the whole program, so it is put back after the second import.
    const TournamentTiming saved = GetTournamentTiming();
    TournamentTiming timing = saved;
    timing.officeStepMs = 0;  // one line a piece
    SetTournamentTiming(timing);
    // Counts the stored events of the Q rooms only; the quiz of the fixture and the room "After"
    // do not disturb the number.
    auto events = [this] {
        return tournament_.Database().Rows(
            "select count(*) from quiz where tdrri in (select tdrri from games where room like "
            "'Q%')");
    };
    // A second file chosen with it is not imported after the cancel.
    testenv::WriteFile(Folder() + "/after.csv", EventLine("After", 0, "Owls", "TN"));
    {
        controllertest::RecordingProgress progress;
        progress.cancelAt = 1;
        operator_.files.push_back(ScriptedPrompter::ChosenMany(Folder(), {"cut.csv", "after.csv"}));
        Command(TournamentView::kImportQuizzesId);
    }
    ASSERT_EQ(2u, operator_.transcript.size());
    const std::string& cancelled = operator_.transcript[1];
    EXPECT_TRUE(StartsWith(
        cancelled, "message Import Quizzes from CSV|1 quizzes were imported or updated in "))
        << cancelled;
    // The report must name the file, the first line not stored and the files left out, since the
    // operator has to know what to import again.
    EXPECT_NE(std::string::npos,
              cancelled.find("\nThe import of " + path +
                             " was cancelled at line 2: that line and the lines after it were not "
                             "stored. Importing the file again goes on from line 2 (the lines "
                             "before it are stored already and are not stored twice).\nThe "
                             "files chosen after it were not imported."))
        << cancelled;
    EXPECT_EQ(std::vector<std::string>{"1"}, events());
    EXPECT_EQ(nullptr, TDRRInfo::FindByTDRR("Spring", "Senior", "After", "R1"));

    operator_.Clear();
    {
        // A fresh progress object without a cancel, in a block of its own like the first one, so
        // that the two are never alive together.
        controllertest::RecordingProgress progress;
        operator_.files.push_back(ScriptedPrompter::Chosen(path));
        Command(TournamentView::kImportQuizzesId);
    }
    SetTournamentTiming(saved);
    ASSERT_EQ(2u, operator_.transcript.size());
    // The quiz of the first line is the one the cancelled import ended in: counted once.
    EXPECT_TRUE(
        StartsWith(operator_.transcript[1],
                   "message Import Quizzes from CSV|2 quizzes were imported or updated in "))
        << operator_.transcript[1];
    EXPECT_EQ(std::string::npos, operator_.transcript[1].find("cancelled"));
    EXPECT_EQ(std::vector<std::string>{"30"}, events());
}

// A path typed in the dialog names a file outside the folder the dialog showed; the command
// reads the file by its full path and says how many lines it refused.
TEST_F(ExchangeCommandsTest, ImportTakesTypedPathsAndReportsRefusedLines) {
    const std::string other = testenv::Root() + "/typed-elsewhere";
    ::mkdir(other.c_str(), 0700);
    std::string text;
    // The 37 good lines share one room and so make one quiz; with the ten bad lines after them the
    // report has to say "10 of 47".
    for (int i = 0; i < 37; ++i) text += EventLine("T", i, "Ann", "TC");
    for (int i = 0; i < 10; ++i) text += "not an event line " + std::to_string(i) + "\n";
    testenv::WriteFile(other + "/good.csv", text);
    // The answer is filled in by hand so that the full path and the folder both lie outside
    // Folder(). The folder given here is the one expected in /DefaultDir below.
    FileAnswer typed;
    typed.chosen = true;
    typed.path = other + "/good.csv";
    typed.paths = {typed.path};
    typed.folder = other;
    operator_.files.push_back(typed);
    Command(TournamentView::kImportQuizzesId);

    ASSERT_EQ(2u, operator_.transcript.size());
    const std::string& report = operator_.transcript[1];
    EXPECT_TRUE(StartsWith(
        report, "message Import Quizzes from CSV|1 quizzes were imported or updated in "))
        << report;
    EXPECT_NE(std::string::npos,
              report.find("\n10 of 47 lines were refused; the log names the first ones."))
        << report;
    EXPECT_NE(nullptr, TDRRInfo::FindByTDRR("Spring", "Senior", "T", "R1"));
    EXPECT_EQ(other, gConfig->Get("/DefaultDir"));

    // A file without a refused line says nothing of refusals.
    testenv::WriteFile(other + "/clean.csv", EventLine("U", 0, "Hawks", "TN"));
    operator_.Clear();
    operator_.files.push_back(ScriptedPrompter::Chosen(other + "/clean.csv"));
    Command(TournamentView::kImportQuizzesId);
    // The refusal sentence appears only when its count is above zero; "0 of 1 lines were refused"
    // would be noise in the report.
    EXPECT_EQ(std::string::npos, operator_.transcript.back().find("refused"))
        << operator_.transcript.back();
}

TEST_F(ExchangeCommandsTest, ExportsWriteTheFormatOfTheChosenFilter) {
    // An export takes the statistic of the open page. The page stays on the team standings for all
    // cases, so the individual exports work from it too.
    view_->SetPage(kPageTeamStandings, "Prelims");
    struct Case {
        int command;
        int filter;
        const char* name;  // typed; the extension does not choose the format
        const char* dialog;
        const char* expected;  // in the file
        const char* done;
    } cases[] = {
        {TournamentView::kExportTeamStatsId, 1, "teams.csv",
         "save Export Team stats to a CSV/Txt/Html|", "<table><th>Place</th><th>Team</th>",
         "message Export Team Stats|Team statistics were exported in "},
        {TournamentView::kExportTeamStatsId, 0, "teams.txt", "save Export Team stats",
         "  1,\"Alpha\",   1,   2,   0,", "message Export Team Stats|Team statistics"},
        {TournamentView::kExportTeamStatsId, 2, "teams.html", "save Export Team stats",
         "  1,Alpha,   1,   2,   0,", "message Export Team Stats|Team statistics"},
        {TournamentView::kExportIndividualStatsId, 1, "people.csv",
         "save Export Individual stats to a CSV/Txt/Html|",
         "<table><th>Place</th><th>Name</th><th>Team</th>",
         "message Export Individual Stats|Individual statistics were exported in "},
        {TournamentView::kExportIndividualRoundStatsId, 0, "rounds.csv",
         "save Export Individual stats to a CSV/Txt/Html|", "Alpha A",
         "message Export Individual Stats|Individual statistics were exported in "},
    };
    for (const Case& c : cases) {
        const std::string path = Folder() + "/" + c.name;
        // Drops the entries of the previous case, so that entry 0 is this command's dialog and
        // entry 1 its report.
        operator_.Clear();
        // The filter's index chooses the format: 0 writes team names in quotes, 1 an HTML table
        // and 2 the names without quotes. The names typed above deliberately contradict it.
        operator_.files.push_back(ScriptedPrompter::Chosen(path, c.filter));
        Command(c.command);
        ASSERT_EQ(2u, operator_.transcript.size()) << c.name;
        EXPECT_TRUE(StartsWith(operator_.transcript[0], c.dialog)) << operator_.transcript[0];
        EXPECT_TRUE(StartsWith(operator_.transcript[1], c.done)) << operator_.transcript[1];
        std::string text = testenv::ReadFile(path);
        // The text is searched for anywhere in the file, so a heading or further rows around it do
        // not matter.
        EXPECT_NE(std::string::npos, text.find(c.expected)) << c.name << "\n" << text;
    }
    EXPECT_EQ(Folder(), gConfig->Get("/DefaultDir"));
}

TEST_F(ExchangeCommandsTest, AFailedOrRefusedExportNeverReportsSuccess) {
    const std::string existing = Folder() + "/kept.csv";
    // Has a known content, so that the check after the loop can tell whether the refused overwrite
    // touched it.
    testenv::WriteFile(existing, "kept\n");
    struct Case {
        const char* what;
        int page;
        const char* title;
        int command;
        std::string path;
        std::vector<int> buttons;
        std::vector<std::string> after;  // transcript after the file dialog
    } cases[] = {
        {"overwrite refused",
         kPageTeamStandings,
         "Prelims",
         TournamentView::kExportTeamStatsId,
         existing,
         {wxID_NO},
         {"message Export Team stats|" + existing + " exists! Overwrite?"}},
        {"no statistic open",
         kPageRooms,
         "",
         TournamentView::kExportTeamStatsId,
         Folder() + "/rooms.csv",
         {},
         {"message Export Team Stats|Team statistics were not exported.\nChoose a page of the "
          "statistic to export first."}},
        {"folder missing",
         kPageIndividualStandings,
         "Prelims",
         TournamentView::kExportIndividualStatsId,
         Folder() + "/gone/people.csv",
         {},
         {"notify Export Statistics|Unable to write file " + Folder() +
              "/gone/people.csv\nNo such file or directory",
          "message Export Individual Stats|Individual statistics were not exported."}},
        {"team results by round",
         kPageTeamResultsByRound,
         "Prelims",
         TournamentView::kExportTeamRoundStatsId,
         Folder() + "/round.csv",
         {},
         {"notify Not Implemented|Not Implemented"}},
    };
    for (const Case& c : cases) {
        // Each case opens its own page, since the page decides whether there is a statistic to
        // export at all.
        view_->SetPage(c.page, c.title);
        operator_.Clear();
        operator_.files.push_back(ScriptedPrompter::Chosen(c.path));
        // Replaces what an earlier case may have left unanswered; only the overwrite question
        // needs a button.
        operator_.buttons.assign(c.buttons.begin(), c.buttons.end());
        Command(c.command);
        ASSERT_FALSE(operator_.transcript.empty()) << c.what;
        // Leaves out the file dialog, which comes first in every case. The check above makes sure
        // there is such an entry, as begin() + 1 is not valid on an empty list.
        std::vector<std::string> after(operator_.transcript.begin() + 1,
                                       operator_.transcript.end());
        // The whole remainder is compared, so a success message after the expected ones would fail
        // the case. A missing folder gives two entries: the reason from the system, then the
        // command's own message.
        EXPECT_EQ(c.after, after) << c.what;
    }
    EXPECT_EQ("kept\n", testenv::ReadFile(existing));
    // A command that ends before writing must not leave an empty file behind either.
    EXPECT_FALSE(testenv::FileExists(Folder() + "/rooms.csv"));
    EXPECT_FALSE(testenv::FileExists(Folder() + "/round.csv"));
}

TEST_F(ExchangeCommandsTest, CancelledDialogsLeaveTheFolderSetting) {
    gConfig->Set("/DefaultDir", "/srv/quiz");
    view_->SetPage(kPageTeamStandings, "Prelims");
    for (int command :
         {TournamentView::kImportQuizzesId, TournamentView::kExportTeamStatsId,
          TournamentView::kExportTeamRoundStatsId, TournamentView::kExportIndividualStatsId,
          TournamentView::kExportIndividualRoundStatsId}) {
        // No file answer is queued after this, and the prompter then answers as if the operator
        // had cancelled.
        operator_.Clear();
        Command(command);
        // The dialog is the only entry: a cancelled command neither reports anything nor asks
        // further.
        ASSERT_EQ(1u, operator_.transcript.size()) << command;
        // The bars on both sides make this match the whole folder field, which shows that every
        // one of these dialogs starts in the remembered folder.
        EXPECT_NE(std::string::npos, operator_.transcript[0].find("|/srv/quiz|")) << command;
    }
    EXPECT_EQ("/srv/quiz", gConfig->Get("/DefaultDir"));
}

// The import through the program's own server while a room machine sends its score events: the
// progress dialog on the screen, the room's events served throughout.
class ImportWhileARoomSendsTest : public viewtest::ServedOfficeWindowTest {
  protected:
    using Clock = std::chrono::steady_clock;

    // The window's progress dialog, with the time of each of its updates.
    class TimedProgress : public ProgressSink {
      public:
        void Begin(const std::string& title, const std::string& message, int maximum) override {
            shown_.Begin(title, message, maximum);
        }
        // The time is taken before the dialog draws, so it marks when the import asked for the
        // update. The dialog's answer is handed back unchanged, because the import reads from it
        // whether to go on.
        bool Update(int value, const std::string& message) override {
            updates.push_back(Clock::now());
            return shown_.Update(value, message);
        }
        void End() override { shown_.End(); }
        std::vector<Clock::time_point> updates;

      private:
        WxProgressSink shown_;
    };

    ImportWhileARoomSendsTest() {
        SetProgressSink(&progress_);
        view_->Show();
    }
    // The sink is a plain pointer to progress_, so it is cleared while that member still exists.
    // TakeDown is called here and not left to the base class, whose destructor runs only after the
    // members of this class are gone.
    ~ImportWhileARoomSendsTest() override {
        SetProgressSink(nullptr);
        TakeDown();
    }

    // The query must give a single number in its first row; at(0) throws when there is no row.
    int Count(const char* sql) { return std::stoi(database_.Rows(sql).at(0)); }

    TimedProgress progress_;
    ScriptedPrompter operator_;
};

TEST_F(ImportWhileARoomSendsTest, TenThousandLinesNeverHoldTheRoomForASecond) {
    // 100 quizzes of 100 events each.
    const std::string file = testenv::Root() + "/tenthousand.csv";
    std::string text;
    for (int quiz = 0; quiz < 100; ++quiz) {
        for (int event = 0; event < 100; ++event) {
            // Each question has five events: event 0 is question 1, event 0, and event 99 is
            // question 20, event 4. No pair repeats within a quiz, so every line is an event of
            // its own.
            text += "'key','Spring','Senior','Imported " + std::to_string(quiz) + "','R1','" +
                    std::to_string(1 + event / 5) + "','" + std::to_string(event % 5) +
                    "','Ann',0,0,'TC','','','2009-03-14-10.22.33.000000'\n";
        }
    }
    ASSERT_TRUE(testenv::WriteFile(file, text));

    // The room sends one event after the other, a few every second, until the import is done.
    std::atomic<bool> importing{true};
    // Written by the room's thread and read by the test's, hence atomic.
    std::atomic<int> sent{0};
    std::atomic<int> answered{0};
    std::atomic<long> longestMs{0};
    std::thread room([&] {
        servlettest::EventFields fields;
        // At least three events are sent, even if the import ends before the thread gets going.
        for (int i = 0; importing.load() || i < 3; ++i) {
            // Ten events to a question, each with its own nonce: the event with i = 23 is question
            // 3, event 3, nonce 10000023. A reply can thus be matched to the event it answers.
            fields.qn = std::to_string(1 + i / 10);
            fields.e = std::to_string(i % 10);
            fields.nonce = std::to_string(10000000 + i);
            const Clock::time_point start = Clock::now();
            const std::string reply = servlettest::Get(servlettest::EventPath(fields));
            const long ms = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                    .count());
            // Loading and storing in two steps loses nothing here, as only this thread writes the
            // value.
            longestMs.store(std::max(longestMs.load(), ms));
            ++sent;
            // An event counts as answered only when the status line opens the reply and the reply
            // carries the text expected for this nonce.
            if (reply.find("HTTP/1.1 200 OK\r\n") == 0 &&
                reply.find(servlettest::ExpectedReply(fields.nonce)) != std::string::npos) {
                ++answered;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    operator_.files.push_back(ScriptedPrompter::Chosen(file));
    const Clock::time_point start = Clock::now();
    wxCommandEvent command(wxEVT_MENU, TournamentView::kImportQuizzesId);
    command.SetEventObject(view_);
    // The command runs within this call, on the test's own thread, and the call returns when the
    // import is over. The time measured is therefore that of the whole import, its dialogs
    // included.
    view_->ProcessWindowEvent(command);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The flag ends the loop, and join waits for the event still under way. Only then are the
    // counters final and fit to be compared with the database.
    importing = false;
    room.join();

    std::printf(
        "import of 10,000 lines: %.2f s; the room sent %d events, the longest wait %ld ms; "
        "%zu progress updates\n",
        seconds, sent.load(), longestMs.load(), progress_.updates.size());
    EXPECT_LT(longestMs.load(), 1000) << "the room waited on the import";
    EXPECT_EQ(sent.load(), answered.load());
    // The thread sends three events in any case, so a fourth proves that the import was still
    // running while the room was being served.
    EXPECT_GT(sent.load(), 3);

    // Every imported quiz and every event of the room are stored.
    ASSERT_FALSE(operator_.transcript.empty());
    EXPECT_EQ(0u, operator_.transcript.back().find(
                      "message Import Quizzes from CSV|100 quizzes were imported or updated in "))
        << operator_.transcript.back();
    EXPECT_EQ(100, Count("select count(*) from games where room like 'Imported %'"));
    EXPECT_EQ(10000, Count("select count(*) from quiz where tdrri in "
                           "(select tdrri from games where room like 'Imported %')"));
    // Compares the events stored for the room with the number sent, so an event that was answered
    // but not stored would show here.
    EXPECT_EQ(sent.load(), Count("select count(*) from quiz where tdrri in "
                                 "(select tdrri from games where room = 'Room 7')"));

    // The progress is drawn at most every 100 ms.
    int tooSoon = 0;
    // Starts at 1 because each update is compared with the one before it; with fewer than two
    // updates there is nothing to compare.
    for (size_t i = 1; i < progress_.updates.size(); ++i) {
        if (progress_.updates[i] - progress_.updates[i - 1] < std::chrono::milliseconds(100)) {
            ++tooSoon;
        }
    }
    EXPECT_EQ(0, tooSoon) << "of " << progress_.updates.size() << " updates";
}

}  // namespace
