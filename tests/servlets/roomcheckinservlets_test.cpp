#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "controller/tournamentfixture.h"
#include "controller/tournamentschedules.h"
#include "model/genericmodel.h"
#include "servlets/helpsounds.h"
#include "servlets/individualstatsservlet.h"
#include "servlets/roomcheckin.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servletfixture.h"
#include "servlets/servlettestserver.h"
#include "support/database.h"
#include "support/jobtestsupport.h"
#include "support/roominfo.h"
#include "support/scheduleinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/httptexts.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/http.h"
#include "weblib/httpservletrequest.h"
#include "weblib/logger.h"
#include "weblib/logrepeats.h"
#include "weblib/programglobals.h"

namespace {

using testenv::BodyOf;

const char kPing[] =
    "/pingmsg?bldgroom=North+7&key=room-key-7&tk=tk-1&tn=Spring&dn=Senior&rm=Room+7&rd=2"
    "&qn=14&rhv=4.2+L56&ts=1300000100&jp=3";

class RoomCheckInTest : public servlettest::ServletTest {
  protected:
    static std::string From(const std::string& address, const std::string& path) {
        return servlettest::Get(path, address);
    }
};

TEST_F(RoomCheckInTest, PendingCommandsGoOnlyToTheVerifiedRoomMachine) {
    const int32_t handedOutBefore = gResendCount.load();
    // A room that has sent no score event yet gets nothing: its peer is not proved.
    std::string first = From("127.0.0.1", kPing);
    ASSERT_TRUE(IsOk(first)) << first;
    RoomInfo* room = RoomInfo::FindByKey("room-key-7");
    ASSERT_NE(nullptr, room);
    room->QueueResend("Spring", "Senior", "Room 7", "1");
    room->QueueResend("Spring", "Senior", "Room 7", "2");
    EXPECT_EQ("\n", BodyOf(From("127.0.0.1", kPing)));

    // A score event with a good check value from 127.0.0.1 proves the machine.
    std::string event = From("127.0.0.1", servlettest::EventPath(servlettest::EventFields()));
    ASSERT_TRUE(IsOk(event)) << event;
    EXPECT_EQ("\n", BodyOf(From("127.0.0.2", kPing)));
    EXPECT_EQ(
        "quizzes?cmd=Resend&tournament=Spring&division=Senior&room=Room+7&round=1\n"
        "quizzes?cmd=Resend&tournament=Spring&division=Senior&room=Room+7&round=2\n\n",
        BodyOf(From("127.0.0.1", kPing)));
    EXPECT_EQ("\n", BodyOf(From("127.0.0.1", kPing)));
    EXPECT_EQ(handedOutBefore + 2, gResendCount.load());
}

TEST_F(RoomCheckInTest, PingKeepsTheRoomRecord) {
    gNetworkOff = true;  // pings are answered all the same
    std::string reply = From("127.0.0.2", std::string(kPing) + "&myip=10.1.2.3");
    ASSERT_TRUE(IsOk(reply)) << reply;
    EXPECT_EQ("\n", BodyOf(reply));
    EXPECT_EQ(1, RoomsMarks());
    RoomInfo* room = RoomInfo::FindByKey("ROOM-KEY-7");
    ASSERT_NE(nullptr, room);
    EXPECT_EQ("10.1.2.3", room->GetHost());
    EXPECT_EQ("North 7", room->GetBldgRoom());
    EXPECT_EQ("Spring|Senior|Room 7|2", room->GetTournament() + "|" + room->GetDivision() + "|" +
                                            room->GetRoom() + "|" + room->GetRound());
    EXPECT_EQ(14, room->GetQuestion());
    EXPECT_EQ(1300000100, room->GetCheckInTime());
    EXPECT_GT(room->GetLastContact(), 1300000100);
    EXPECT_EQ(3, room->GetPendingJobs());
    EXPECT_EQ("4.2 L56", room->GetVersion());
    EXPECT_EQ("", room->GetStatus());

    // Another address later leaves the host; another bldgroom under the same key is shown.
    reply = From("127.0.0.1",
                 "/pingmsg?bldgroom=South+1&key=room-key-7&tk=tk-1&tn=Fall&dn=Open&rm=A&rd=1"
                 "&rhv=4.3&jp=0&myip=10.9.9.9");
    ASSERT_TRUE(IsOk(reply));
    EXPECT_EQ("10.1.2.3", room->GetHost());
    EXPECT_EQ("South 1", room->GetBldgRoom());
    EXPECT_EQ("Two rooms using same unique key ", room->GetStatus());
    EXPECT_EQ(0, room->GetQuestion());
    EXPECT_EQ(0, room->GetCheckInTime());
    EXPECT_EQ(nullptr, RoomInfo::GetAt(1));
}

off_t LogSize() {
    struct stat info;
    return ::stat(testenv::LogFilePath().c_str(), &info) == 0 ? info.st_size : 0;
}

int CountRooms() {
    int count = 0;
    while (RoomInfo::GetAt(count) != nullptr) ++count;
    return count;
}

// Pings are open to anyone and carry any key, and score events refused before they proved
// themselves carry any key too: neither grows the room records past their bounds. Of the
// machines' records the one heard from the longest ago goes first and the office is told (once
// within a minute); a refusal adds a record only among the few recent ones, shown with its
// reason, and a refused request of a known room finds that room's record.
TEST_F(RoomCheckInTest, DistinctKeyPingsAndRefusedEventsStayWithinTheirBounds) {
    const int bound = RoomInfo::kMaxReportingRooms;
    const int refusals = RoomInfo::kMaxRefusedRooms;
    RoomInfo::Init();  // the dropped count from zero
    const size_t mark = testenv::LogMark();
    auto ping = [](int i) {
        return From("127.0.0.1", "/pingmsg?bldgroom=Hall+" + std::to_string(i) + "&key=flood-" +
                                     std::to_string(i) + "&rm=R&qn=3");
    };
    for (int i = 0; i < bound + 50; ++i) {
        ASSERT_TRUE(IsOk(ping(i))) << i;
        // Room 0 goes on pinging.
        if (i % 200 == 0) ASSERT_TRUE(IsOk(ping(0)));
    }
    EXPECT_EQ(bound, CountRooms());
    EXPECT_NE(nullptr, RoomInfo::FindByKey("flood-0"));
    for (int i = 1; i <= 50; ++i) {
        EXPECT_EQ(nullptr, RoomInfo::FindByKey("flood-" + std::to_string(i))) << i;
    }
    EXPECT_NE(nullptr, RoomInfo::FindByKey("flood-51"));
    EXPECT_EQ(50, RoomInfo::GetDroppedCount());
    ASSERT_TRUE(FlushHandedOffLog(10000));
    const std::string log = testenv::LogSince(mark);
    EXPECT_EQ(1, testenv::CountOf(log, "Room records full")) << log.substr(0, 2000);
    EXPECT_NE(std::string::npos,
              log.find("Room records full (1000 kept): 1 rooms not heard from the longest were "
                       "dropped, 1 since start"));

    for (int i = 0; i < 100; ++i) {
        servlettest::EventFields forged;
        forged.key = "forged-" + std::to_string(i);
        forged.bldgroom = "Forged " + std::to_string(i);
        const std::string reply =
            servlettest::Get(servlettest::EventPathWithCheck(forged, "not-the-check-value"));
        ASSERT_EQ(0u, reply.find("HTTP/1.1 400 Bad Request\r\n")) << reply;
    }
    EXPECT_EQ(bound + refusals, CountRooms());
    EXPECT_EQ(nullptr, RoomInfo::FindByKey("forged-" + std::to_string(99 - refusals)));
    for (int i = 100 - refusals; i < 100; ++i) {
        RoomInfo* refused = RoomInfo::FindByKey("forged-" + std::to_string(i));
        ASSERT_NE(nullptr, refused) << i;
        EXPECT_EQ("Data corrupted during transmission shas don't match", refused->GetStatus());
        EXPECT_EQ("Forged " + std::to_string(i), refused->GetBldgRoom());
    }
    EXPECT_EQ(50, RoomInfo::GetDroppedCount());

    servlettest::EventFields known;
    known.key = "flood-0";
    ASSERT_EQ(0u, servlettest::Get(servlettest::EventPathWithCheck(known, "wrong"))
                      .find("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_EQ(bound + refusals, CountRooms());
    EXPECT_EQ("Data corrupted during transmission shas don't match",
              RoomInfo::FindByKey("flood-0")->GetStatus());
}

// The keys of the records the Rooms page and the coordinators' pages list, in their order.
std::vector<std::string> ListedKeys() {
    std::vector<std::string> keys;
    for (int i = 0;; ++i) {
        std::optional<RoomInfo> room = RoomInfo::GetCopyAt(i);
        if (!room) return keys;
        keys.push_back(room->GetKey());
    }
}

// Rooms that proved themselves with signed score events stay listed through any number of
// distinct-key pings, which anyone may send; so does a room's record with a resend queued for
// it, which its machine takes once it has proved itself. The pings' own records stay within
// their bound.
TEST_F(RoomCheckInTest, ProvenRoomsAndQueuedResendsOutlastAFloodOfDistinctKeyPings) {
    const int proven = 20;
    auto pingOf = [](const std::string& key, const std::string& room) {
        return "/pingmsg?bldgroom=Hall+" + room + "&key=" + key +
               "&tn=Spring&dn=Senior&rm=" + room + "&rd=1&qn=4";
    };
    for (int i = 0; i < proven; ++i) {
        servlettest::EventFields event;
        event.key = "proven-" + std::to_string(i);
        event.bldgroom = "Hall " + std::to_string(i);
        event.rm = "Room " + std::to_string(i);
        const std::string reply = From("127.0.0.1", servlettest::EventPath(event));
        ASSERT_TRUE(IsOk(reply)) << i << reply;
    }
    // A room that has only pinged so far; the office asks it and room 3 to send a quiz again.
    ASSERT_TRUE(IsOk(From("127.0.0.2", pingOf("late-prover", "Annex"))));
    RoomInfo::QueueResendForRoom("Spring", "Senior", "Annex", "1");
    RoomInfo::QueueResendForRoom("Spring", "Senior", "Room 3", "1");

    const int flood = RoomInfo::kMaxReportingRooms + 100;
    for (int i = 0; i < flood; ++i) {
        ASSERT_TRUE(IsOk(From("127.0.0.1", pingOf("flood-" + std::to_string(i), "F"))));
    }

    const std::vector<std::string> listed = ListedKeys();
    auto isListed = [&listed](const std::string& key) {
        return std::find(listed.begin(), listed.end(), key) != listed.end();
    };
    for (int i = 0; i < proven; ++i) {
        EXPECT_TRUE(isListed("proven-" + std::to_string(i))) << i;
    }
    EXPECT_TRUE(isListed("late-prover"));
    EXPECT_FALSE(isListed("flood-0"));
    EXPECT_TRUE(isListed("flood-" + std::to_string(flood - 1)));
    EXPECT_EQ(static_cast<size_t>(RoomInfo::kMaxReportingRooms + proven + 1), listed.size());

    // Room 3's machine takes its command at its next ping.
    EXPECT_EQ("quizzes?cmd=Resend&tournament=Spring&division=Senior&room=Room+3&round=1\n\n",
              BodyOf(From("127.0.0.1", pingOf("proven-3", "Room+3"))));
    // The late room proves itself and takes its own.
    servlettest::EventFields late;
    late.key = "late-prover";
    late.bldgroom = "Hall Annex";
    late.rm = "Annex";
    ASSERT_TRUE(IsOk(From("127.0.0.2", servlettest::EventPath(late))));
    EXPECT_EQ("quizzes?cmd=Resend&tournament=Spring&division=Senior&room=Annex&round=1\n\n",
              BodyOf(From("127.0.0.2", pingOf("late-prover", "Annex"))));
}

// A flood of pings with long fields costs the log a bounded number of bytes and leaves the
// warning written before it in the log.
TEST_F(RoomCheckInTest, APingFloodWithLongFieldsLeavesTheLogsHistory) {
    static std::atomic<int64_t> logClockMs{1000000};
    SetLogRepeatClock([] { return logClockMs.load(); });
    // Each source writes 32 KiB at once and 32 KiB a minute (the program allows more).
    LogRepeatTiming timing;
    timing.burstBytes = 32 * 1024;
    timing.refillBytesPerMinute = 32 * 1024;
    SetLogRepeatTiming(timing);
    const size_t mark = testenv::LogMark();
    LogWarning("Failed logins for user Ann Lee from 10.0.0.66: further tries are slowed");
    ASSERT_TRUE(FlushHandedOffLog(10000));
    const off_t before = LogSize();
    const std::string field(500, 'x');
    const int pings = 500;
    for (int i = 0; i < pings; ++i) {
        const std::string reply = From(
            "127.0.0.1", "/pingmsg?bldgroom=" + field + std::to_string(i) + "&key=long-" +
                             std::to_string(i) + "&tk=" + field + "&tn=" + field + "&dn=" + field +
                             "&rm=" + field + "&rd=" + field + "&rhv=" + field);
        ASSERT_TRUE(IsOk(reply)) << i;
    }
    ASSERT_TRUE(FlushHandedOffLog(10000));
    // Every ping's lines would take 750 KB.
    EXPECT_LT(LogSize() - before, 4 * timing.burstBytes);
    const std::string log = testenv::LogSince(mark);
    EXPECT_EQ(1, testenv::CountOf(log,
                                  "\nFailed logins for user Ann Lee from 10.0.0.66: further "
                                  "tries are slowed"));
    EXPECT_NE(std::string::npos, log.find("\nPingEvent: BldgRoom: xxx")) << "the first is kept";

    // A minute on, the background work's rotation writes what the pings' lines left out.
    logClockMs += 60000;
    gLogger.Rotate();
    const std::string summaries = testenv::LogSince(mark);
    SetLogRepeatClock(nullptr);
    SetLogRepeatTiming(LogRepeatTiming());
    std::smatch said;
    ASSERT_TRUE(std::regex_search(
        summaries, said,
        std::regex("  INFO pingmsgservlet\\.cpp [0-9]+\n\\.\\.\\. and ([0-9]+) like lines")))
        << summaries.substr(summaries.size() > 3000 ? summaries.size() - 3000 : 0);
    const int leftOut = std::stoi(said[1]);
    EXPECT_EQ(pings, leftOut + testenv::CountOf(summaries, "\nPingEvent: BldgRoom: xxx"));
}

TEST_F(RoomCheckInTest, NewRecordTakesOnlyADottedAddressFromMyIp) {
    struct Case {
        const char* myIp;
        const char* host;
    } cases[] = {
        {"", "127.0.0.2"},        {"192.168.4.20", "192.168.4.20"}, {"192.168.4.256", "127.0.0.2"},
        {"1.2.3", "127.0.0.2"},   {"1.2.3.4.5", "127.0.0.2"},       {"1.2.3.4%0Aevil", "127.0.0.2"},
        {"fe80::1", "127.0.0.2"}, {"host.example", "127.0.0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myIp);
        servlettest::ResetRoomAndGameRegistries();
        ASSERT_TRUE(IsOk(From("127.0.0.2", std::string(kPing) + "&myip=" + c.myIp)));
        ASSERT_NE(nullptr, RoomInfo::FindByKey("room-key-7"));
        EXPECT_EQ(c.host, RoomInfo::FindByKey("room-key-7")->GetHost());
    }
}

TEST_F(RoomCheckInTest, RequestNumbersAndAddresses) {
    struct Number {
        const char* text;
        int32_t value;
    } numbers[] = {{"", 0},
                   {"abc", 0},
                   {"12", 12},
                   {"-7", -7},
                   {"+5", 5},
                   {"42x", 42},
                   {" 3", 0},
                   {"2147483647", 2147483647},
                   {"4294967295", -1},
                   {"-2147483648", INT32_MIN}};
    for (const Number& n : numbers) EXPECT_EQ(n.value, ParseRequestNumber(n.text)) << n.text;
    EXPECT_TRUE(IsDottedIPv4("0.0.0.0"));
    EXPECT_TRUE(IsDottedIPv4("255.255.255.255"));
    for (const char* bad : {"", "1..2.3", "1.2.3.4.", ".1.2.3", "0001.2.3.4", "1.2.3.-4",
                            "1.2.3.4 ", "a.b.c.d", "999.1.1.1"}) {
        EXPECT_FALSE(IsDottedIPv4(bad)) << bad;
    }
}

// A room's clock ("ts") is read whole as a 64-bit number, so a ping from a clock past 2038
// shows its own time; a number beyond 64 bits reads as none.
TEST_F(RoomCheckInTest, ARoomsClockIsReadWholePast2038) {
    struct Time {
        const char* text;
        int64_t seconds;
        bool fits;
    } times[] = {{"", 0, true},
                 {"abc", 0, true},
                 {"-1", -1, true},
                 {"2147483647", 2147483647, true},
                 {"2147483648", 2147483648, true},
                 {"4102444800x", 4102444800, true},
                 {"9223372036854775807", INT64_MAX, true},
                 {"-9223372036854775808", INT64_MIN, true},
                 {"9223372036854775808", 0, false},
                 {"18446744073709551621", 0, false},
                 {"-99999999999999999999", 0, false}};
    for (const Time& t : times) {
        int64_t seconds = 7;
        EXPECT_EQ(t.fits, ParseRequestTime(t.text, seconds)) << t.text;
        EXPECT_EQ(t.seconds, seconds) << t.text;
    }
    const std::string ping =
        std::string(kPing).replace(std::string(kPing).find("ts=1300000100"), 13, "ts=4102444800");
    ASSERT_TRUE(IsOk(From("127.0.0.1", ping)));
    ASSERT_NE(nullptr, RoomInfo::FindByKey("room-key-7"));
    EXPECT_EQ(4102444800, RoomInfo::FindByKey("room-key-7")->GetCheckInTime());
}

TEST_F(RoomCheckInTest, HelpMessageIsShownAndSoundedWithoutWaiting) {
    servlettest::RecordingSoundPlayer& player = servlettest::TestSoundPlayer();
    servlettest::AdvanceSoundClockMs(HelpSounds::kDefaultGapMs);
    const size_t playedBefore = player.Played().size();
    const std::string help =
        "/helpmsg?bldgroom=North+7&key=room-key-7&tk=tk-1&tn=Spring&dn=Senior&rm=Room+7&rd=2"
        "&qn=9&msg=Need+a+judge%21&ts=1300000200";
    // The first sound does not end until the test lets it: the reply must come meanwhile.
    player.Hold();
    std::string reply = From("127.0.0.1", help);
    EXPECT_TRUE(IsOk(reply)) << reply;
    EXPECT_EQ("Help Msg Rcvd\n", BodyOf(reply));
    EXPECT_TRUE(player.WaitUntilPlaying());
    RoomInfo* room = RoomInfo::FindByKey("room-key-7");
    ASSERT_NE(nullptr, room);
    EXPECT_EQ("Need a judge!", room->GetStatus());
    EXPECT_EQ(9, room->GetQuestion());
    EXPECT_EQ("127.0.0.1", room->GetHost());

    // While the network is off the message is shown but the room must send it again; a call
    // right after another plays no second set.
    gNetworkOff = true;
    reply = From("127.0.0.1", "/helpmsg?key=room-key-7&bldgroom=North+7&msg=Still+waiting");
    EXPECT_EQ(0u, reply.find("HTTP/1.1 400 Bad Request\r\n")) << reply;
    EXPECT_EQ("", BodyOf(reply));
    EXPECT_EQ("Still waiting", room->GetStatus());
    player.Release();
    ASSERT_TRUE(jobtest::WaitUntil([&] { return player.Played().size() >= playedBefore + 3; }));
    const std::vector<std::string> played = player.Played();
    EXPECT_EQ(
        (std::vector<std::string>{"sounds/Beep.wav", "sounds/Beepone.wav", "sounds/Beeptwo.wav"}),
        std::vector<std::string>(played.begin() + playedBefore, played.end()));
}

TEST_F(RoomCheckInTest, TickerTapeUpdatesTheRoom) {
    std::string reply =
        From("127.0.0.1",
             "/tickertape?bldgroom=North+7&key=room-key-7&tn=Spring&dn=Senior&rm=Room+7&rd=2"
             "&qn=6&ts=1300000300&jp=5&rhv=9.9&myip=10.0.0.1");
    ASSERT_TRUE(IsOk(reply)) << reply;
    EXPECT_EQ("Ping Msg Rcvd\n", BodyOf(reply));
    RoomInfo* room = RoomInfo::FindByKey("room-key-7");
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(5, room->GetPendingJobs());
    EXPECT_EQ(6, room->GetQuestion());
    EXPECT_EQ("", room->GetVersion());
    EXPECT_EQ("127.0.0.1", room->GetHost());
}

TEST(HelpSounds, BurstsPlayOneSetPerGap) {
    servlettest::RecordingSoundPlayer player;
    int64_t now = 0;
    std::vector<std::string> played;
    {
        HelpSounds sounds(player, {"a.wav", "b.wav"}, 1000, [&] { return now; });
        EXPECT_TRUE(sounds.Request());
        ASSERT_TRUE(jobtest::WaitUntil([&] { return player.Played().size() == 2; }));
        struct Step {
            int64_t at;
            bool started;
        } steps[] = {{10, false}, {999, false}, {1000, true}, {1500, false}, {2000, true}};
        for (const Step& step : steps) {
            now = step.at;
            const size_t before = player.Played().size();
            EXPECT_EQ(step.started, sounds.Request()) << step.at;
            if (step.started) {
                ASSERT_TRUE(
                    jobtest::WaitUntil([&] { return player.Played().size() == before + 2; }));
            }
        }
        // A set that still plays drops the next request whatever the clock says.
        player.Hold();
        now = 10000;
        EXPECT_TRUE(sounds.Request());
        ASSERT_TRUE(player.WaitUntilPlaying());
        now = 20000;
        EXPECT_FALSE(sounds.Request());
        player.Release();
    }
    EXPECT_EQ(8u, player.Played().size());
}

TEST_F(RoomCheckInTest, NameListServesTheTrimmedScheduleFile) {
    const std::string folder = GetDataFolder();
    std::remove((folder + "namesched.src").c_str());
    std::remove((folder + "nameList.src").c_str());
    EXPECT_EQ(0u, servlettest::Get("/namelist").find("HTTP/1.1 400 Bad Request\r\n"));

    testenv::WriteFile(folder + "nameList.src", "Owls,Ann\n");
    EXPECT_EQ("Owls,Ann\n", BodyOf(servlettest::Get("/namelist")));

    testenv::WriteFile(folder + "namesched.src",
                       "  Eagles , Bo \r\n\r\n   \n\t2026-12-16-09:00:00.000000,A\r\nlast");
    std::string reply = servlettest::Get("/namelist");
    ASSERT_TRUE(IsOk(reply)) << reply;
    EXPECT_EQ("Eagles , Bo\n2026-12-16-09:00:00.000000,A\nlast\n", BodyOf(reply));

    gNetworkOff = true;
    reply = servlettest::Get("/namelist");
    EXPECT_EQ(0u, reply.find("HTTP/1.1 400 Bad Request\r\n")) << reply;
    EXPECT_EQ("", BodyOf(reply));
}

// A schedule file that the office refuses never reaches the rooms: the name list keeps
// serving the schedule in use.
TEST_F(RoomCheckInTest, NameListKeepsServingTheScheduleWhenAnImportIsRefused) {
    const std::string folder = GetDataFolder();
    const std::string source = testenv::Root() + "/schedule-source.csv";
    const std::string good = "\"2026-12-16-09:00:00.000000\",\"T\",\"D\",\"Room 1\",\"R1\"\n";
    ASSERT_TRUE(testenv::WriteFile(source, good));
    ASSERT_TRUE(TournamentSchedules::ImportScheduleCsv(source));
    const std::string served = BodyOf(servlettest::Get("/namelist"));
    EXPECT_EQ(good, served);

    for (const std::string& broken : {std::string(""), std::string("\"Owls\",\"Ann\"\n"),
                                      std::string("\x01\x02 random, not a schedule\n")}) {
        ASSERT_TRUE(testenv::WriteFile(source, broken));
        EXPECT_FALSE(TournamentSchedules::ImportScheduleCsv(source)) << broken;
        EXPECT_EQ(served, BodyOf(servlettest::Get("/namelist"))) << broken;
    }
    ScheduleInfo::RetireAll();
}

TEST(IndividualStatsServlet, AnswersItsTemplateUnchanged) {
    ::mkdir("web", 0700);
    std::remove("web/individualstats.html");
    IndividualStatsServlet servlet;
    for (const char* page : {"", "<html><!DIVISION>Stats</html>\n"}) {
        if (*page != '\0') testenv::WriteFile("web/individualstats.html", page);
        HttpServletRequest request(std::string("GET /stats?division=Senior HTTP/1.0\r\n\r\n"),
                                   "127.0.0.1");
        std::string body;
        HttpServletResponse response(&body);
        servlet.doGet(request, response);
        EXPECT_EQ(200, response.getStatus());
        EXPECT_EQ(page, body);
    }
}

}  // namespace
