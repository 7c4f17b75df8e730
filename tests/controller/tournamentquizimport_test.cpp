/*
 * Tests how quiz events get into the tournament database, from a csv file and from the online
 * results service. Both ways end in the same import object, which matches a line to a game by its
 * names, creates the game when there is none, and stores the event unless it is already there. The
 * tests check counts in the tables, the log, the progress display and, for the service, the
 * remembered position. Timing settings and the progress sink are global, so a test that changes
 * them puts them back or takes them out again.
 */
#include "controller/tournamentquizimport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controller/recordingprogress.h"
#include "controller/tournamentcontroller.h"
#include "controller/tournamentfixture.h"
#include "controller/tournamentselkinimport.h"
#include "controller/tournamenttiming.h"
#include "model/tournamentmodel.h"
#include "support/database.h"
#include "support/gametables.h"
#include "support/propitems.h"
#include "support/scriptedpeer.h"
#include "support/tdrrinfo.h"
#include "support/usernotifier.h"
#include "testlib/testfiles.h"

namespace {

using tournamenttest::Tournament;

// The line read last that a progress text names ("... (line 12, 40%)"), -1 when none.
int LinesShown(const std::string& message) {
    // The search runs from the end because the text also holds the file's path, which comes before
    // the line number.
    const size_t open = message.rfind(" (line ");
    if (open == std::string::npos) return -1;
    return std::atoi(message.c_str() + open + 7);
}

// One line as the quiz export writes it.
std::string ExportLine(const std::string& room, int question, int eventnum, const std::string& name,
                       const std::string& code, const std::string& digest = "") {
    // The name goes in as it is, without doubling apostrophes, so callers pass plain names; the
    // test with O'Brien uses the program's own export instead.
    std::string line = "'key','Spring','Senior','" + room + "','R1','" + std::to_string(question) +
                       "','" + std::to_string(eventnum) + "','" + name + "',0,0,'" + code +
                       "','','','2009-03-14-10.22.33.000000'";
    // The digest is an optional last field; without it the line ends with the time stamp.
    if (!digest.empty()) line += ",'" + digest + "'";
    return line;
}

// tournament_ comes before import_, so the settings and the scratch database exist before the
// import object is made and outlast it.
class TournamentQuizImportTest : public ::testing::Test {
  protected:
    void SetUp() override { tournament_.MakeController(); }

    // A count query gives one row with one number, which is why the first row is all that is read.
    int Count(const char* sql) { return std::stoi(tournament_.Database().Rows(sql).at(0)); }
    // Imported games are numbered from 2, so the counts leave out anything below that.
    int Games() { return Count("select count(*) from games where tdrri >= 2"); }
    int Events() { return Count("select count(*) from quiz where tdrri >= 2"); }

    Tournament tournament_;
    TournamentQuizImport import_;
    std::string file_ = testenv::Root() + "/quizzes.csv";
};

TEST_F(TournamentQuizImportTest, ANameWithAnApostropheAndACommaSurvivesExportAndTwoImports) {
    testenv::ScopedDatabase& db = tournament_.Database();
    ASSERT_TRUE(db.InsertGame(2, "Spring", "Senior", "Room 1", "R1"));
    ASSERT_TRUE(db.InsertGame(3, "Spring", "Senior", "Room 2", "R1"));
    // The names hold the characters that matter to a csv line in quotes: an apostrophe, a comma
    // and double quotes.
    ASSERT_TRUE(db.InsertEvents(2, {{1, 0, "O'Brien, Jr.", 0, 0, "TN"},
                                    {1, 1, "Ann \"Q\" Lee", 0, 0, "QN"},
                                    {2, 0, "Ann \"Q\" Lee", 0, 0, "TC"}}));
    ASSERT_TRUE(db.InsertEvents(3, {{1, 0, "Hawks", 0, 0, "TN"}}));
    // The result is the number of quizzes written, here the two games.
    ASSERT_EQ(2, ExportQuizzesNoProgress(db.Path(), file_, 0, 4102444800));

    // Another tournament file takes the export in.
    ASSERT_TRUE(db.Execute("delete from quiz where tdrri >= 2"));
    ASSERT_TRUE(db.Execute("delete from games where tdrri >= 2"));
    // The tables are already empty; without this step the import could still find the old games in
    // memory.
    Tournament::EmptyRegistries();
    EXPECT_EQ(2, import_.ImportQuizzesCsv(file_));
    EXPECT_EQ(2, Games());
    // Three events of the first game and one of the second.
    EXPECT_EQ(4, Events());
    // The names are looked up by room, so the check does not rest on the number the import gave
    // the game.
    const std::vector<std::string> names = db.Rows(
        "select q.name from quiz q join games g on g.tdrri = q.tdrri where g.room = 'Room 1' "
        "order by q.question, q.eventnum");
    EXPECT_EQ((std::vector<std::string>{"O'Brien, Jr.", "Ann \"Q\" Lee", "Ann \"Q\" Lee"}), names);

    // Again: every line finds its game and its stored row (the two quizzes are met again).
    EXPECT_EQ(2, import_.ImportQuizzesCsv(file_));
    // A second import of the same file adds neither a game nor an event, though it reports two
    // quizzes again.
    EXPECT_EQ(2, Games());
    EXPECT_EQ(4, Events());
    EXPECT_EQ((std::vector<std::string>{"2", "3"}),
              db.Rows("select tdrri from games where tdrri >= 2 order by tdrri"));
}

TEST_F(TournamentQuizImportTest, LinesAreTakenOrRefusedByTheirFields) {
    // The known game is put into the table and into the registry, as a loaded tournament would
    // have it.
    ASSERT_TRUE(tournament_.Database().InsertGame(2, "Spring", "Senior", "Room 1", "R1"));
    TDRRInfo::Add(new TDRRInfo("Spring", "Senior", "Room 1", "R1", "", 2));
    struct Case {
        std::string line;
        bool accepted;
        // These are totals after the line, not increases, because the cases build on one another.
        int games;
        int events;
    } cases[] = {
        // Without a round, or without a time stamp: nothing stored.
        {"'k','Spring','Senior','Room 1','','1','0','Eagles',0,0,'TN','','',"
         "'2009-03-14-10.22.33.000000'",
         false, 1, 0},
        {"'k','Spring','Senior','Room 1','R1','1','0','Eagles',0,0,'TN','','',''", false, 1, 0},
        // Another letter case finds the game; a CR LF ending is no part of a field.
        {"'k','SPRING','senior','room 1','r1','1','0','Eagles',0,0,'TN','','',"
         "'2009-03-14-10.22.33.000000'\r\n",
         true, 1, 1},
        // A new game gets the next number.
        {ExportLine("Room 9", 1, 0, "Hawks", "TN", "abc123"), true, 2, 2},
    };
    const std::string path = GetDatabasePath();
    // These three are passed to every call and carried from line to line, as one import would do.
    // highest starts at 2, the number of the game already there.
    int quizzes = 0;
    int highest = 2;
    int stored = 0;
    for (const Case& c : cases) {
        // Each line gets a bracket of its own, closed before the counts are read, so the counts
        // show stored rows.
        DbBracket db(__FILE__, __LINE__);
        EXPECT_EQ(c.accepted, import_.ImportEventLine(c.line, quizzes, highest, path, stored))
            << c.line;
        ASSERT_TRUE(db.Close());
        EXPECT_EQ(c.games, Games()) << c.line;
        EXPECT_EQ(c.events, Events()) << c.line;
    }
    // Only the line for Room 9 made a game, so the highest number moved by one, from 2 to 3.
    EXPECT_EQ(3, highest);
    // The two refused lines are not counted as stored.
    EXPECT_EQ(2, stored);
    EXPECT_EQ((std::vector<std::string>{"2009-03-14-10.22.33.000000|abc123"}),
              tournament_.Database().Rows("select ts, md5digest from quiz where tdrri = 3"));
    // A game made by the import is also registered in memory, not just written to the table.
    ASSERT_NE(nullptr, TDRRInfo::FindByTdrri(3));
    EXPECT_EQ("Room 9", TDRRInfo::FindByTdrri(3)->GetRoom());
}

TEST_F(TournamentQuizImportTest, EveryChangeOfGameCountsAsAQuizAndNumbersStartAtTwo) {
    // The rooms run A, B, A, so the game changes three times while there are just two games. The
    // empty last line is skipped.
    ASSERT_TRUE(testenv::WriteFile(file_, ExportLine("A", 1, 0, "Eagles", "TN") + "\n" +
                                              ExportLine("B", 1, 0, "Hawks", "TN") + "\n" +
                                              ExportLine("A", 1, 1, "Ann", "QN") + "\n" + "\n"));
    EXPECT_EQ(3, import_.ImportQuizzesCsv(file_));
    EXPECT_EQ((std::vector<std::string>{"2|A", "3|B"}),
              tournament_.Database().Rows("select tdrri, room from games where tdrri >= 2 "
                                          "order by tdrri"));
    EXPECT_EQ(3, Events());
    // A file that cannot be opened imports nothing and is reported as 0 quizzes.
    EXPECT_EQ(0, import_.ImportQuizzesCsv(testenv::Root() + "/missing.csv"));
}

TEST_F(TournamentQuizImportTest, RefusedLinesAreCountedAndTheFirstOnesLogged) {
    // 47 event lines (and a blank one): 37 of one quiz, 10 that cannot be stored.
    std::string text;
    std::vector<int> refusedAt;
    int lineNumber = 0;
    // Keeps the number of each refused line as it stands in the file, for comparison with the log.
    auto add = [&](const std::string& line, bool refused) {
        text += line + "\n";
        ++lineNumber;
        if (refused) refusedAt.push_back(lineNumber);
    };
    for (int i = 0; i < 47; ++i) {
        if (i == 20) add("", false);
        if (i % 5 == 3 && refusedAt.size() < 4) {
            add("'k','Spring','Senior','Room 1','','1','" + std::to_string(i) + "','x',0,0,'TC'",
                true);
        } else if (i >= 41) {
            // Two kinds of bad line take turns: one that is no event at all, and one that ends
            // after the round.
            add(i % 2 ? "random words, not an event" : "'k','Spring','Senior','Room 1','R1'", true);
        } else {
            // Question and event number together are different for every i, as 25 gives question 3
            // and event 5. A repeated pair would be taken as already stored and spoil the count of
            // 37.
            add(ExportLine("Room 1", 1 + i / 10, i % 10, "Ann", "TC"), false);
        }
    }
    ASSERT_EQ(10u, refusedAt.size());
    ASSERT_TRUE(testenv::WriteFile(file_, text));

    // The mark is taken before the import so that lines logged by earlier tests are not searched.
    const size_t mark = testenv::LogMark();
    QuizImportCounts counts;
    // Refused lines between good ones do not start a new quiz, so the result is 1.
    EXPECT_EQ(1, import_.ImportQuizzesCsv(file_, &counts));
    EXPECT_EQ(47, counts.linesRead);
    EXPECT_EQ(10, counts.linesRefused);
    EXPECT_EQ(37, counts.eventsStored);
    EXPECT_EQ(37, Events());

    const std::string log = testenv::LogSince(mark);
    for (size_t i = 0; i < refusedAt.size(); ++i) {
        const std::string line =
            "Quiz import of " + file_ + ": line " + std::to_string(refusedAt[i]) + " refused (";
        // Works both ways: the first kLoggedRefusals lines must be in the log, and the later ones
        // must not.
        EXPECT_EQ(i < TournamentQuizImport::kLoggedRefusals, log.find(line) != std::string::npos)
            << line;
    }
    EXPECT_NE(std::string::npos,
              log.find("refused (tournament, division, room, round or time stamp missing): "
                       "'k','Spring','Senior','Room 1','','1','3','x',0,0,'TC'"))
        << log;
    EXPECT_NE(std::string::npos, log.find("Quiz import of " + file_ + ": 10 of 47 lines refused"));
    // Bad input is reported in the log, but not as an error of the program.
    EXPECT_EQ(std::string::npos, log.find(" ERROR ")) << log;

    // A good file refuses nothing.
    ASSERT_TRUE(testenv::WriteFile(file_, ExportLine("Room 2", 1, 0, "Hawks", "TN") + "\n"));
    // The same counts object is used again; 1 and 0 show that the import starts it afresh and does
    // not add to the old numbers.
    EXPECT_EQ(1, import_.ImportQuizzesCsv(file_, &counts));
    EXPECT_EQ(1, counts.linesRead);
    EXPECT_EQ(0, counts.linesRefused);
}

// The import stores its lines in pieces, each committed, and shows its progress between them:
// while the progress is drawn, another thread (a room's score event) has the database at once.
TEST_F(TournamentQuizImportTest, EveryPieceIsCommittedBeforeTheProgressIsShown) {
    class ProgressWithARoom : public ProgressSink {
      public:
        explicit ProgressWithARoom(std::function<int()> events) : events_(std::move(events)) {
            SetProgressSink(this);
        }
        ~ProgressWithARoom() override { SetProgressSink(nullptr); }
        void Begin(const std::string&, const std::string&, int) override {}
        // Runs in the middle of the import, between two pieces, which is the moment this test is
        // about.
        bool Update(int value, const std::string& message) override {
            ++updates;
            // What the import has stored so far is in the file for every other connection:
            // every line of the file is an event, and the display names the line read last.
            if (events_() != LinesShown(message)) ++notCommitted;
            // The display goes from 0 to 100; a value outside that is added to the same failure
            // counter.
            if (value < 0 || value > 100) ++notCommitted;
            // The import waits in this call until the thread has tried the database. Were the
            // import still holding it, the thread would be kept out and counted. The join also
            // makes the plain int counters readable here afterwards.
            std::thread room([this] {
                DbBracket db(__FILE__, __LINE__, 200);
                if (!db.IsOpen()) ++roomsKeptOut;
            });
            room.join();
            // updates has already gone up, so cancelAt = 1 cancels at the first update. The
            // default of 1000 is far above the 30 lines used here.
            return updates < cancelAt;
        }
        void End() override {}
        std::function<int()> events_;
        int updates = 0;
        int notCommitted = 0;
        int roomsKeptOut = 0;
        int cancelAt = 1000;
    };

    std::string text;
    // The event number runs on through all thirty lines, and every ten lines share a room, which
    // makes three quizzes.
    for (int i = 0; i < 30; ++i)
        text += ExportLine("Room " + std::to_string(i / 10), 1, i, "Ann", "TC") + "\n";
    ASSERT_TRUE(testenv::WriteFile(file_, text));
    // The timing is global to the program, so the old values are kept for the end of the test.
    const TournamentTiming saved = GetTournamentTiming();
    TournamentTiming timing = saved;
    timing.officeStepMs = 0;  // one line a piece
    SetTournamentTiming(timing);
    {
        // The block ends the sink's life before the next part installs its own.
        ProgressWithARoom progress([this] { return Events(); });
        EXPECT_EQ(3, import_.ImportQuizzesCsv(file_));
        EXPECT_GE(progress.updates, 1);
        EXPECT_EQ(0, progress.notCommitted);
        EXPECT_EQ(0, progress.roomsKeptOut);
    }
    EXPECT_EQ(30, Events());

    // A cancel ends the import with what it has stored, and says from which line on nothing
    // was stored.
    ASSERT_TRUE(tournament_.Database().Execute("delete from quiz where tdrri >= 2"));
    {
        ProgressWithARoom progress([this] { return Events(); });
        progress.cancelAt = 1;
        QuizImportCounts counts;
        EXPECT_EQ(1, import_.ImportQuizzesCsv(file_, &counts));
        EXPECT_EQ(1, progress.updates);
        EXPECT_EQ(0, progress.notCommitted);
        EXPECT_TRUE(counts.cancelled);
        EXPECT_EQ(2, counts.firstLineNotStored);
        EXPECT_EQ(1, counts.linesRead);
    }
    EXPECT_EQ(1, Events());

    // A cancel after the file's last line has cut nothing short.
    ASSERT_TRUE(testenv::WriteFile(file_, ExportLine("Room 5", 1, 0, "Ann", "TC") + "\n"));
    {
        // One event is left from the cancelled import, so it is taken off to make the count agree
        // with the line number shown.
        ProgressWithARoom progress([this] { return Events() - 1; });
        progress.cancelAt = 1;
        QuizImportCounts counts;
        EXPECT_EQ(1, import_.ImportQuizzesCsv(file_, &counts));
        EXPECT_FALSE(counts.cancelled);
        // Zero stands for no such line, as line numbers begin at 1.
        EXPECT_EQ(0, counts.firstLineNotStored);
        EXPECT_EQ(1, counts.linesRead);
    }
    EXPECT_EQ(2, Events());
    SetTournamentTiming(saved);
}

// The progress display opens before the file is read: its range is the share of the file read
// (0 to 100), not a count of lines that would need a pass over the whole file first. The file
// here is a pipe whose second half is written only once the display is open.
TEST_F(TournamentQuizImportTest, TheProgressShowsBeforeTheFileIsReadToItsEnd) {
    const std::string pipe = testenv::Root() + "/quizzes.pipe";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    // The flag is atomic because the import sets it on this thread while the writer thread polls
    // it.
    class BeginWatch : public controllertest::RecordingProgress {
      public:
        void Begin(const std::string& title, const std::string& message, int maximum) override {
            // The call is still recorded, since its text is checked at the end.
            RecordingProgress::Begin(title, message, maximum);
            begun.store(true);
        }
        std::atomic<bool> begun{false};
    } progress;
    std::atomic<bool> begunBeforeTheEnd{false};
    std::thread writer([&] {
        // Opening a pipe for writing waits until someone opens it for reading, so this has to
        // happen on a thread of its own while the import runs here.
        FILE* out = std::fopen(pipe.c_str(), "wb");
        if (out == nullptr) return;
        std::string half;
        for (int i = 0; i < 5; ++i) half += ExportLine("Room 1", 1, i, "Ann", "TC") + "\n";
        std::fputs(half.c_str(), out);
        // Without the flush the five lines would stay in the stream's buffer, and the import would
        // have nothing to read yet.
        std::fflush(out);
        // The display comes at once; the wait is only for an import that reads on first.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!progress.begun.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Taken before the second half is written. If the deadline passed first this is false, but
        // the writer still goes on, so the import gets its end of file and the test fails instead
        // of hanging.
        begunBeforeTheEnd.store(progress.begun.load());
        half.clear();
        for (int i = 5; i < 10; ++i) half += ExportLine("Room 1", 1, i, "Ann", "TC") + "\n";
        std::fputs(half.c_str(), out);
        // Closing the pipe is what tells the import that the file has ended.
        std::fclose(out);
    });
    QuizImportCounts counts;
    EXPECT_EQ(1, import_.ImportQuizzesCsv(pipe, &counts));
    // The writer must be finished before its result is read and before the objects it refers to go
    // away.
    writer.join();
    EXPECT_TRUE(begunBeforeTheEnd.load());
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ("Begin Importing Quizzes | Importing Quizzes from csv file | 100",
              progress.calls.front());
    EXPECT_EQ(10, counts.linesRead);
    EXPECT_EQ(10, Events());
}

// On a file the display moves with the bytes read and names the line read last.
TEST_F(TournamentQuizImportTest, TheProgressGoesByTheShareOfTheFileRead) {
    std::string text;
    // Room and event number keep to one digit, so all forty lines are equally long. The first line
    // is then exactly one fortieth of the file, 2.5 percent, which is shown as 2.
    for (int i = 0; i < 40; ++i)
        text += ExportLine("Room " + std::to_string(i / 10), 1, i % 10, "Ann", "TC") + "\n";
    ASSERT_TRUE(testenv::WriteFile(file_, text));
    const TournamentTiming saved = GetTournamentTiming();
    TournamentTiming timing = saved;
    timing.officeStepMs = 0;  // one line a piece
    SetTournamentTiming(timing);
    controllertest::RecordingProgress progress;
    EXPECT_EQ(4, import_.ImportQuizzesCsv(file_));
    // Put back before the first ASSERT, which could leave the test early.
    SetTournamentTiming(saved);
    // At least the opening, one update and the end; calls[1] below relies on it.
    ASSERT_GE(progress.calls.size(), 3u);
    EXPECT_EQ("Begin Importing Quizzes | Importing Quizzes from csv file | 100",
              progress.calls.front());
    // The first piece, one line of forty, is shown at once.
    EXPECT_EQ("Update 2 Importing Quizzes from " + file_ + " (line 1, 2%)", progress.calls[1]);
    EXPECT_EQ("End", progress.calls.back());
}

// ---- the online results service ----

class SelkinImportTest : public TournamentQuizImportTest {
  protected:
    PropItems& Properties() { return *tournament_.Model().GetProperties(); }
    std::string Host(const ScriptedPeer& peer) {
        return "127.0.0.1:" + std::to_string(peer.Port());
    }
    // The announced length is the true length of the body. Replies that must look damaged are
    // built with HttpReply directly.
    static std::string Reply(const std::string& body) {
        return HttpReply("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body);
    }
};

TEST_F(SelkinImportTest, AWholeReplyIsStoredAndMovesThePositionToItsLastKey) {
    // One line ends in CR LF and the others in LF, and both must be taken. The last two lines are
    // no events: they close the reply, and LastKey gives the new position.
    const std::string body =
        ExportLine("A", 1, 0, "Eagles", "TN") + "\r\n" + ExportLine("A", 1, 1, "Ann", "QN") + "\n" +
        ExportLine("B", 1, 0, "Hawks", "TN") + "\n" + "sha1sum=0123abcd\nLastKey=5123\n";
    // The peer gives the same reply to every request, so the second import receives the same
    // events again.
    ScriptedPeer peer([&](const std::string&) { return Reply(body); });
    TournamentSelkinImport selkin(import_, Properties());

    selkin.ImportEvents(Host(peer));
    EXPECT_EQ("5123", Properties().Get(kPropSelkinLastKey));
    EXPECT_EQ(3, Events());
    EXPECT_EQ(2, Games());

    selkin.ImportEvents(Host(peer));
    std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(2u, requests.size());
    // The request starts 1000 keys before the remembered position: 5123 gives 4123, and the first
    // request, with nothing remembered yet, gives -1000. The space after the number makes sure
    // that it ends there.
    EXPECT_EQ(0u, requests[0].find("GET /getevents?limit=10000&ikey=-1000 "));
    EXPECT_EQ(0u, requests[1].find("GET /getevents?limit=10000&ikey=4123 "));
    // Events received twice are stored once.
    EXPECT_EQ(3, Events());
}

TEST_F(SelkinImportTest, AReplyNotStoredWholeLeavesThePositionWhereItWas) {
    // The round is empty, so this line is refused like the ones in the csv tests.
    const std::string refused =
        "'k','Spring','Senior','A','','1','0','X',0,0,'TN','','',"
        "'2009-03-14-10.22.33.000000'\n";
    const std::string good = ExportLine("A", 1, 0, "Eagles", "TN") + "\n";
    const std::string control = "sha1sum=ab\nLastKey=6000\n";
    struct Case {
        const char* what;
        std::string reply;
        // Events stored although the position stays. A complete reply with a bad line, or without
        // LastKey, still gives its good event; a reply cut short, too large or with another status
        // gives none. Asking again from the old position is harmless, as stored events are not
        // doubled.
        int events;
    } cases[] = {
        {"a refused line", Reply(good + refused + control), 1},
        {"a body cut short",
         HttpReply("200 OK", "Content-Length: 500\r\n", (good + control).substr(0, 40)), 0},
        {"two gigabytes announced", HttpReply("200 OK", "Content-Length: 2147483648\r\n", good), 0},
        {"no LastKey", Reply(good), 1},
        {"a status other than 200", HttpReply("404 Not Found", "", ""), 0},
    };
    for (const Case& c : cases) {
        // Every case starts from 100, so a position moved to 6000 would show at once.
        Properties().Set(kPropSelkinLastKey, "100", true);
        ASSERT_TRUE(tournament_.Database().Execute("delete from quiz where tdrri >= 2"));
        // Each case has its own peer, which answers with that case's reply.
        ScriptedPeer peer([&](const std::string&) { return c.reply; });
        TournamentSelkinImport(import_, Properties()).ImportEvents(Host(peer));
        EXPECT_EQ("100", Properties().Get(kPropSelkinLastKey)) << c.what;
        EXPECT_EQ(c.events, Events()) << c.what;
    }
}

TEST_F(SelkinImportTest, SwitchedOffItAsksTheServiceNothing) {
    ScriptedPeer peer([&](const std::string&) { return Reply("LastKey=9\n"); });
    TournamentSelkinImport selkin(import_, Properties());
    // Switched off, a tick sends no request at all, not even for the names.
    selkin.Tick(false, Host(peer));
    EXPECT_TRUE(peer.Requests().empty());

    selkin.Tick(true, Host(peer));
    std::vector<std::string> requests = peer.Requests();
    // Switched on, one tick makes two requests: the name list first, then the events.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[0].find("GET /namelist "));
    EXPECT_EQ(0u, requests[1].find("GET /getevents?"));
}

}  // namespace
