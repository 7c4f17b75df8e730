// The score-event road against a tournament server in a process of its own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "model/scoreeventrequest.h"
#include "servlets/childserver.h"
#include "servlets/scoreeventclient.h"
#include "support/httpfile.h"
#include "support/jobhandler.h"
#include "support/jobinfo.h"
#include "support/jobtestsupport.h"
#include "support/myipaddress.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/testenvironment.h"

namespace {

using servlettest::ChildServer;
using servlettest::EventFields;

// The server's own database, then the room's (the one this process uses).
class ScoreEventChildTest : public testing::Test {
  protected:
    void SetUp() override {
        const std::string logs = testenv::Root() + "/child-logs";
        ::mkdir(logs.c_str(), 0700);
        // A failed start ends SetUp, and gtest then skips the test body, so no test runs without
        // its server.
        ASSERT_TRUE(server_.Start({RH_SCOREEVENT_SERVER, serverDatabase_.Path()},
                                  {"LOGDIR=" + logs, "ASAN_OPTIONS=detect_leaks=0"}));
    }

    // Reads the port at each call rather than keeping it, so that URLs built after a restart
    // follow the port the server has then.
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(server_.Port()); }

    // Declared before server_ so that it is destroyed after it: the child goes first, while its
    // database still exists.
    testenv::ScopedDatabase serverDatabase_;
    ChildServer server_;
};

TEST_F(ScoreEventChildTest, RoomModelEventsReachTheServerThroughTheJobQueue) {
    testenv::ScopedConfig settings(
        "/Tournament/UseServer=TRUE\n/Tournament/IpName=" + HostAndPort() +
        "\n/Tournament/Key=TK9\n/Tournament/BldgRoom=Main 4\n");
    testenv::ScopedDatabase roomDatabase;
    ClearMyIpAddressCache();
    // allDone below wants exactly six jobs in the queue, so a job left over from an earlier test
    // would make it fail.
    DiscardAllJobs();
    gNoJobs = false;

    GenericModel room;
    GenericController controller;
    ASSERT_TRUE(controller.IsUseServer());
    gModel = &room;
    gController = &controller;
    room.SetKey4Server("00000000feedface");
    room.SetTournament("Spring");
    room.SetDivision("Senior");
    room.SetRoom("B");
    room.SetRound("3");
    room.SetTdrri(2);
    room.InsertGame();
    const char* codes[] = {"TN", "TC", "TE", "TC", "NJ"};
    for (int i = 0; i < 5; ++i) {
        room.SetCurrentQuestion(i + 1);
        ASSERT_GE(room.AddNamedEvent("Quizzer " + std::to_string(i), 0, i % 5, codes[i]), 0);
    }
    // One event changed afterwards is sent again and must replace its row.
    ScoreEvent changed(2, 0, "Quizzer 1b", 0, 1, "TC", "", "", 1300000000, "");
    ASSERT_TRUE(room.UpdateEvent(2, changed));

    // Done jobs stay queued, so delivery shows as six jobs, all done: five added events and the
    // one changed. The lock keeps the queue still while it is walked.
    auto allDone = [] {
        std::lock_guard<RHMutex> lock(gJobMutex);
        if (gJobQueue.size() != 6) return false;
        for (const auto& job : gJobQueue) {
            if (!job->IsDone()) return false;
        }
        return true;
    };
    // The limit of 20 passes turns an event that is never delivered into a failed test instead of
    // an endless loop.
    for (int pass = 0; pass < 20 && !allDone(); ++pass) SearchJobs();
    EXPECT_TRUE(allDone());
    // Both globals point at locals of this test, so they are cleared before those locals go out of
    // scope.
    gController = nullptr;
    gModel = nullptr;
    DiscardAllJobs();

    EXPECT_EQ((std::vector<std::string>{"2|Spring|Senior|B|3|00000000feedface"}),
              serverDatabase_.Rows("select tdrri, tournament, division, room, round, key4server "
                                   "from games where tdrri <> 1"));
    // Six deliveries give five rows: question 2 holds "Quizzer 1b", which shows that the change
    // replaced the first version instead of adding a row.
    EXPECT_EQ(
        (std::vector<std::string>{"2|1|0|Quizzer 0|TN", "2|2|0|Quizzer 1b|TC", "2|3|0|Quizzer 2|TE",
                                  "2|4|0|Quizzer 3|TC", "2|5|0|Quizzer 4|NJ"}),
        serverDatabase_.Rows("select tdrri, question, eventnum, name, event from quiz "
                             "where tdrri <> 1 order by question, eventnum"));
}

// Each room thread notes an event only after its reply has been checked, and the server is killed
// in the middle of the burst. Every noted event must then be in the file, so an acknowledgement
// has to mean a finished commit.
TEST_F(ScoreEventChildTest, KilledServerLosesNoAcknowledgedEvent) {
    // Sixty rooms at once: their events reach the database in commit groups.
    constexpr int kRooms = 60;
    constexpr int kEventsPerRoom = 100;
    // 300 of the 6000 possible events, so that the kill finds most of the burst still to come.
    constexpr int kKillAfter = 300;
    const std::string key = ScoreEventRequest::SharedKey();
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> acknowledged;  // tournament, question
    std::atomic<int> acknowledgedCount{0};
    std::vector<std::thread> rooms;
    for (int r = 0; r < kRooms; ++r) {
        // r is copied because the loop goes on changing it; the rest can be taken by reference
        // because the threads are joined before those locals end.
        rooms.emplace_back([&, r] {
            for (int question = 1; question <= kEventsPerRoom; ++question) {
                EventFields fields;
                fields.key = "room-" + std::to_string(r);
                fields.tn = "Burst " + std::to_string(r);
                fields.qn = std::to_string(question);
                // No two requests share a nonce: question stays below 100000, so room 3 with
                // question 7 gives 300007.
                fields.nonce = std::to_string(r * 100000 + question);
                HttpFile reply;
                const std::string url =
                    "http://" + HostAndPort() + servlettest::EventPath(fields, key);
                if (reply.Open(url) != 0) return;  // the server is gone
                char body[256];
                std::string text;
                for (int got; (got = reply.Read(body, sizeof body)) > 0;) text.append(body, got);
                // A reply cut short by the kill does not match and is not noted. Its event may or
                // may not be stored, and the test accepts both.
                if (text != servlettest::ExpectedReply(fields.nonce, key)) return;
                std::lock_guard<std::mutex> lock(mutex);
                acknowledged.emplace_back(fields.tn, question);
                ++acknowledgedCount;
            }
        });
    }
    // The result is not asserted here: returning now would destroy threads that are still
    // joinable, which ends the whole process. The count is asserted after the joins instead.
    jobtest::WaitUntil([&] { return acknowledgedCount.load() >= kKillAfter; }, 60000);
    // SIGKILL cannot be caught, so the server gets no chance to commit or tidy up on its way out.
    server_.Stop(SIGKILL);
    for (std::thread& room : rooms) room.join();
    ASSERT_GE(acknowledgedCount.load(), kKillAfter);
    // Had all 6000 been acknowledged, the kill would have hit an idle server and proved nothing.
    EXPECT_LT(acknowledgedCount.load(), kRooms * kEventsPerRoom) << "the kill came too late";

    std::set<std::string> stored;
    for (const std::string& row :
         serverDatabase_.Rows("select g.tournament, q.question from quiz q join games g on "
                              "g.tdrri = q.tdrri where q.tdrri <> 1")) {
        stored.insert(row);
    }
    int missing = 0;
    for (const auto& [tournament, question] : acknowledged) {
        // Rows joins columns with "|", so question 7 of room 3 is looked up as "Burst 3|7". Stored
        // events without an acknowledgement are not counted.
        if (stored.count(tournament + "|" + std::to_string(question)) == 0) ++missing;
    }
    EXPECT_EQ(0, missing) << "of " << acknowledged.size() << " acknowledged events";
    // Nothing half-made either: every game row appears once.
    EXPECT_EQ(serverDatabase_.Rows("select distinct tournament from games where tdrri <> 1").size(),
              serverDatabase_.Rows("select tournament from games where tdrri <> 1").size());
}

// How the director takes the tournament file away from the running server.
enum class Away { kDeletedWithItsLog, kDeletedAlone, kReplacedByABackup };

// Each case starts from a blank file, stores 40 events, makes a copy, stores 20 more and takes the
// file away. It then checks what the killed server left at the path, and what the next start makes
// of that.
TEST_F(ScoreEventChildTest, AServerKilledAfterItsFileWasTakenAwayLeavesAFileThatOpensWhole) {
    const std::string path = serverDatabase_.Path();
    const std::string logs = testenv::Root() + "/child-logs";
    const std::string key = ScoreEventRequest::SharedKey();
    // True only for the exact acknowledgement; a failed request and any other reply both count as
    // not stored.
    auto send = [&](int question) {
        EventFields fields;
        fields.qn = std::to_string(question);
        fields.nonce = "99" + std::to_string(question);
        HttpFile reply;
        if (reply.Open("http://" + HostAndPort() + servlettest::EventPath(fields, key)) != 0) {
            return false;
        }
        char body[256];
        std::string text;
        for (int got; (got = reply.Read(body, sizeof body)) > 0;) text.append(body, got);
        return text == servlettest::ExpectedReply(fields.nonce, key);
    };
    auto rows = [](const std::string& file) {
        return testenv::RowsOf(file,
                               "select question from quiz where tdrri <> 1 order by question");
    };
    const struct {
        const char* name;
        Away away;
    } cases[] = {{"deleted with its log", Away::kDeletedWithItsLog},
                 {"deleted alone", Away::kDeletedAlone},
                 {"replaced by a backup", Away::kReplacedByABackup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case stops the server from SetUp here; later ones have already stopped theirs
        // at the end of the loop body.
        server_.Stop(SIGTERM);
        // Leftovers would spoil the next case: an old log beside a new file, or an old ".copy",
        // since "vacuum into" refuses a target that already has content.
        for (const char* suffix : {"", "-wal", "-shm", ".0", ".copy"}) {
            std::remove((path + suffix).c_str());
        }
        testenv::WriteFile(
            path, testenv::ReadFile(std::string(RH_BINARY_DIR) + "/data/RallyHallBlank3.sdb"));
        ASSERT_TRUE(server_.Start({RH_SCOREEVENT_SERVER, path},
                                  {"LOGDIR=" + logs, "ASAN_OPTIONS=detect_leaks=0"}));
        // Enough events that the log holds pages no checkpoint has folded in yet.
        for (int question = 1; question <= 40; ++question) ASSERT_TRUE(send(question));
        ASSERT_TRUE(testenv::FileExists(path + "-wal"));
        {
            // The copy holds questions 1 to 40, including pages still in the log, because SQLite
            // reads through the log. The block closes this connection before the file is taken
            // away.
            SqlConnection db(path);
            SqlStatement copy(db, "vacuum into ?");
            copy.Bind(1, path + ".copy");
            ASSERT_TRUE(copy.Run());
        }
        // These come after the copy, so finding any of them in the replaced file would mean that
        // the old log had leaked into it.
        for (int question = 41; question <= 60; ++question) ASSERT_TRUE(send(question));
        switch (c.away) {
            case Away::kDeletedWithItsLog:
                for (const char* suffix : {"", "-wal", "-shm"})
                    std::remove((path + suffix).c_str());
                break;
            case Away::kDeletedAlone:
                // Leaves "-wal" and "-shm" behind without their file.
                std::remove(path.c_str());
                break;
            case Away::kReplacedByABackup:
                // The rename puts the backup beside the log of the file it replaces, and that log
                // does not belong to it.
                ASSERT_EQ(0, std::rename((path + ".copy").c_str(), path.c_str()));
                break;
        }
        EXPECT_FALSE(send(61)) << "acknowledged into a file that is gone";
        server_.Stop(SIGKILL);

        const std::vector<std::string> backup = [] {
            std::vector<std::string> questions;
            for (int question = 1; question <= 40; ++question) {
                questions.push_back(std::to_string(question));
            }
            return questions;
        }();
        if (c.away == Away::kReplacedByABackup) {
            EXPECT_EQ("ok", testenv::IntegrityOf(path));
            EXPECT_EQ(backup, rows(path));
        } else {
            EXPECT_FALSE(testenv::FileExists(path));
            // When the file was deleted alone, the test left this log in place, so the server must
            // have removed it before the kill.
            EXPECT_FALSE(testenv::FileExists(path + "-wal")) << "a log without its file";
        }

        // The next start takes the file at the path, or a blank one, whole.
        ASSERT_TRUE(server_.Start({RH_SCOREEVENT_SERVER, path},
                                  {"LOGDIR=" + logs, "ASAN_OPTIONS=detect_leaks=0"}));
        EXPECT_TRUE(send(62));
        server_.Stop(SIGTERM);
        EXPECT_EQ("ok", testenv::IntegrityOf(path));
        // With the backup in place the file holds 1 to 40 and 62; after a deletion the start made
        // a blank file, which holds 62 alone.
        std::vector<std::string> expected =
            c.away == Away::kReplacedByABackup ? backup : std::vector<std::string>();
        expected.push_back("62");
        EXPECT_EQ(expected, rows(path));
        EXPECT_FALSE(testenv::FileExists(path + ".0")) << "the start found nothing to put aside";
    }
}

}  // namespace
