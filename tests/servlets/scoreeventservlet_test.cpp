#include "servlets/scoreeventservlet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamentfixture.h"
#include "controller/tournamentschedules.h"
#include "model/genericmodel.h"
#include "model/scoreeventrequest.h"
#include "platform/runprogram.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servletfixture.h"
#include "servlets/servlettestserver.h"
#include "support/database.h"
#include "support/databasecommitgroup.h"
#include "support/jobtestsupport.h"
#include "support/quiztimestamp.h"
#include "support/roominfo.h"
#include "support/scheduleinfo.h"
#include "support/scoreevent.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/httptexts.h"
#include "testlib/readmeexample.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/scopedtimezone.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"
#include "weblib/logger.h"
#include "weblib/programglobals.h"
#include "weblib/staticfiles.h"

namespace {

using servlettest::EventFields;
using servlettest::EventPath;
using servlettest::ExpectedReply;
using testenv::BodyOf;

const char kGamesQuery[] =
    "select tdrri, tournament, division, room, round, \"ignore\", key4server from games "
    "where tdrri <> 1 order by tdrri";
const char kEventsQuery[] =
    "select tdrri, question, eventnum, name, team, quizzer, event, parm1, parm2, ts, md5digest "
    "from quiz where tdrri <> 1 order by tdrri, question, eventnum";

class ScoreEventServletTest : public servlettest::ServletTest {
  protected:
    void SetUp() override {
        ServletTest::SetUp();
        std::remove(EventLogPath().c_str());
    }
    void TearDown() override {
        ServletTest::TearDown();
        SetDatabaseLockTimeoutMs(kDatabaseLockTimeoutMs);
    }

    static std::string EventLogPath() { return GetDataFolder() + "eventlog"; }
    static std::string Send(const EventFields& fields) {
        return servlettest::Get(EventPath(fields));
    }
    static std::string SendPath(const std::string& path) { return servlettest::Get(path); }
    static bool IsRefused(const std::string& reply) {
        return reply.find("HTTP/1.1 400 Bad Request\r\n") == 0 && BodyOf(reply).empty();
    }

    testenv::ScopedTimeZone zone_{"UTC"};
};

TEST_F(ScoreEventServletTest, GoodEventIsStoredAsGameTwoAndAnswered) {
    EventFields fields;
    fields.p1 = "x y";
    std::string reply = Send(fields);
    ASSERT_TRUE(IsOk(reply)) << reply;
    EXPECT_EQ(ExpectedReply(fields.nonce), BodyOf(reply));

    EXPECT_EQ(std::vector<std::string>{"2|Spring|Senior|Room 7|1|N|room-key-7"},
              database_.Rows(kGamesQuery));
    EXPECT_EQ(std::vector<std::string>{"2|1|0|Eagles|0|0|TN|x y||2011-03-13-07.06.40.000000|"
                                       "0123456789abcdef0123456789abcdef"},
              database_.Rows(kEventsQuery));

    RoomInfo* room = RoomInfo::FindByKey("ROOM-KEY-7");
    ASSERT_NE(nullptr, room);
    EXPECT_EQ("North 7", room->GetBldgRoom());
    EXPECT_EQ("Spring|Senior|Room 7|1", room->GetTournament() + "|" + room->GetDivision() + "|" +
                                            room->GetRoom() + "|" + room->GetRound());
    EXPECT_EQ(1, room->GetQuestion());
    EXPECT_EQ(1300000000, room->GetCheckInTime());
    EXPECT_GT(room->GetLastContact(), 1300000000);
    EXPECT_EQ("", room->GetStatus());
    EXPECT_EQ("127.0.0.1", room->GetHost());
    EXPECT_EQ("127.0.0.1", room->GetVerifiedHost());

    TDRRInfo* game = TDRRInfo::FindByTDRR("spring", "senior", "room 7", "1");
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(2, game->GetTdrri());
    EXPECT_EQ(1, game->GetQuestion());

    EXPECT_TRUE(std::regex_match(
        testenv::ReadFile(EventLogPath()),
        std::regex("'room-key-7','Spring','Senior','Room 7','1','1','0','Eagles',0,0,'TN',"
                   "'x y','','\\d{4}-\\d\\d-\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\.000000'\n")))
        << testenv::ReadFile(EventLogPath());
    EXPECT_EQ(1, RoomsMarks());
}

TEST_F(ScoreEventServletTest, RoomSideRequestIsAccepted) {
    // What the room's own sender builds, minus its scheme and host.
    ScoreEventIdentity identity{"127.0.0.1",     "East 2", "key-e2", "tk-9",
                                "Fall & Winter", "Open",   "R 2",    "4"};
    ScoreEvent event(3, 1, "Ann O'Hara", 1, 2, "TC", "p+1", "%", 1300000123, "");
    const std::string nonce = "998877";
    std::string url = ScoreEventRequest::BuildUrl(identity, event, "d1g", "10.0.0.9", nonce,
                                                  ScoreEventRequest::SharedKey());
    std::string reply = SendPath(url.substr(url.find("/scoreevent")));
    ASSERT_TRUE(IsOk(reply)) << reply;
    EXPECT_EQ("sha1sum=" +
                  ScoreEventRequest::ExpectedAnswer(nonce, ScoreEventRequest::SharedKey()) + "\n",
              BodyOf(reply));
    EXPECT_EQ(std::vector<std::string>{"2|3|1|Ann O'Hara|1|2|TC|p+1|%|" +
                                       std::string("2011-03-13-07.08.43.000000|d1g")},
              database_.Rows(kEventsQuery));
}

TEST_F(ScoreEventServletTest, TheSameEventAgainUpdatesItsRow) {
    EventFields first;
    ASSERT_TRUE(IsOk(Send(first)));
    EventFields third;
    third.qn = "3";
    third.ec = "TC";
    ASSERT_TRUE(IsOk(Send(third)));
    std::string again = Send(third);
    ASSERT_TRUE(IsOk(again)) << again;
    EXPECT_EQ(ExpectedReply(third.nonce), BodyOf(again));
    EXPECT_EQ(2u, database_.Rows(kEventsQuery).size());
    EXPECT_EQ(3, TDRRInfo::FindByTdrri(2)->GetQuestion());

    // An earlier event sent again with new contents: its row changes, the game's question
    // stays where the newest event put it.
    first.n = "Eagles II";
    first.nonce = "5555";
    std::string changed = Send(first);
    ASSERT_TRUE(IsOk(changed)) << changed;
    EXPECT_EQ(ExpectedReply("5555"), BodyOf(changed));
    std::vector<std::string> rows = database_.Rows(kEventsQuery);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(0u, rows[0].find("2|1|0|Eagles II|")) << rows[0];
    EXPECT_EQ(3, TDRRInfo::FindByTdrri(2)->GetQuestion());
    EXPECT_EQ(1u, database_.Rows(kGamesQuery).size());
}

// A room that sends a stored event again (its reply was lost, or the office asked for a
// resend) gets its answer, and the log gets the request's line, no refusal or write.
TEST_F(ScoreEventServletTest, AReSentEventLogsItsRequestAndNothingOfAWrite) {
    EventFields event;
    event.qn = "4";
    event.ec = "TC";
    ASSERT_TRUE(IsOk(Send(event)));
    const std::vector<std::string> stored = database_.Rows(kEventsQuery);

    const size_t mark = testenv::LogMark();
    const std::string again = Send(event);
    ASSERT_TRUE(IsOk(again)) << again;
    EXPECT_EQ(ExpectedReply(event.nonce), BodyOf(again));
    EXPECT_EQ(stored, database_.Rows(kEventsQuery));
    // The web server's loop hands its line to the log's writer.
    ASSERT_TRUE(FlushHandedOffLog(10000));
    const std::string log = testenv::LogSince(mark);
    // The server's other threads may log meanwhile; nothing comes of the event's own way.
    for (const char* absent :
         {" ERROR ", "UNIQUE", "Write SQL", "Update SQL", "Input:", " scoreeventservlet.cpp ",
          " genericmodel.cpp ", " eventspool.cpp ", " roomcheckin.cpp ", " propitems.cpp "}) {
        EXPECT_EQ(std::string::npos, log.find(absent)) << absent << "\n" << log;
    }
    EXPECT_EQ(1, testenv::CountOf(log, "Http Request: 127.0.0.1 GET /scoreevent?")) << log;
}

// A stored event writes the log's one line of its request, and no statement of its own.
TEST_F(ScoreEventServletTest, AStoredEventLogsItsRequestAndNoStatement) {
    const size_t mark = testenv::LogMark();
    EventFields event;
    event.qn = "5";
    ASSERT_TRUE(IsOk(Send(event)));
    ASSERT_TRUE(FlushHandedOffLog(10000));
    const std::string log = testenv::LogSince(mark);
    for (const char* absent : {" ERROR ", "Write SQL", "Update SQL", "ScoreEvent:", "locked"}) {
        EXPECT_EQ(std::string::npos, log.find(absent)) << absent << "\n" << log;
    }
    EXPECT_EQ(1, testenv::CountOf(log, "Http Request: 127.0.0.1 GET /scoreevent?")) << log;
}

// The room's address, proven by its event, is kept in the tournament's property store in the
// same transaction as the event, so that it outlives a restart of the server.
TEST_F(ScoreEventServletTest, TheRoomsProvenAddressIsStoredWithItsFirstEvent) {
    const size_t mark = testenv::LogMark();
    ASSERT_TRUE(IsOk(Send(EventFields())));
    EXPECT_EQ(std::vector<std::string>{"127.0.0.1"},
              database_.Rows("select propsval from propitems where propsname = "
                             "'/RoomHost/room-key-7'"));
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("locked")) << testenv::LogSince(mark);
    // From another address the next event proves that one.
    EventFields next;
    next.qn = "2";
    next.nonce = "98765";
    ASSERT_TRUE(IsOk(servlettest::Get(EventPath(next), "127.0.0.2")));
    EXPECT_EQ(std::vector<std::string>{"127.0.0.2"},
              database_.Rows("select propsval from propitems where propsname = "
                             "'/RoomHost/room-key-7'"));
}

TEST_F(ScoreEventServletTest, RefusedRequestsStoreNothingAndShowTheRoomWithTheReason) {
    EventFields good;
    std::string badCheck = EventPath(good);
    badCheck.back() = badCheck.back() == 'A' ? 'B' : 'A';
    EventFields otherKey;
    struct Case {
        const char* name;
        std::string path;
        bool networkOff;
        const char* status;
    } cases[] = {
        {"changed s1s", badCheck, false, "Data corrupted during transmission shas don't match"},
        {"signed with another key", EventPath(otherKey, "not the shared key"), false,
         "Data corrupted during transmission shas don't match"},
        {"no keys at all", "/scoreevent", false,
         "Data corrupted during transmission shas don't match"},
        {"network off", EventPath(good), true, "Network is OFF"},
    };
    for (const Case& c : cases) {
        for (bool known : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (known ? ", known room" : ", new room"));
            servlettest::ResetRoomAndGameRegistries();
            std::remove(EventLogPath().c_str());
            RoomInfo* existing = nullptr;
            if (known) {
                // The request without keys names the room with the empty key.
                existing = new RoomInfo(c.path == "/scoreevent" ? "" : "room-key-7", "North 7",
                                        "Old", "D", "R", "9", "10.1.1.1");
                existing->SetQuestion(12);
                RoomInfo::Add(existing);
            }
            const int marks = RoomsMarks();
            gNetworkOff = c.networkOff;
            std::string reply = SendPath(c.path);
            gNetworkOff = false;
            EXPECT_TRUE(IsRefused(reply)) << reply;
            EXPECT_FALSE(testenv::FileExists(EventLogPath()));
            EXPECT_TRUE(database_.Rows(kGamesQuery).empty());
            EXPECT_TRUE(database_.Rows(kEventsQuery).empty());
            EXPECT_EQ(nullptr, TDRRInfo::GetAt(0));
            EXPECT_EQ(marks + 1, RoomsMarks());
            RoomInfo* shown = RoomInfo::GetAt(0);
            ASSERT_NE(nullptr, shown);
            EXPECT_EQ(nullptr, RoomInfo::GetAt(1));
            EXPECT_EQ(c.status, shown->GetStatus());
            EXPECT_GE(shown->GetLastContact(), static_cast<int64_t>(std::time(nullptr)) - 60);
            EXPECT_EQ("", shown->GetVerifiedHost());
            if (known) {
                EXPECT_EQ(existing, shown);
                EXPECT_EQ(12, shown->GetQuestion());
                EXPECT_EQ("Old", shown->GetTournament());
                EXPECT_EQ("10.1.1.1", shown->GetHost());
            } else {
                EXPECT_EQ("127.0.0.1", shown->GetHost());
            }
        }
    }
}

// The built-in shared key is in every copy of the program, so anyone can sign an event: one
// whose values no quiz's score table or match holds is refused and stored nowhere (no event-log
// line, game, event or audit), and the room's record tells why. The edges of the table pass.
TEST_F(ScoreEventServletTest, SignedEventsOutsideTheScoreTableAreRefusedAndStoredNowhere) {
    struct Case {
        const char* name;
        const char* qn;
        const char* e;
        const char* t;
        const char* q;
        const char* ec;
        bool stored;
    } cases[] = {
        {"question 201", "201", "0", "0", "0", "TC", false},
        {"question 100", "100", "0", "0", "0", "TC", false},
        {"question -1", "-1", "0", "0", "0", "TC", false},
        {"question that wraps to 1", "4294967297", "0", "0", "0", "TC", false},
        {"event number 1001", "3", "1001", "0", "0", "TC", false},
        {"event number -1", "3", "-1", "0", "0", "TC", false},
        {"event number that wraps to 0", "3", "-4294967296", "0", "0", "TC", false},
        {"team 99 on a correct answer", "3", "0", "99", "0", "TC", false},
        {"team 5", "3", "0", "5", "0", "TN", false},
        {"team -1", "3", "0", "-1", "0", "TC", false},
        {"team that wraps to 0", "3", "0", "8589934592", "0", "TC", false},
        {"seat -1", "3", "0", "0", "-1", "TC", false},
        {"seat 5", "3", "0", "0", "5", "QN", false},
        {"seat that wraps to 1", "3", "0", "0", "4294967297", "TC", false},
        {"question 99, event number 1000", "99", "1000", "0", "0", "TC", true},
        {"question 0", "0", "0", "4", "4", "TC", true},
        {"the score keeper's sign-off, team 99", "20", "2", "99", "0", "SO", true},
        {"an option's value in the seat field", "1", "3", "0", "250", "OP", true},
        {"a coach's foul", "4", "1", "2", "7", "FC", true},
        {"leading zeros", "0000000000000000000007", "0", "0", "0", "TC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        servlettest::ResetRoomAndGameRegistries();
        ASSERT_TRUE(database_.Execute("delete from games where tdrri <> 1"));
        ASSERT_TRUE(database_.Execute("delete from quiz where tdrri <> 1"));
        std::remove(EventLogPath().c_str());
        EventFields fields;
        fields.qn = c.qn;
        fields.e = c.e;
        fields.t = c.t;
        fields.q = c.q;
        fields.ec = c.ec;
        const std::string reply = Send(fields);
        if (c.stored) {
            EXPECT_TRUE(IsOk(reply)) << reply;
            EXPECT_EQ(1u, database_.Rows(kEventsQuery).size());
            continue;
        }
        EXPECT_TRUE(IsRefused(reply)) << reply;
        EXPECT_FALSE(testenv::FileExists(EventLogPath()));
        EXPECT_TRUE(database_.Rows(kGamesQuery).empty());
        EXPECT_TRUE(database_.Rows(kEventsQuery).empty());
        EXPECT_EQ(nullptr, TDRRInfo::GetAt(0));
        RoomInfo* room = RoomInfo::FindByKey("room-key-7");
        ASSERT_NE(nullptr, room);
        EXPECT_EQ("Score event outside the score table", room->GetStatus());
        EXPECT_EQ("", room->GetVerifiedHost());
    }
}

// A room's clock is stored as the time it says, past 2038 too, and read back as that time by the
// rest of the program; a time that the table's time-stamp text cannot hold (beyond the year
// 9999, before 1900, a number beyond 64 bits) is refused as outside the score table rather than
// stored as another time. A 32-bit room past 2038 sends its clock's low 32 bits, a negative
// number: that is stored as sent, as before.
TEST_F(ScoreEventServletTest, ARoomsClockIsStoredAsItsTimeOrRefusedWhenNoTimeStampHoldsIt) {
    struct Case {
        const char* ts;
        const char* stored;  // the ts column in UTC, or nullptr when refused
    } cases[] = {
        {"2147483647", "2038-01-19-03.14.07.000000"},
        {"2147483648", "2038-01-19-03.14.08.000000"},
        {"4102444800", "2100-01-01-00.00.00.000000"},
        {"253402300799", "9999-12-31-23.59.59.000000"},
        {"-1", "1969-12-31-23.59.59.000000"},
        {"-2147483648", "1901-12-13-20.45.52.000000"},
        {"253402300800", nullptr},
        {"-2208988801", nullptr},
        {"9223372036854775807", nullptr},
        {"-9223372036854775808", nullptr},
        {"99999999999999999999", nullptr},
        {"-99999999999999999999", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ts);
        servlettest::ResetRoomAndGameRegistries();
        ASSERT_TRUE(database_.Execute("delete from games where tdrri <> 1"));
        ASSERT_TRUE(database_.Execute("delete from quiz where tdrri <> 1"));
        EventFields fields;
        fields.ts = c.ts;
        const std::string reply = Send(fields);
        RoomInfo* room = RoomInfo::FindByKey("room-key-7");
        ASSERT_NE(nullptr, room);
        const std::vector<std::string> stored =
            database_.Rows("select ts from quiz where tdrri <> 1");
        if (c.stored == nullptr) {
            EXPECT_TRUE(IsRefused(reply)) << reply;
            EXPECT_TRUE(stored.empty());
            EXPECT_EQ("Score event outside the score table", room->GetStatus());
            continue;
        }
        EXPECT_TRUE(IsOk(reply)) << reply;
        EXPECT_EQ(std::vector<std::string>{c.stored}, stored);
        const int64_t sent = std::stoll(c.ts);
        EXPECT_EQ(sent, ParseQuizTimestamp(c.stored)) << "read back as the time sent";
        EXPECT_EQ(sent, room->GetCheckInTime());
    }
}

TEST_F(ScoreEventServletTest, NumbersEnterTheCheckAsTheyArrived) {
    EventFields fields;
    fields.qn = "abc";
    fields.t = "2x";
    std::string reply = Send(fields);
    ASSERT_TRUE(IsOk(reply)) << reply;
    std::vector<std::string> rows = database_.Rows(kEventsQuery);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(0u, rows[0].find("2|0|0|Eagles|2|0|TN|")) << rows[0];
    EXPECT_EQ(0, RoomInfo::FindByKey("room-key-7")->GetQuestion());
    EXPECT_EQ(0u, testenv::ReadFile(EventLogPath())
                      .find("'room-key-7','Spring','Senior','Room 7','1','0','0','Eagles',2,0,"));
}

TEST_F(ScoreEventServletTest, EventLogQuotesTextsLikeTheExport) {
    EventFields fields;
    fields.tn = "St. Mary's";
    fields.n = "O'Brien,\r\nJr";
    fields.p1 = "a,b";
    ASSERT_TRUE(IsOk(Send(fields)));
    std::string line = testenv::ReadFile(EventLogPath());
    EXPECT_EQ(0u, line.find("'room-key-7','St. Mary''s','Senior','Room 7','1','1','0',"
                            "'O''Brien,  Jr',0,0,'TN','a,b','',"))
        << line;
    EXPECT_EQ(1, testenv::CountOf(line, "\n"));
}

TEST_F(ScoreEventServletTest, NewGamesGetTheNextNumberFromTwoOn) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> stored;  // number, tournament
        int expected;
        bool sameMachine;
    } cases[] = {
        {"only the sample game", {}, 2, false},
        {"the same game stored as 0 and 1 is not reused", {{0, "Spring"}}, 2, false},
        {"after the highest stored game", {{7, "Fall"}, {4, "Fall"}}, 8, false},
        {"stored but not registered: taken over", {{5, "Spring"}, {9, "Fall"}}, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        servlettest::ResetRoomAndGameRegistries();
        ASSERT_TRUE(database_.Execute("delete from games where tdrri <> 1"));
        ASSERT_TRUE(database_.Execute("delete from quiz where tdrri <> 1"));
        for (const auto& [number, tournament] : c.stored) {
            ASSERT_TRUE(
                database_.InsertGame(number, tournament, "Senior", "Room 7", "1", "other-key"));
        }
        size_t mark = testenv::LogMark();
        ASSERT_TRUE(IsOk(Send(EventFields())));
        TDRRInfo* game = TDRRInfo::FindByTDRR("Spring", "Senior", "Room 7", "1");
        ASSERT_NE(nullptr, game);
        EXPECT_EQ(c.expected, game->GetTdrri());
        std::vector<std::string> events = database_.Rows(kEventsQuery);
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(0u, events[0].find(std::to_string(c.expected) + "|1|0|Eagles|")) << events[0];
        EXPECT_EQ(c.sameMachine,
                  testenv::LogSince(mark).find(
                      "Server and client running on the same machine! BAD") != std::string::npos);
        EXPECT_EQ(c.stored.size() + (c.sameMachine ? 0 : 1), database_.Rows(kGamesQuery).size());
    }
}

TEST_F(ScoreEventServletTest, StoreFailuresRollBackAndAnswer400) {
    // Events of game 2 left behind by an earlier file: they must survive a failed insert.
    ASSERT_TRUE(database_.InsertEvents(2, {{5, 0, "Left", 0, 0, "TC"}}));
    struct Case {
        const char* name;
        const char* trigger;
        bool registered;
        const char* status;
    } cases[] = {
        {"games row refused",
         "create trigger refuse before insert on games begin select raise(abort, 'no'); end", false,
         "Saving of game data failed"},
        {"event of a new game refused",
         "create trigger refuse before insert on quiz begin select raise(abort, 'no'); end", false,
         "Unable to write/update Score Event"},
        {"event of a known game refused",
         "create trigger refuse before insert on quiz begin select raise(abort, 'no'); end", true,
         "Unable to write/update scoring event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        servlettest::ResetRoomAndGameRegistries();
        if (c.registered) TDRRInfo::Add(new TDRRInfo("Spring", "Senior", "Room 7", "1", "k", 3));
        ASSERT_TRUE(database_.Execute(c.trigger));
        std::string reply = Send(EventFields());
        ASSERT_TRUE(database_.Execute("drop trigger refuse"));
        EXPECT_TRUE(IsRefused(reply)) << reply;
        EXPECT_EQ(c.status, RoomInfo::FindByKey("room-key-7")->GetStatus());
        EXPECT_TRUE(database_.Rows(kGamesQuery).empty());
        EXPECT_EQ(std::vector<std::string>{"2|5|0|Left|0|0|TC|||2009-03-14-10.22.33.000000|"},
                  database_.Rows(kEventsQuery));
        EXPECT_EQ(c.registered ? 1 : 0, TDRRInfo::GetAt(0) != nullptr ? 1 : 0);
        EXPECT_EQ(nullptr, TDRRInfo::GetAt(1));
    }
    // Once the database takes it, the room's next try is stored and its status cleared.
    std::string reply = Send(EventFields());
    ASSERT_TRUE(IsOk(reply)) << reply;
    EXPECT_EQ("", RoomInfo::FindByKey("room-key-7")->GetStatus());
}

TEST_F(ScoreEventServletTest, BusyOrMissingDatabaseAnswers400) {
    SetDatabaseLockTimeoutMs(100);
    {
        // Another thread's bracket keeps the database for longer than the servlet may wait.
        std::atomic<bool> holding{false}, release{false};
        std::thread holder([&] {
            DbBracket db(__FILE__, __LINE__);
            holding = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        ASSERT_TRUE(jobtest::WaitUntil([&] { return holding.load(); }));
        std::string reply = Send(EventFields());
        release = true;
        holder.join();
        EXPECT_TRUE(IsRefused(reply)) << reply;
        EXPECT_EQ("DB open failed", RoomInfo::FindByKey("room-key-7")->GetStatus());
        EXPECT_TRUE(database_.Rows(kEventsQuery).empty());
        EXPECT_EQ(nullptr, TDRRInfo::GetAt(0));
    }
    SetDatabasePath(testenv::Root() + "/no such folder/x.sdb");
    std::string reply = Send(EventFields());
    SetDatabasePath(database_.Path());
    EXPECT_TRUE(IsRefused(reply)) << reply;
    EXPECT_EQ(nullptr, TDRRInfo::GetAt(0));

    ASSERT_TRUE(IsOk(Send(EventFields())));
    EXPECT_EQ(1u, database_.Rows(kEventsQuery).size());
}

// Holds the servlet thread in a request of its own until opened, so that the requests sent
// meanwhile wait together.
class GateServlet : public HttpServlet {
  public:
    void doPost(HttpServletRequest&, HttpServletResponse& response) override {
        std::unique_lock<std::mutex> hold(lock_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(hold, [this] { return open_; });
        response.getWriter().print("through");
    }
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
    bool WaitEntered() {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::seconds(10), [this] { return entered_; });
    }
    void Open() {
        std::lock_guard<std::mutex> hold(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void Reset() {
        std::lock_guard<std::mutex> hold(lock_);
        entered_ = false;
        open_ = false;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// The database's commit group, counted; a failing one takes its group's writes back just
// before the commit, so that the commit itself fails.
class CountingCommitGroup : public ServletCommitGroup {
  public:
    explicit CountingCommitGroup(bool fail = false) : fail_(fail) {}
    bool Begin() override {
        ++begun;
        return inner_.Begin();
    }
    bool Commit() override {
        ++committed;
        if (fail_) SqlStatement("rollback", nullptr).Run();
        return inner_.Commit();
    }
    std::atomic<int> begun{0}, committed{0};

  private:
    const bool fail_;
    DatabaseCommitGroup inner_;
};

// Sends the events while the servlet thread is held, so that they wait together, then lets it
// go on under the given commit group; the replies in the order of the events.
std::vector<std::string> SendTogether(const std::vector<EventFields>& events,
                                      ServletCommitGroup* group) {
    static GateServlet* gate = new GateServlet();
    if (FindServlet("/gate") == nullptr) RegisterServlet("/gate", gate);
    gate->Reset();
    SetServletCommitGroup(group);
    auto gateReply = std::async(std::launch::async, [] { return servlettest::Get("/gate"); });
    EXPECT_TRUE(gate->WaitEntered());
    std::vector<std::future<std::string>> pending;
    for (const EventFields& fields : events) {
        pending.push_back(std::async(std::launch::async,
                                     [fields] { return servlettest::Get(EventPath(fields)); }));
    }
    const int count = static_cast<int>(events.size());
    EXPECT_TRUE(
        jobtest::WaitUntil([count] { return GetWaitingServletRequests() == count; }, 10000));
    gate->Open();
    EXPECT_EQ("through", BodyOf(gateReply.get()));
    std::vector<std::string> replies;
    for (auto& reply : pending) replies.push_back(reply.get());
    static DatabaseCommitGroup plain;
    SetServletCommitGroup(&plain);
    // The servlet thread finishes with the group after the replies have gone out; one more
    // request through the open gate comes back only after that, so the caller's group may end.
    gate->Reset();
    gate->Open();
    EXPECT_EQ("through", BodyOf(servlettest::Get("/gate")));
    return replies;
}

std::vector<EventFields> FiveEvents() {
    std::vector<EventFields> events(5);
    for (int i = 0; i < 5; ++i) {
        events[i].qn = std::to_string(i + 1);
        events[i].nonce = "4242" + std::to_string(i);
        events[i].n = "Quizzer " + std::to_string(i);
    }
    return events;
}

TEST_F(ScoreEventServletTest, GroupWithOneRefusedEventStoresTheOthers) {
    ASSERT_TRUE(
        database_.Execute("create trigger refuse before insert on quiz when new.name = 'Refused' "
                          "begin select raise(abort, 'no'); end"));
    std::vector<EventFields> events = FiveEvents();
    events[2].n = "Refused";
    CountingCommitGroup counted;
    std::vector<std::string> replies = SendTogether(events, &counted);
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            EXPECT_TRUE(IsRefused(replies[i])) << replies[i];
        } else {
            ASSERT_TRUE(IsOk(replies[i])) << replies[i];
            EXPECT_EQ(ExpectedReply(events[i].nonce), BodyOf(replies[i]));
        }
    }
    EXPECT_EQ(1, counted.begun.load()) << "the five events waited together";
    EXPECT_EQ(1, counted.committed.load());
    EXPECT_EQ((std::vector<std::string>{"2|1|Quizzer 0", "2|2|Quizzer 1", "2|4|Quizzer 3",
                                        "2|5|Quizzer 4"}),
              database_.Rows("select tdrri, question, name from quiz where tdrri <> 1 "
                             "order by question"));
    // One game for the five, made by the first and listed once.
    EXPECT_EQ(1u, database_.Rows(kGamesQuery).size());
    ASSERT_NE(nullptr, TDRRInfo::GetAt(0));
    EXPECT_EQ(nullptr, TDRRInfo::GetAt(1));
    // The question of whichever stored event came last.
    const int question = TDRRInfo::GetAt(0)->GetQuestion();
    EXPECT_TRUE(question == 1 || question == 2 || question == 4 || question == 5) << question;
    ASSERT_TRUE(database_.Execute("drop trigger refuse"));
}

TEST_F(ScoreEventServletTest, FailedGroupCommitRefusesEveryEventOfTheGroup) {
    CountingCommitGroup failing(true);
    std::vector<std::string> replies = SendTogether(FiveEvents(), &failing);
    for (const std::string& reply : replies) EXPECT_TRUE(IsRefused(reply)) << reply;
    EXPECT_EQ(1, failing.committed.load());
    EXPECT_TRUE(database_.Rows(kEventsQuery).empty());
    EXPECT_TRUE(database_.Rows(kGamesQuery).empty());
    EXPECT_EQ(nullptr, TDRRInfo::GetAt(0)) << "the registry learns nothing uncommitted";
    EXPECT_EQ("Unable to write/update Score Event", RoomInfo::FindByKey("room-key-7")->GetStatus());
    // The rooms send them again, and then they are stored.
    std::vector<std::string> again = SendTogether(FiveEvents(), nullptr);
    for (const std::string& reply : again) EXPECT_TRUE(IsOk(reply)) << reply;
    EXPECT_EQ(5u, database_.Rows(kEventsQuery).size());
}

TEST_F(ScoreEventServletTest, StaticAndStatusPagesAreAnsweredWhileAnEventWaitsOnTheDatabase) {
    const std::string root = testenv::Root() + "/static-while-busy";
    ::mkdir(root.c_str(), 0700);
    ASSERT_TRUE(testenv::WriteFile(root + "/standings.html", "<P>Standings</P>"));
    SetDocumentRoot(root);
    // Another program holds the database's write lock.
    SqlConnection other(database_.Path());
    ASSERT_TRUE(SqlStatement(other, "begin immediate").Run());
    size_t mark = testenv::LogMark();
    std::atomic<bool> answered{false};
    auto eventReply = std::async(std::launch::async, [&answered] {
        std::string reply = Send(EventFields());
        answered = true;
        return reply;
    });
    // The servlet thread has taken the event and waits for the database.
    ASSERT_TRUE(jobtest::WaitUntil(
        [mark] {
            return testenv::LogSince(mark).find("GET /scoreevent") != std::string::npos &&
                   GetWaitingServletRequests() == 0;
        },
        10000));
    std::string page = servlettest::Get("/standings.html");
    std::string status = servlettest::Get("/HttpStatus");
    EXPECT_FALSE(answered.load()) << "the pages came first";
    EXPECT_EQ(0u, page.find("HTTP/1.1 200 OK\r\n")) << page;
    EXPECT_EQ("<P>Standings</P>", BodyOf(page));
    EXPECT_EQ(0u, status.find("HTTP/1.1 200 OK\r\n")) << status;
    EXPECT_NE(std::string::npos, status.find("<CENTER><H3>Http Status</H3></CENTER>")) << status;

    ASSERT_TRUE(SqlStatement(other, "commit").Run());
    std::string reply = eventReply.get();
    EXPECT_TRUE(IsOk(reply)) << reply;
    EXPECT_EQ(1u, database_.Rows(kEventsQuery).size());
    SetDocumentRoot("");
}

TEST_F(ScoreEventServletTest, StoredEventsAskTheOfficeForAnAudit) {
    TournamentController& office = server_->Server().Controller();
    office.auditAgain = false;
    EventFields forged;
    forged.n = "Mallory";
    std::string refused = servlettest::Get(servlettest::EventPathWithCheck(
        forged, servlettest::CheckValue(EventFields(), servlettest::kTestSharedKey)));
    EXPECT_TRUE(IsRefused(refused)) << refused;
    EXPECT_FALSE(office.auditAgain.load());

    std::string stored = servlettest::Get(EventPath(EventFields()));
    EXPECT_TRUE(IsOk(stored)) << stored;
    EXPECT_TRUE(office.auditAgain.load());
    EXPECT_EQ(1u, database_.Rows("select * from quiz where tdrri = 2").size());
}

// A newcomer's room machine, written from the README alone (tests/servlets/readmeroom.py),
// sends the README's example of a counted quiz to the server set up as the README says (its
// schedule example imported, the statistics it names added, a shared key of the tournament's
// own): every event is acknowledged, the audit finds the quiz whole, and it counts in the
// standings of both statistics. What else the README says of the room machines holds: a
// changed event sent again replaces the stored one, and a machine with another shared key is
// refused with the reason on the Rooms page.
TEST_F(ScoreEventServletTest, TheReadmesCountedQuizFromAReadmeClientCountsInTheStandings) {
    TournamentController& office = server_->Server().Controller();
    std::string schedule;
    for (const std::string& line :
         testenv::ReadmeExampleAfter("A schedule file for a small tournament")) {
        schedule += line + "\n";
    }
    const std::string source = testenv::Root() + "/readme-schedule.csv";
    ASSERT_TRUE(testenv::WriteFile(source, schedule));
    ASSERT_TRUE(office.ImportScheduleCsv(source));
    const std::vector<std::string> statistics = {"Senior Prelims", "District Teams"};
    for (const std::string& name : statistics) office.AddStatistic(name);
    const ScheduleInfo* first = ScheduleInfo::GetAt(0);
    ASSERT_NE(nullptr, first);

    const std::string output = testenv::Root() + "/readmeroom.out";
    auto room = [&](const std::vector<std::string>& command) {
        std::vector<std::string> arguments = {"python3",
                                              RH_SOURCE_DIR "/tests/servlets/readmeroom.py",
                                              output,
                                              "127.0.0.1:" + std::to_string(server_->Port()),
                                              servlettest::kTestSharedKey,
                                              testenv::ReadmePath(),
                                              first->GetTournament(),
                                              first->GetDivision(),
                                              first->GetRoom(),
                                              first->GetRound()};
        arguments.insert(arguments.end(), command.begin(), command.end());
        std::remove(output.c_str());
        EXPECT_EQ(0, RunProgram(arguments)) << command.front();
        return testenv::ReadFile(output);
    };
    // The office's idle work, as the tournament window runs it, until the audit is through.
    auto audit = [&] {
        for (int step = 0; step < 3000 && (office.auditState.load() != 0 || office.auditAgain);
             ++step) {
            office.DoIdleWork();
        }
    };
    auto standings = [&](const std::string& name) {
        office.ComputeStatistic(name);
        StatInfo* statistic = StatInfo::FindByName(name);
        std::vector<std::string> teams;
        for (int i = 0; statistic != nullptr && i < statistic->GetTeamCount(); ++i) {
            teams.push_back(statistic->GetTeamName(i) + " " +
                            std::to_string(statistic->GetTeamWinsAt(i)) + "-" +
                            std::to_string(statistic->GetTeamLossesAt(i)));
        }
        return teams;
    };

    EXPECT_EQ("events 28\nacknowledged 28\nrefused 0\n", room({"quiz"}));
    audit();
    const TDRRInfo* game = TDRRInfo::FindByTDRR(first->GetTournament(), first->GetDivision(),
                                                first->GetRoom(), first->GetRound());
    ASSERT_NE(nullptr, game);
    EXPECT_EQ("", game->GetInformation());
    EXPECT_TRUE(game->IsDataOk());
    EXPECT_TRUE(game->IsDone());
    for (const std::string& name : statistics) {
        EXPECT_EQ((std::vector<std::string>{"Alpha 1-0", "Bravo 0-1"}), standings(name)) << name;
    }

    // Question 4 ruled again in the room: Bravo's Fay answered it.
    const char kQuestionFour[] =
        "select event || '|' || name || '|' || team || '|' || quizzer from quiz where tdrri = "
        "2 and question = 4";
    const char kEvents[] = "select count(*) from quiz where tdrri = 2";
    EXPECT_EQ(std::vector<std::string>{"NJ|No Jump|0|0"}, database_.Rows(kQuestionFour));
    EXPECT_EQ("status 200\n", room({"change", "4", "0", "TC", "1", "0", "Fay Brown"}));
    EXPECT_EQ(std::vector<std::string>{"TC|Fay Brown|1|0"}, database_.Rows(kQuestionFour));
    EXPECT_EQ(std::vector<std::string>{"28"}, database_.Rows(kEvents));
    audit();
    EXPECT_TRUE(game->IsDone()) << game->GetInformation();
    EXPECT_EQ((std::vector<std::string>{"Alpha 1-0", "Bravo 0-1"}), standings(statistics[0]));

    // Another shared key: refused, and the Rooms page says why.
    EXPECT_EQ("status 400\n", room({"wrong-key"}));
    const RoomInfo* machine = RoomInfo::FindByKey("readme-room");
    ASSERT_NE(nullptr, machine);
    EXPECT_EQ("Data corrupted during transmission shas don't match", machine->GetStatus());
    EXPECT_EQ(std::vector<std::string>{"28"}, database_.Rows(kEvents));
}

// ---- The tournament file taken from under the server ----

// A copy of the file as SQLite reads it now, made beside it.
std::string BackupOf(const std::string& path) {
    const std::string copy = path + ".copy";
    SqlConnection db(path);
    SqlStatement vacuum(db, "vacuum into ?");
    vacuum.Bind(1, copy);
    EXPECT_TRUE(vacuum.Run());
    return copy;
}

// The questions of the stored events of the file at path.
std::vector<std::string> QuestionsIn(const std::string& path) {
    return testenv::RowsOf(path, "select question from quiz where tdrri <> 1 order by question");
}

EventFields Question(int question) {
    EventFields fields;
    fields.qn = std::to_string(question);
    fields.nonce = "7100" + std::to_string(question);
    return fields;
}

// How the director takes the tournament file away while the server runs: deletes it with its
// log and index, or puts a copy of it made earlier (a backup) in its place.
struct FileGone {
    const char* name;
    bool replaced;
};

class ScoreEventFileGoneTest : public ScoreEventServletTest,
                               public testing::WithParamInterface<FileGone> {
  protected:
    void TakeFileAway(const std::string& backup) {
        const std::string path = database_.Path();
        if (GetParam().replaced) {
            ASSERT_EQ(0, std::rename(backup.c_str(), path.c_str()));
            return;
        }
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    }

    tournamenttest::RecordingBoxes boxes_;
};

TEST_P(ScoreEventFileGoneTest, EventsAfterItAreRefusedOrStoredInTheFileAtThePath) {
    const std::string path = database_.Path();
    ASSERT_TRUE(IsOk(Send(Question(1))));
    const std::string backup = BackupOf(path);
    // Acknowledged after the backup was made: the director's copy lacks it.
    ASSERT_TRUE(IsOk(Send(Question(2))));
    TakeFileAway(backup);

    // What the room sends now is not acknowledged into a file that is gone.
    std::vector<int> acknowledged;
    if (IsOk(Send(Question(3)))) acknowledged.push_back(3);
    EXPECT_TRUE(acknowledged.empty());
    EXPECT_TRUE(IsDatabaseFileDisplaced());
    EXPECT_FALSE(testenv::FileExists(path + "-wal")) << "the old log beside the file";

    // The window's idle turn: the director is told once, and a usable file at the path is
    // opened.
    TournamentController& office = server_->Server().Controller();
    EXPECT_EQ(GetParam().replaced, office.FollowDisplacedDatabase());
    EXPECT_FALSE(office.FollowDisplacedDatabase());
    ASSERT_EQ(1u, boxes_.shown.size());
    const std::string& told = boxes_.shown[0];
    EXPECT_NE(std::string::npos,
              told.find("Tournament File: The tournament file " + path +
                        (GetParam().replaced ? " was replaced" : " was deleted")))
        << told;
    EXPECT_NE(std::string::npos, told.find("kept as " + path + ".0.")) << told;
    EXPECT_EQ(GetParam().replaced, told.find("File > Open") == std::string::npos) << told;

    if (IsOk(Send(Question(4)))) acknowledged.push_back(4);
    EXPECT_EQ(GetParam().replaced, !acknowledged.empty());

    // The quit.
    server_.reset();
    std::vector<std::string> atPath;
    for (int question : acknowledged) atPath.push_back(std::to_string(question));
    if (GetParam().replaced) {
        // The director's copy, and what came after it was put there.
        atPath.insert(atPath.begin(), "1");
        EXPECT_EQ(atPath, QuestionsIn(path));
        EXPECT_EQ("ok", testenv::IntegrityOf(path));
    } else {
        EXPECT_FALSE(testenv::FileExists(path));
    }
    // Nothing acknowledged before is lost: the newest backup holds all of it.
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), QuestionsIn(path + ".0"));
    EXPECT_EQ("ok", testenv::IntegrityOf(path + ".0"));
}

INSTANTIATE_TEST_SUITE_P(Ways, ScoreEventFileGoneTest,
                         testing::Values(FileGone{"deleted", false},
                                         FileGone{"replaced by a backup", true}),
                         [](const testing::TestParamInfo<FileGone>& info) {
                             return info.param.replaced ? "Replaced" : "Deleted";
                         });

// The database's commit group, with the file replaced by a copy just before the group commits.
class ReplacingCommitGroup : public ServletCommitGroup {
  public:
    ReplacingCommitGroup(std::string copy, std::string path)
        : copy_(std::move(copy)), path_(std::move(path)) {}
    bool Begin() override { return inner_.Begin(); }
    bool Commit() override {
        std::rename(copy_.c_str(), path_.c_str());
        return inner_.Commit();
    }

  private:
    const std::string copy_, path_;
    DatabaseCommitGroup inner_;
};

TEST_F(ScoreEventServletTest, AGroupWaitingForItsCommitWhenTheFileIsReplacedIsRefusedWhole) {
    const std::string path = database_.Path();
    ASSERT_TRUE(IsOk(Send(Question(1))));
    ReplacingCommitGroup group(BackupOf(path), path);
    std::vector<EventFields> events = FiveEvents();
    for (EventFields& event : events) event.qn = std::to_string(10 + std::stoi(event.qn));
    for (const std::string& reply : SendTogether(events, &group)) {
        EXPECT_TRUE(IsRefused(reply)) << reply;
    }
    EXPECT_TRUE(IsDatabaseFileDisplaced());
    server_.reset();
    EXPECT_EQ((std::vector<std::string>{"1"}), QuestionsIn(path));
    EXPECT_EQ((std::vector<std::string>{"1"}), QuestionsIn(path + ".0"));
}

}  // namespace
