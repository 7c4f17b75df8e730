#include "model/eventspool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/defs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controller/controllertestsupport.h"
#include "controller/nazarenecontroller.h"
#include "interfaces/seatinterface.h"
#include "model/modeltestsupport.h"
#include "model/nazarenemodel.h"
#include "support/database.h"
#include "support/jobtestsupport.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/filewritelock.h"
#include "testlib/sqlitefulldisk.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "testlib/timedhold.h"

namespace {

using Clock = std::chrono::steady_clock;
using modeltest::RecordingNotifier;
using modeltest::ScopedDatabase;
using modeltest::ScopedSettings;

// Another thread of the program in a database bracket, as the web server's thread is while it
// stores a room's event: until Release, or until the longest time has passed.
std::unique_ptr<testenv::TimedHold> HoldTheDatabase(std::chrono::milliseconds longest) {
    return std::make_unique<testenv::TimedHold>([] { return OpenDB(__FILE__, __LINE__); },
                                                [] { CloseDB(__FILE__, __LINE__); }, longest);
}

// A Nazarene match on a scratch database: a new quiz with three named teams at question 1.
class SpoolMatchTest : public testing::Test {
  protected:
    void SetUp() override {
        EventSpool::SetRetryPeriodMs(50);
        gModel = model_.get();
        gSeatInterface = new SeatInterface();
        controller_ = std::make_unique<NazareneController>();
        gController = controller_.get();
        ASSERT_TRUE(controller_->NewQuiz("Tournament", "Spring", "Senior", "North", "1"));
        const char* teams[] = {"Eagles", "Hawks", "Owls"};
        for (int t = 0; t < 3; ++t) {
            controller_->SetTeamSeatSet(t, t);
            controller_->RenameTeam(t, t, teams[t]);
            for (int s = 0; s < 4; ++s) {
                controller_->RenameQuizzer(t, s, std::string(teams[t]) + " " + std::to_string(s));
            }
            controller_->SetCaptain(t, 0);
            controller_->SetCoCaptain(t, 1);
        }
        controller_->SetTeamCount(3);
        view_.calls.clear();
    }
    void TearDown() override {
        gController = nullptr;
        controller_.reset();
        delete gSeatInterface;
        gSeatInterface = nullptr;
        gModel = nullptr;
        EventSpool::SetRetryPeriodMs(1000);
    }

    // The quiz in the model as "<question>.<event> <code> <name>", in table order.
    std::vector<std::string> ModelEvents() {
        std::vector<std::string> events;
        for (int slot = 0; slot < model_->GetEventCount(); ++slot) {
            const ScoreEvent* e = model_->GetEvent(slot);
            events.push_back(std::to_string(e->getQuestion()) + "." +
                             std::to_string(e->getEventNumber()) + " " + e->getEventCode() + " " +
                             e->getName());
        }
        return events;
    }
    // The same of the stored rows, in question and event order.
    std::vector<std::string> StoredEvents() { return StoredEvents(model_->GetTdrri()); }
    std::vector<std::string> StoredEvents(int game) {
        const std::string sql =
            "select question || '.' || eventnum || ' ' || event || ' ' || name from quiz "
            "where tdrri = " +
            std::to_string(game) + " order by question, eventnum";
        return database_.Rows(sql.c_str());
    }
    // Plays on for a few questions as the window thread does, timing every call.
    void Play() {
        auto timed = [this](const std::function<void()>& call) {
            const Clock::time_point start = Clock::now();
            call();
            waits_.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        };
        timed([this] { controller_->NoJump(); });
        timed([this] {
            controller_->JudgeTossUp(0, 1, false, true);
            controller_->FinishTossUp();
        });
        timed([this] {
            controller_->JudgeTossUp(1, 2, false, false);
            controller_->FinishTossUp();
        });
        // An accepted challenge rewrites rows of the question before: updates after inserts.
        timed([this] { controller_->AcceptChallenge(1); });
        for (int question = 0; question < 16; ++question) {
            timed([this] { controller_->NoJump(); });
        }
    }

    ScopedSettings settings_{"MainView=Nazarene\n"};
    ScopedDatabase database_;
    RecordingNotifier notifier_;
    std::unique_ptr<NazareneModel> model_ = std::make_unique<NazareneModel>();
    std::unique_ptr<NazareneController> controller_;
    controllertest::ScriptedRoomView view_;
    std::vector<double> waits_;
};

// While another program keeps the file locked for writing, or another thread of this one
// keeps the database lock, for 15 seconds, the quiz goes on: every call of the window thread
// returns long before the lock goes (20 calls that each waited a second would not), the
// quizmaster is told once, and once the file is free every event is stored once, in order.
TEST_F(SpoolMatchTest, ALockedDatabaseNeitherHoldsThePlayNorLosesAnEvent) {
    const std::vector<std::string> setUp = StoredEvents();
    ASSERT_EQ(setUp, ModelEvents());
    for (const char* holder : {"another program", "another thread"}) {
        notifier_.shown.clear();
        waits_.clear();
        std::unique_ptr<testenv::FileWriteLock> file;
        std::unique_ptr<testenv::TimedHold> thread;
        if (std::string(holder) == "another program") {
            file = std::make_unique<testenv::FileWriteLock>(database_.Path(),
                                                            std::chrono::seconds(15));
            ASSERT_TRUE(file->Held());
        } else {
            thread = HoldTheDatabase(std::chrono::seconds(15));
            ASSERT_TRUE(thread->Held());
        }

        Play();
        EXPECT_GT(model_->CountKeptEvents(), 0u) << holder;
        EXPECT_LT(StoredEvents().size(), ModelEvents().size()) << holder;

        bool ranOut = true;
        if (file) {
            file->Release();
            ranOut = file->ReleasedByTime();
        } else {
            thread->Release();
            ranOut = thread->ReleasedByTime();
        }
        EXPECT_FALSE(ranOut) << holder << ": the play waited for the lock to go";
        // No call waited on the database for more than about a second (the window's bounded
        // wait; the margin is for a loaded machine, far below the 10 s of SQLite's busy wait
        // and the 90 s of the lock that a call would otherwise wait).
        const double longest = *std::max_element(waits_.begin(), waits_.end());
        std::printf("%s: %zu calls, the longest took %.2f s\n", holder, waits_.size(), longest);
        EXPECT_LT(longest, 3 * kWindowDatabaseWaitMs / 1000.0) << holder;

        ASSERT_TRUE(jobtest::WaitUntil([this] { return model_->CountKeptEvents() == 0; }, 60000))
            << holder;
        // Once each (a row's question and event number are its key), in order.
        EXPECT_EQ(ModelEvents(), StoredEvents()) << holder;
        ASSERT_EQ(1u, notifier_.shown.size()) << holder;
        EXPECT_EQ(0u, notifier_.shown[0].find("Writing Scoring Event to Disk: The database could "
                                              "not take the score events just now ("))
            << notifier_.shown[0];
    }
    // The challenge's rewrites landed after the rows they rewrite.
    const std::vector<std::string> stored = StoredEvents();
    EXPECT_NE(stored.end(), std::find_if(stored.begin(), stored.end(), [](const std::string& e) {
                  return e.find(" DE ") != std::string::npos;
              }));
}

// A notifier whose box, while it is "showing", runs a step of the test, and answers as told.
class ScriptedNotifier : public RecordingNotifier {
  public:
    int ShowMessage(const std::string& text, const std::string& title, int style) override {
        RecordingNotifier::ShowMessage(text, title, style);
        if (whileShown) whileShown();
        return answer;
    }
    std::function<void()> whileShown;
    int answer = wxOK;
};

// The keeper is at work while the quizmaster reads that events are kept: once the other
// program lets go of the file, the kept event is written before the box is closed.
TEST_F(SpoolMatchTest, KeptEventsAreWrittenWhileTheirMessageIsOpen) {
    auto file =
        std::make_unique<testenv::FileWriteLock>(database_.Path(), std::chrono::seconds(60));
    ASSERT_TRUE(file->Held());
    ScriptedNotifier notifier;
    bool writtenWhileOpen = false;
    notifier.whileShown = [&] {
        file->Release();
        writtenWhileOpen =
            jobtest::WaitUntil([this] { return model_->CountKeptEvents() == 0; }, 30000);
    };
    controller_->NoJump();
    ASSERT_EQ(1u, notifier.shown.size());
    EXPECT_TRUE(writtenWhileOpen);
    EXPECT_EQ(ModelEvents(), StoredEvents());
}

// At quit with events kept the quizmaster is asked, and told where they are kept: No goes back
// to the quiz, Yes ends with them in the kept file; once they are written nobody is asked.
TEST_F(SpoolMatchTest, QuitAsksWhileEventsAreKept) {
    const std::string kept = testenv::Root() + "/keptevents-quit";
    model_->KeepEventsIn(kept, 0);
    static int exits = 0;
    GenericController::SetProcessExit([](int) { ++exits; });
    ScriptedNotifier notifier;
    notifier.answer = wxNO;
    const std::string question =
        "Quit?: 1 score event not in the database yet: it is busy.\nKept in " + kept +
        ", to be written when RallyHall starts again.\n\nExit now?\n(No: go back to the quiz; "
        "the database takes them as soon as it is free.)";
    {
        testenv::FileWriteLock file(database_.Path(), std::chrono::seconds(60));
        ASSERT_TRUE(file.Held());
        controller_->NoJump();
        ASSERT_EQ(1u, model_->CountKeptEvents());
        controller_->Quit(0);
        EXPECT_EQ(0, exits) << "the quizmaster went back to the quiz";
        ASSERT_EQ(2u, notifier.shown.size());
        EXPECT_EQ(question, notifier.shown[1]);
        notifier.answer = wxYES;
        EXPECT_TRUE(GenericController::MayEndWithKeptEvents());
        EXPECT_EQ(question, notifier.shown.back());
        EXPECT_TRUE(testenv::FileExists(kept));
    }
    notifier.shown.clear();
    EXPECT_TRUE(GenericController::MayEndWithKeptEvents());
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_EQ(ModelEvents(), StoredEvents());
    EXPECT_FALSE(testenv::FileExists(kept));
    GenericController::SetProcessExit(nullptr);
}

// Where the kept file cannot take the events (a folder that is not there, a full file system,
// or a disk that fills after the first kept event), neither the message nor the quit question
// claims the file: both say that the events are held only while the program runs, why, and
// that quitting loses them. Once the file takes rows again, it holds every one not yet stored,
// in order, and the quit question says so.
TEST_F(SpoolMatchTest, AKeptFileThatCannotBeWrittenIsNotClaimed) {
    struct Case {
        const char* what;
        const char* folder;       // the kept file's folder, under the test's root
        bool fullFromTheStart;    // the file is a way into a full device from the first event
        bool fillsAfterTheFirst;  // it becomes one after the first kept event
        const char* error;        // the system's words
    };
    const Case cases[] = {
        {"a folder that is not there", "no-such-folder", false, false, "No such file or directory"},
        {"a full file system", "full", true, false, "No space left on device"},
        {"a disk that fills after the first kept event", "fills", false, true,
         "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = testenv::Root() + "/" + c.folder;
        const std::string kept = folder + "/keptevents";
        if (c.fullFromTheStart || c.fillsAfterTheFirst) {
            ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
        }
        model_->KeepEventsIn(kept, 0);
        if (c.fullFromTheStart) {
            // Every write into the device fails as on a full disk.
            ASSERT_EQ(0, ::symlink("/dev/full", kept.c_str()));
        }
        GenericController::SetProcessExit([](int) { ADD_FAILURE() << "the program ended"; });
        ScriptedNotifier notifier;
        notifier.answer = wxNO;
        const std::string unkept = "could not be kept in " + kept + " (" + c.error + ")";
        {
            testenv::FileWriteLock file(database_.Path(), std::chrono::seconds(60));
            ASSERT_TRUE(file.Held());
            controller_->NoJump();
            if (c.fillsAfterTheFirst) {
                ASSERT_EQ(1u, notifier.shown.size());
                EXPECT_NE(std::string::npos, notifier.shown[0].find("They are kept, in order"));
                ASSERT_EQ(0, ::unlink(kept.c_str()));
                ASSERT_EQ(0, ::symlink("/dev/full", kept.c_str()));
            }
            controller_->NoJump();
            ASSERT_EQ(2u, model_->CountKeptEvents());
            const std::string box = notifier.shown.back();
            EXPECT_EQ(0u, box.find("Writing Scoring Event to Disk: ")) << box;
            EXPECT_NE(std::string::npos, box.find(unkept)) << box;
            EXPECT_NE(std::string::npos, box.find("only while RallyHall runs")) << box;
            EXPECT_NE(std::string::npos,
                      box.find("Quitting RallyHall before they are written loses them."))
                << box;
            EXPECT_EQ(std::string::npos, box.find("They are kept")) << box;
            EXPECT_EQ(c.fillsAfterTheFirst ? 2u : 1u, notifier.shown.size());

            controller_->Quit(0);
            EXPECT_EQ("Quit?: 2 score events not in the database yet: it is busy.\nThey " + unkept +
                          ": they are held only while RallyHall runs.\nEnding RallyHall now "
                          "loses them.\n\nExit now?\n(No: go back to the quiz; the database "
                          "takes them as soon as it is free.)",
                      notifier.shown.back());

            if (!c.fullFromTheStart && !c.fillsAfterTheFirst) {
                // The folder is made: the next event files every row not yet stored.
                ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
                controller_->NoJump();
                EXPECT_EQ(3u, EventSpool::ReadKeptFile(kept).size());
                controller_->Quit(0);
                EXPECT_EQ(0u, notifier.shown.back().find(
                                  "Quit?: 3 score events not in the database yet: it is busy.\n"
                                  "Kept in " +
                                  kept + ", to be written when RallyHall starts again."))
                    << notifier.shown.back();
            }
        }
        ASSERT_TRUE(model_->WriteKeptEvents(5000));
        EXPECT_EQ(ModelEvents(), StoredEvents());
        EXPECT_FALSE(testenv::FileExists(kept));
        GenericController::SetProcessExit(nullptr);
    }
}

// On a full disk the database refuses the quiz's events (at the statement, with a connection per
// bracket on a file with a rollback journal; at their commit, in the write-ahead log of the
// connection the program keeps), and the kept file on
// the same disk cannot take them either: the quizmaster's message and the quit question give the
// database's own words, not a busy or silent database, and the log has the same words. Once
// there is room again every event is stored, once and in order.
TEST_F(SpoolMatchTest, AFullDiskIsToldInTheDatabasesOwnWords) {
    const char kFull[] = "database or disk is full";
    for (const bool keptConnection : {false, true}) {
        SCOPED_TRACE(keptConnection ? "kept connection" : "a connection per bracket");
        KeepDatabaseConnection(keptConnection);
        {
            // The kept connection puts the file into write-ahead-log mode as it opens.
            DbBracket db(__FILE__, __LINE__);
        }
        const std::string folder =
            testenv::Root() + (keptConnection ? "/fulldisk-kept" : "/fulldisk-each");
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
        const std::string kept = folder + "/keptevents";
        model_->KeepEventsIn(kept, 0);
        ASSERT_EQ(0, ::symlink("/dev/full", kept.c_str()));
        GenericController::SetProcessExit([](int) { ADD_FAILURE() << "the program ended"; });
        ScriptedNotifier notifier;
        notifier.answer = wxNO;
        const std::string unkept = "could not be kept in " + kept + " (No space left on device)";
        const size_t mark = testenv::LogMark();
        {
            testenv::SqliteFullDisk full(database_.Path());
            controller_->NoJump();
            ASSERT_EQ(1u, model_->CountKeptEvents());
            EXPECT_GT(full.Refused(), 0);
            ASSERT_EQ(1u, notifier.shown.size());
            EXPECT_EQ(std::string("Writing Scoring Event to Disk: The database could not take the "
                                  "score events just now (") +
                          kFull +
                          ").\nThey are held, in order, and written as soon as it is free, but "
                          "only while RallyHall runs: they " +
                          unkept + ". Quitting RallyHall before they are written loses them.",
                      notifier.shown[0]);

            controller_->Quit(0);
            EXPECT_EQ(std::string("Quit?: 1 score event not in the database yet: ") + kFull +
                          ".\nIt " + unkept +
                          ": it is held only while RallyHall runs.\nEnding RallyHall now loses "
                          "it.\n\nExit now?\n(No: go back to the quiz; the database takes them "
                          "as soon as it is free.)",
                      notifier.shown.back());
        }
        EXPECT_NE(std::string::npos, testenv::LogSince(mark).find(kFull));
        ASSERT_TRUE(model_->WriteKeptEvents(5000));
        EXPECT_EQ(ModelEvents(), StoredEvents());
        EXPECT_FALSE(testenv::FileExists(kept));
        GenericController::SetProcessExit(nullptr);
        KeepDatabaseConnection(false);
    }
}

// Events kept while another program holds the file outlive the process that kept them: it
// ends without writing them, as a crash would, and the next start writes every one of them,
// once and in order; a start that writes the same file again changes nothing.
TEST_F(SpoolMatchTest, KeptEventsOutliveTheProcessAndAreWrittenOnceAtTheNextStart) {
    const std::string kept = testenv::Root() + "/keptevents-outlive";
    EventSpool::Restored restored = model_->KeepEventsIn(kept, 0);
    EXPECT_EQ(0u, restored.found);
    const int game = model_->GetTdrri();
    std::vector<std::string> played;
    std::string keptText;
    {
        testenv::FileWriteLock file(database_.Path(), std::chrono::seconds(60));
        ASSERT_TRUE(file.Held());
        Play();
        played = ModelEvents();
        ASSERT_GT(model_->CountKeptEvents(), 3u);
        keptText = testenv::ReadFile(kept);
        EXPECT_EQ(model_->CountKeptEvents(),
                  static_cast<size_t>(std::count(keptText.begin(), keptText.end(), '\n')));
        // The process ends while the file is still held.
        gController = nullptr;
        controller_.reset();
        gModel = nullptr;
        model_.reset();
    }
    ASSERT_TRUE(testenv::FileExists(kept));
    EXPECT_LT(StoredEvents(game).size(), played.size());

    model_ = std::make_unique<NazareneModel>();
    gModel = model_.get();
    restored = model_->KeepEventsIn(kept, 5000);
    EXPECT_EQ(EventSpool::ReadKeptFile(kept).size(), 0u);
    EXPECT_GT(restored.found, 3u);
    EXPECT_EQ(restored.found, restored.written);
    EXPECT_EQ(0u, restored.kept);
    EXPECT_EQ(0u, restored.lost);
    EXPECT_EQ(played, StoredEvents(game));
    EXPECT_FALSE(testenv::FileExists(kept));
    EXPECT_EQ(std::to_string(restored.found) +
                  " score events were kept when RallyHall last ended before the database took "
                  "them.\nWritten to the database now: " +
                  std::to_string(restored.found) + ".",
              EventSpool::RestoredText(restored));

    // Left behind by a start that ended before it could remove the file: written again,
    // nothing doubles and nothing is refused.
    ASSERT_TRUE(testenv::WriteFile(kept, keptText));
    const size_t mark = testenv::LogMark();
    restored = model_->KeepEventsIn(kept, 5000);
    EXPECT_EQ(restored.found, restored.written);
    EXPECT_EQ(played, StoredEvents(game));
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("refused"));
    EXPECT_TRUE(notifier_.shown.size() <= 1) << "only the message of the first kept event";
}

// The tournament file replaced under the room (a backup put back): the room's events are not
// written into the file now at the path, which does not hold their game as it stands; they go,
// with those kept before, where the file the program held is kept, and the kept file says so
// meanwhile.
TEST_F(SpoolMatchTest, TheRoomsEventsWhileItsFileIsGoneGoWhereWhatItHeldIsKept) {
    const std::string path = database_.Path();
    const std::string kept = testenv::Root() + "/keptevents-gone";
    model_->KeepEventsIn(kept, 0);
    // The program's kept connection, for this test only; whatever happens, the file of the
    // test is the database again afterwards.
    struct KeptConnection {
        explicit KeptConnection(std::string file) : path(std::move(file)) {
            KeepDatabaseConnection(true);
        }
        ~KeptConnection() {
            SetDatabasePath(path);
            KeepDatabaseConnection(false);
        }
        std::string path;
    } keptConnection(path);
    controller_->NoJump();
    const std::vector<std::string> beforeTheBackup = StoredEvents();
    {
        SqlConnection db(path);
        SqlStatement copy(db, "vacuum into ?");
        copy.Bind(1, path + ".copy");
        ASSERT_TRUE(copy.Run());
    }
    controller_->NoJump();
    ASSERT_EQ(0, std::rename((path + ".copy").c_str(), path.c_str()));

    controller_->NoJump();
    EXPECT_TRUE(IsDatabaseFileDisplaced());
    ASSERT_EQ(1u, model_->CountKeptEvents());
    EXPECT_NE(std::string::npos, testenv::ReadFile(kept).find(path + "\t"));
    const DisplacedDatabase displaced = KeepDisplacedDatabase();
    ASSERT_EQ(path + ".0", displaced.keptAs);
    model_->MoveKeptEvents(path, displaced.keptAs);
    EXPECT_NE(std::string::npos, testenv::ReadFile(kept).find(displaced.keptAs + "\t"));
    controller_->NoJump();

    EXPECT_TRUE(jobtest::WaitUntil([this] { return model_->CountKeptEvents() == 0; }, 30000));
    const std::string rows =
        "select question || '.' || eventnum || ' ' || event || ' ' || name from quiz where tdrri "
        "= " +
        std::to_string(model_->GetTdrri()) + " order by question, eventnum";
    EXPECT_EQ(ModelEvents(), testenv::RowsOf(displaced.keptAs, rows.c_str()));
    EXPECT_EQ(beforeTheBackup, StoredEvents()) << "the file put back is left as it was";
    EXPECT_FALSE(testenv::FileExists(kept));
}

// The kept file holds each event's fields whole, whatever they contain, and a line cut short
// by a crash is left out.
TEST(KeptFile, RowsReadBackWholeAndACutLineIsSkipped) {
    ScopedSettings settings("MainView=Nazarene\n");
    ScopedDatabase database;
    const std::string path = testenv::Root() + "/keptevents-fields";
    const ScoreEvent odd(3, 2, "Ann\tO'Neil \\ \"x\"\nnext", 1, 4, "T\\C", "p1\r", "",
                         (int64_t{1} << 33) + 5, "abc");
    EventSpool spool;
    spool.SetKeptFile(path);
    {
        testenv::FileWriteLock file(database.Path(), std::chrono::seconds(60));
        ASSERT_TRUE(file.Held());
        EXPECT_FALSE(spool.Write({EventSpool::Kind::kInsert, 7, odd, true, {}}));
        EXPECT_FALSE(spool.Write(
            {EventSpool::Kind::kUpdate, 7, ScoreEvent(1, 0, "", 0, 0, "RM"), false, {}}));
        const std::string whole = testenv::ReadFile(path);
        ASSERT_TRUE(testenv::WriteFile(path, whole + whole.substr(0, whole.size() / 3)));

        std::vector<EventSpool::Row> rows = EventSpool::ReadKeptFile(path);
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ(EventSpool::Kind::kInsert, rows[0].kind);
        EXPECT_EQ(7, rows[0].tdrri);
        EXPECT_EQ(database.Path(), rows[0].database);
        EXPECT_TRUE(rows[0].showErrors);
        EXPECT_EQ(odd.toString(), rows[0].event.toString());
        EXPECT_EQ(odd.getTimestamp(), rows[0].event.getTimestamp());
        EXPECT_EQ("abc", rows[0].event.getMd5());
        EXPECT_EQ(EventSpool::Kind::kUpdate, rows[1].kind);
        EXPECT_FALSE(rows[1].showErrors);
        EXPECT_EQ("RM", rows[1].event.getEventCode());
        ASSERT_TRUE(testenv::WriteFile(path, whole));
    }
    // Once the file is free, the keeper writes both and the kept file goes.
    ASSERT_TRUE(spool.Flush(5000));
    EXPECT_FALSE(testenv::FileExists(path));
    EXPECT_EQ((std::vector<std::string>{"3|2|" + odd.getName() + "|T\\C|p1\r"}),
              database.Rows("select question, eventnum, name, event, parm1 from quiz where "
                            "tdrri = 7"));
}

// A kept file whose last line was cut short (a power cut during an append) is read with the
// database still busy: the start-up message counts the line it could not read and names the
// log that holds it, and the next kept row starts a line of its own, so that every row in the
// file reads back whole and is written once the database is free.
TEST(KeptFile, ACutLineIsCountedAndTheNextRowStartsALineOfItsOwn) {
    ScopedSettings settings("MainView=Nazarene\n");
    ScopedDatabase database;
    const std::string path = testenv::Root() + "/keptevents-cut";
    const ScoreEvent first(6, 0, "Ann", 1, 2, "TC");
    const ScoreEvent second(7, 0, "Bo", 2, 3, "TE");
    const ScoreEvent third(8, 0, "Cy", 0, 1, "TC");
    std::string whole;
    {
        // The run that kept them ends while the database is still held.
        testenv::FileWriteLock file(database.Path(), std::chrono::seconds(60));
        ASSERT_TRUE(file.Held());
        EventSpool spool;
        spool.SetKeptFile(path);
        ASSERT_FALSE(spool.Write({EventSpool::Kind::kInsert, 7, first, true, {}}));
        ASSERT_FALSE(spool.Write({EventSpool::Kind::kInsert, 7, second, true, {}}));
        whole = testenv::ReadFile(path);
    }
    const size_t firstEnd = whole.find('\n') + 1;
    const std::string cut = whole.substr(firstEnd, (whole.size() - firstEnd) / 2);
    ASSERT_TRUE(testenv::WriteFile(path, whole.substr(0, firstEnd) + cut));

    EventSpool spool;
    spool.SetKeptFile(path);
    {
        testenv::FileWriteLock file(database.Path(), std::chrono::seconds(60));
        ASSERT_TRUE(file.Held());
        const size_t mark = testenv::LogMark();
        const EventSpool::Restored restored = spool.RestoreKeptFile(0);
        EXPECT_EQ(1u, restored.found);
        EXPECT_EQ(1u, restored.kept);
        EXPECT_NE(std::string::npos, testenv::LogSince(mark).find(cut));
        const std::string text = EventSpool::RestoredText(restored);
        EXPECT_NE(std::string::npos,
                  text.find("\nLines that could not be read (cut short), not written: 1; they "
                            "are logged in " +
                            testenv::LogFilePath() + "."))
            << text;

        ASSERT_FALSE(spool.Write({EventSpool::Kind::kInsert, 7, third, true, {}}));
        const std::string after = testenv::ReadFile(path);
        EXPECT_EQ('\n', after.back());
        EXPECT_EQ(2, testenv::CountOf(after, "\n")) << after;
        const size_t read = testenv::LogMark();
        const std::vector<EventSpool::Row> rows = EventSpool::ReadKeptFile(path);
        EXPECT_EQ(std::string::npos, testenv::LogSince(read).find("skipped"));
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ(first.toString(), rows[0].event.toString());
        EXPECT_EQ(third.toString(), rows[1].event.toString());
    }
    ASSERT_TRUE(spool.Flush(5000));
    EXPECT_FALSE(testenv::FileExists(path));
    EXPECT_EQ((std::vector<std::string>{"6|TC|Ann", "8|TC|Cy"}),
              database.Rows("select question, event, name from quiz where tdrri = 7 order by "
                            "question"));
}

// Flush waits for the keeper however their tries interleave: the keeper tries every
// millisecond, so it often holds the rows just when Flush looks, and sometimes settles them
// between Flush's try and its look at who holds them.
TEST(KeptFile, FlushWaitsForTheKeeperWhereverTheirTriesMeet) {
    ScopedSettings settings("MainView=Nazarene\n");
    ScopedDatabase database;
    EventSpool::SetRetryPeriodMs(1);
    EventSpool spool;
    constexpr int kRounds = 10;
    for (int round = 1; round <= kRounds; ++round) {
        {
            testenv::FileWriteLock file(database.Path(), std::chrono::seconds(60));
            ASSERT_TRUE(file.Held());
            ASSERT_FALSE(spool.Write(
                {EventSpool::Kind::kInsert, 7, ScoreEvent(round, 0, "", 0, 0, "RM"), false, {}}));
        }
        ASSERT_TRUE(spool.Flush(5000)) << "round " << round;
        ASSERT_EQ(0u, spool.KeptCount()) << "round " << round;
    }
    EventSpool::SetRetryPeriodMs(1000);
    EXPECT_EQ(std::vector<std::string>{std::to_string(kRounds)},
              database.Rows("select count(*) from quiz where tdrri = 7"));
}

}  // namespace
