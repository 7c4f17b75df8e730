/*
 * Drives the coordinator's building pages and the registration page through Call and compares
 * status, redirect, session and HTML. The fixture fixes the job clock and the time zone, so that
 * ages and check-in times come out the same on each run. RoomInfo and BldgInfo keep registries of
 * raw pointers, while the fixture's vectors own the objects, so a test registers its buildings and
 * rooms first and asks for pages afterwards. The last test needs no fixture and checks
 * IsDottedIpv4 alone.
 */
#include "servlets/bldgcoordinatorservlet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "coordinatortestsupport.h"
#include "servlets/registrationservlet.h"
#include "support/bldginfo.h"
#include "support/jobtiming.h"
#include "support/roominfo.h"
#include "testlib/scopedtimezone.h"
#include "testlib/testenvironment.h"
#include "weblib/httpsession.h"

namespace {

using coordtest::Call;
using coordtest::Reply;

constexpr int64_t kNow = 1773493500;  // 2026-03-14 13:05:00 UTC
// Takes the place of the real clock through SetJobClock, so a room's age is exactly the secondsAgo
// it was added with.
int64_t TestNow() { return kNow; }

// Eight columns; a row for a room without a machine therefore has its name and seven cells of
// question marks.
const char kTableHead[] =
    "<center><table border=1><th>Room</th><th>Chkd In</th><th>Tournament</th>"
    "<th>Division</th><th>Round</th><th>Question</th><th>Pending</th><th>Status/Error</th>";

class BldgCoordinatorTest : public testing::Test {
  protected:
    void SetUp() override {
        SetJobClock(TestNow);
        RoomInfo::Clear();
    }
    void TearDown() override {
        // The registries point into buildings_ and rooms_, which are destroyed after TearDown;
        // emptying them here keeps a later test from following dangling pointers.
        RoomInfo::Clear();
        for (const std::string& name : buildingNames_) BldgInfo::RemoveByName(name);
        SetJobClock(nullptr);
    }

    // Keeps the building alive for as long as the registry points to it. The unique_ptr holds its
    // address steady when the vector grows, and the name is noted so that TearDown can take the
    // building out again.
    void AddBuilding(const std::string& name, const std::vector<std::string>& rooms) {
        buildings_.push_back(std::make_unique<BldgInfo>(name));
        for (const std::string& room : rooms) buildings_.back()->AddRoom(room);
        BldgInfo::Add(buildings_.back().get());
        buildingNames_.push_back(name);
    }

    // A room machine heard from secondsAgo seconds before now, checked in at 12:34.
    void AddRoom(const std::string& room, const std::string& host, int64_t secondsAgo, int question,
                 const std::string& status) {
        rooms_.push_back(std::make_unique<RoomInfo>("key-" + room + host, "B/" + room, "Spring",
                                                    "Senior", room, "3", host));
        RoomInfo& info = *rooms_.back();
        info.SetLastContact(kNow - secondsAgo);
        // 13:05 less 31 minutes is 12:34, the check-in cell the table test expects; it holds only
        // with the zone set to UTC.
        info.SetCheckInTime(kNow - 31 * 60);
        info.SetQuestion(question);
        info.SetStatus(status);
        // Gives each row the same Pending cell, the 2 between question and status in the expected
        // tables.
        info.SetPendingJobs(2);
        RoomInfo::Add(&info);
    }

    // Declared first, so the zone is set before the servlets are built and put back after they are
    // gone.
    testenv::ScopedTimeZone zone_{"UTC0"};
    BldgCoordinatorServlet coord_{coordtest::WebRoot};
    RegistrationServlet registration_;
    std::vector<std::unique_ptr<BldgInfo>> buildings_;
    std::vector<std::string> buildingNames_;
    std::vector<std::unique_ptr<RoomInfo>> rooms_;
};

TEST_F(BldgCoordinatorTest, PagesWantALogin) {
    Reply list = Call(coord_, "/bldgcoord", "");
    EXPECT_EQ(302, list.status);
    EXPECT_EQ("/login", list.location);
    // The redirect makes a session and keeps the wanted page in it under /Login/nexturl.
    EXPECT_EQ("/bldgcoord", FindSession(list.sessionId)->findAttribute("/Login/nexturl"));

    // Unlike the page, the table's address answers with status 200 and a short text instead of a
    // redirect.
    Reply table = Call(coord_, "/bldg_handler?bldg=All", "");
    EXPECT_EQ(200, table.status);
    EXPECT_EQ("<center>Please login</center>\n", table.body);
    EXPECT_EQ("", table.sessionId);  // nothing to remember: no session is made

    Reply registration = Call(registration_, "/registration?bldgroom=x", "");
    EXPECT_EQ("/login", registration.location);
    // Only the path is kept; the query bldgroom=x is dropped.
    EXPECT_EQ("/registration",
              FindSession(registration.sessionId)->findAttribute("/Login/nexturl"));

    // A session that only carries the flag, or only the user, is not logged in.
    HttpSession* half = AllocateSession();
    half->setAttribute("/Login/isGood", "TRUE");
    EXPECT_EQ("/login", Call(coord_, "/bldgcoord", half->getId()).location);
    // With the user added to the flag, the same request turns from a redirect into the page.
    half->setAttribute("/Login/User", "Ann");
    EXPECT_EQ(200, Call(coord_, "/bldgcoord", half->getId()).status);

    const std::string ann = coordtest::LoggedInSession("Ann");
    Reply page = Call(registration_, "/registration", ann);
    EXPECT_EQ("<center><h1>Registration</h1></center>\n", page.body);
}

TEST_F(BldgCoordinatorTest, BuildingListLinksEveryBuildingEscaped) {
    const std::string ann = coordtest::LoggedInSession("Ann");
    // Relies on an empty building registry, which is why TearDown removes the buildings by name.
    Reply empty = Call(coord_, "/bldgcoord", ann);
    EXPECT_NE(std::string::npos,
              empty.body.find("<br><br><center>No buildings are available.</center>"));

    AddBuilding("North Hall", {"N1"});
    AddBuilding("<b>Annex</b> & \"Co\"", {});
    // An empty bldg parameter counts as none: the list comes, not a building's page.
    Reply list = Call(coord_, "/bldgcoord?bldg=", ann);
    EXPECT_EQ(200, list.status);
    EXPECT_EQ(std::string::npos, list.body.find("No buildings are available."));
    // One name is written in two ways: URL-encoded in the link, where the space of North Hall
    // becomes a plus and < becomes %3c, and with HTML entities in the visible text. The building
    // without rooms is listed too, and All stands first.
    EXPECT_NE(
        std::string::npos,
        list.body.find(
            "<center><table border=0><tr><td><a href=\"/bldgcoord?bldg=All\">All</a></td></tr>"
            "<tr><td><a href=\"/bldgcoord?bldg=North+Hall\">North Hall</a></td></tr>"
            "<tr><td><a href=\"/bldgcoord?bldg=%3cb%3eAnnex%3c%2fb%3e+%26+%22Co%22\">"
            "&lt;b&gt;Annex&lt;/b&gt; &amp; &quot;Co&quot;</a></td></tr></table></center>"))
        << list.body;
    EXPECT_EQ(std::string::npos, list.body.find("<b>Annex"));
}

TEST_F(BldgCoordinatorTest, CoordinatorPageNamesTheBuildingAsText) {
    const std::string ann = coordtest::LoggedInSession("Ann");
    struct {
        std::string query;
        std::string shown;
    } cases[] = {
        {"All", "All"},
        {"North+Hall", "North Hall"},
        {"%22%3E%3Cscript%3Ex()%3C/script%3E", "&quot;&gt;&lt;script&gt;x()&lt;/script&gt;"},
    };
    for (const auto& c : cases) {
        // No building is registered in this test, so the page answers for names the registry does
        // not hold.
        Reply page = Call(coord_, "/bldgcoord?bldg=" + c.query, ann);
        EXPECT_EQ(200, page.status);
        EXPECT_NE(std::string::npos, page.body.find("<center><h2>" + c.shown + "</h2></center>"))
            << c.query;
        // The name also stands inside quoted attributes, where a raw quote from the third case
        // would end the value and let the script tag through as markup.
        EXPECT_NE(std::string::npos,
                  page.body.find("<div class=\"bscrollable\" id=\"bldg_area\"></div><input "
                                 "type=\"hidden\" value=\"" +
                                 c.shown + "\" name=\"bldg\" id=\"bldg\" />"));
        EXPECT_NE(std::string::npos,
                  page.body.find("<input type=\"hidden\" value=\"" + c.shown +
                                 "\" name=\"chat_bldgroom\" id=\"chat_bldgroom\" />"));
        EXPECT_NE(std::string::npos, page.body.find("id=\"chat_entry\""));
        EXPECT_EQ(std::string::npos, page.body.find("<script>x()"));
        // The page sends its messages with the session's chat token.
        const std::string token = FindSession(ann)->findAttribute("/Chat/token");
        // Stops here when the token is missing or short, since the search below would prove little
        // with an empty value.
        ASSERT_EQ(32u, token.size());
        EXPECT_NE(std::string::npos,
                  page.body.find("<input type=\"hidden\" name=\"token\" id=\"chat_token\" "
                                 "value=\"" +
                                 token + "\" />"));
    }
}

// Covers what a machine's age does to its row. At 600 seconds N2 is reported as stalled at
// question 12, but n3 at question 21 is not. N4, one second past the hour, gets no row at all,
// while N5, which never had a machine, is shown with question marks.
TEST_F(BldgCoordinatorTest, RoomTableShowsEachReportingMachine) {
    AddBuilding("North", {"N1", "N2", "N3", "N4", "N5"});
    AddBuilding("South", {"S1"});
    AddRoom("N1", "10.0.0.11", 30, 7, "");                      // fresh
    AddRoom("N2", "10.0.0.12", 600, 12, "");                    // late, below 21, no status
    AddRoom("n3", "10.0.0.13", 600, 21, "");                    // late at question 21
    AddRoom("N4", "10.0.0.14", 3601, 9, "");                    // silent over an hour
    AddRoom("S1", "quiz.example\"><b>x", 10, 4, "<b>bad</b>");  // not an IPv4 address

    const std::string ann = coordtest::LoggedInSession("Ann");
    // Building and room names match without regard to case: north finds North, and the machine n3
    // fills the place of N3 but is shown in its own spelling.
    Reply north = Call(coord_, "/bldg_handler?bldg=north", ann);
    EXPECT_EQ(200, north.status);
    const std::string cells = "<td>12:34</td><td>Spring</td><td>Senior</td><td>3</td>";
    // Compares the whole body, so the order of the rows and the absence of N4 are checked as well.
    EXPECT_EQ(std::string(kTableHead) + "<tr><td><a href=\"http://10.0.0.11\">N1</a></td>" + cells +
                  "<td>7</td><td>2</td><td></td></tr>"
                  "<tr><td><a href=\"http://10.0.0.12\">N2</a></td>" +
                  cells +
                  "<td>12</td><td>2</td><td>Quiz stalled?? Late??"
                  "</td></tr>"
                  "<tr><td><a href=\"http://10.0.0.13\">n3</a></td>" +
                  cells +
                  "<td>21</td><td>2</td><td></td></tr>"
                  "<tr><td>N5</td><td>?? </td><td>?? </td><td>?? </td><td>?? </td><td>?? </td>"
                  "<td>?? </td><td>?? </td></tr>"
                  "</table></center>",
              north.body);

    Reply all = Call(coord_, "/bldg_handler?bldg=ALL", ann);
    EXPECT_NE(std::string::npos, all.body.find(">N1</a>"));
    // A host that is not a dotted IPv4 address gives a plain room name without a link, and the
    // status text is escaped.
    EXPECT_NE(std::string::npos,
              all.body.find("<tr><td>S1</td>" + cells +
                            "<td>4</td><td>2</td><td>&lt;b&gt;bad&lt;/b&gt;</td></tr>"))
        << all.body;
    EXPECT_EQ(std::string::npos, all.body.find("quiz.example"));

    EXPECT_EQ("<center>Building not found.</center>",
              Call(coord_, "/bldg_handler?bldg=West", ann).body);
}

// A room's link goes to the port the page's own request came to, left out of the address when
// it is http's own.
TEST_F(BldgCoordinatorTest, RoomLinksUseThePortOfTheRequest) {
    AddBuilding("North", {"N1"});
    AddRoom("N1", "10.0.0.11", 30, 7, "");
    const struct {
        int port;
        const char* link;
    } cases[] = {
        {6258, "<a href=\"http://10.0.0.11:6258\">N1</a>"},
        {8080, "<a href=\"http://10.0.0.11:8080\">N1</a>"},
        {80, "<a href=\"http://10.0.0.11\">N1</a>"},
        {0, "<a href=\"http://10.0.0.11\">N1</a>"},
    };
    // Calls RoomTable directly, so no request or session is needed to choose the port. Port 0
    // gives the bare address just as 80 does.
    for (const auto& c : cases) {
        EXPECT_NE(std::string::npos,
                  BldgCoordinatorServlet::RoomTable("North", c.port).find(c.link))
            << c.port;
    }
}

// The room table makes links only of hosts in this form, so trailing text such as a port or a
// quote has to fail. Besides the range (256 fails), the length of a number counts: 0001 is refused
// although its value is 1.
TEST(IsDottedIpv4, AcceptsFourNumbersOnly) {
    struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"10.0.0.1", true},    {"255.255.255.255", true},
        {"0.0.0.0", true},     {"256.1.1.1", false},
        {"1.2.3", false},      {"1.2.3.4.5", false},
        {"1.2.3.4.", false},   {"a.b.c.d", false},
        {"1.2.3.4:80", false}, {"host.example", false},
        {"", false},           {"1..2.3", false},
        {"::1", false},        {"1.2.3.4\"", false},
        {"0001.2.3.4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.ok, IsDottedIpv4(c.text)) << c.text;
}

}  // namespace
