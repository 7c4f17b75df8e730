/*
 * Builds the tournament's web site from small stored quizzes and checks the pages as files, as
 * text and as answers of the web server. WebSiteTest drives the controller: StoreTournament fills
 * the database and the registries, RunBuild steps the build to its end, and the tests then read
 * pages, status lines or served replies. WebPagesTest calls the page writer directly on games and
 * statistics registered by hand. Both fixtures set the global tournament clock to a fixed time and
 * must put it back, and each test gets a web root named after itself.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamentfixture.h"
#include "controller/tournamenttestsupport.h"
#include "controller/tournamenttiming.h"
#include "controller/tournamentwebpages.h"
#include "model/tournamentmodel.h"
#include "support/defaultwebsite.h"
#include "support/roominfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/urlencode.h"
#include "testlib/httptexts.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/httpserver.h"
#include "weblib/misc.h"
#include "weblib/pageframe.h"
#include "weblib/staticfiles.h"

namespace {

using tournamenttest::FixtureQuiz;
using tournamenttest::Team;

// Holds markup, an ampersand and quotes, which a page must escape, and also blanks and a slash,
// which may not reach a file name as they are.
const std::string kHostile = "<script>alert(1)</script> & \"Co\"";

// The office clock of these tests: two days after the stored quizzes were played.
int64_t FixedNow() { return tournamenttest::QuizStart() + 2 * 86400; }

// Formats in the machine's own time zone, so the expected texts hold wherever the tests run.
std::string LocalHourMinute(int64_t time) {
    time_t when = static_cast<time_t>(time);
    struct tm local {};
    localtime_r(&when, &local);
    return FormatText("%2.2d:%2.2d", local.tm_hour, local.tm_min);
}

// Lists a folder without its templates. The names are sorted because readdir promises no order,
// and a folder that can't be opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "templates") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A web root holding the shipped templates and style sheet.
std::string MakeWebRoot(const std::string& name) {
    const std::string root = testenv::Root() + "/" + name;
    const std::string shipped = std::string(RH_SOURCE_DIR) + "/web";
    // The results of mkdir go unchecked: a folder that is already there is used again and its
    // templates are overwritten.
    mkdir(root.c_str(), 0755);
    mkdir((root + "/templates").c_str(), 0755);
    for (const char* page :
         {"statindex.html", "divisionindex.html", "teamstandings.html", "indstandings.html",
          "schedule.html", "scoresheet.html", "tickertape.html"}) {
        testenv::WriteFile(root + "/templates/" + page,
                           testenv::ReadFile(shipped + "/templates/" + page));
    }
    testenv::WriteFile(root + "/site.css", testenv::ReadFile(shipped + "/site.css"));
    return root;
}

// The text of an attribute value, as a browser reads it: character references resolved.
std::string AttributeText(const std::string& value) {
    // The ampersand must come last. "&amp;lt;" stands for the text "&lt;"; resolving "&amp;" first
    // would leave "&lt;" for a later pass to turn into "<".
    static const std::pair<const char*, const char*> kReferences[] = {
        {"&#39;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    std::string text = value;
    for (const auto& [reference, character] : kReferences) {
        // The search goes on behind the character just put in, so "&amp;amp;" becomes "&amp;" and
        // is not resolved a second time.
        for (size_t at = text.find(reference); at != std::string::npos;
             at = text.find(reference, at + 1)) {
            text.replace(at, strlen(reference), character);
        }
    }
    return text;
}

// Empties the room registry and frees its rooms. The pointers are gathered before Clear, because
// afterwards the registry no longer leads to them.
void ClearRooms() {
    std::vector<RoomInfo*> rooms;
    for (int i = 0; RoomInfo::GetAt(i) != nullptr; ++i) rooms.push_back(RoomInfo::GetAt(i));
    RoomInfo::Clear();
    for (RoomInfo* room : rooms) delete room;
}

// Fixture for whole builds through the controller. It changes the global clock and timing, so
// TearDown has to restore both, or later tests in the same process would run with them.
class WebSiteTest : public testing::Test {
  protected:
    void SetUp() override {
        SetTournamentClock(&FixedNow);
        // A statistic's team schedules in one step however busy the machine, so that the steps
        // can be counted.
        savedTiming_ = GetTournamentTiming();
        // Only the step time is changed in a copy; the saved timing stays as it was for TearDown.
        TournamentTiming timing = savedTiming_;
        timing.officeStepMs = 600000;
        SetTournamentTiming(timing);
        tournament_.MakeController();
        // The test's name in the folder keeps the pages of one test from being listed or compared
        // by another.
        root_ = MakeWebRoot(std::string("site-") +
                            testing::UnitTest::GetInstance()->current_test_info()->name());
        tournament_.Model().SetWebRoot(root_);
    }
    void TearDown() override {
        SetTournamentClock(nullptr);
        SetTournamentTiming(savedTiming_);
        ClearRooms();
    }

    // Two statistics over three games; only "Senior Teen/Red" is chosen for the site.
    void StoreTournament() {
        FixtureQuiz first;
        first.round = "2";
        first.teams = {Team(kHostile, "0012"), Team("Bravo", "01"), Team("Charlie", "0")};
        FixtureQuiz second;
        second.round = "10";
        second.room = "Room 2";
        second.teams = {Team("Bravo", "0011"), Team(kHostile, "0")};
        FixtureQuiz third;
        third.round = "1";
        third.teams = {Team("Charlie", "00"), Team("St. John's", "0")};
        // The games get the numbers 2, 3 and 4, which return in the statistics below and in the
        // names of the score sheet pages. Their rounds are 2, 10 and 1, so neither storing order
        // nor game number gives the order of the rounds.
        int32_t tdrri = 2;
        for (const FixtureQuiz& quiz : {first, second, third}) {
            // A failed ASSERT leaves only this helper, not the test that called it; the test goes
            // on with whatever was stored.
            ASSERT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), tdrri++, quiz));
        }
        // The quizzes are loaded once all rows are stored, and before the statistics that refer to
        // them by number are added.
        tournament_.Model().LoadQuizzes();
        AddStatistic("Senior Teen/Red", {2, 3});
        // "Open" takes in game 4 and with it a fourth team, "St. John's", which "Senior Teen/Red"
        // doesn't have. The tests count schedule pages by this: three teams against four.
        AddStatistic("Open", {2, 3, 4});
        tournament_.Model().SetWebStats({"Senior Teen/Red"});
    }
    void AddStatistic(const std::string& name, const std::vector<int32_t>& games) {
        auto* statistic = new StatInfo(name);  // the registry keeps it, as in the program
        for (int32_t game : games) statistic->AddGame(game);
        StatInfo::Add(statistic);
    }

    // Runs a whole build; the number of steps that performed a phase.
    int RunBuild() {
        // StartWebBuild only sets the build going; the work is done by the calls of BuildWebStep,
        // and the final call that returns false is not counted.
        tournament_.Controller().StartWebBuild();
        int steps = 0;
        while (tournament_.Controller().BuildWebStep()) {
            ++steps;
            // A build that never ends gives 101 here, so the test fails on the count and doesn't
            // hang.
            if (steps > 100) break;
        }
        return steps;
    }

    // Picks the recorded calls that begin with "status 0 " and cuts off those nine characters. The
    // lines pile up over several builds of one test, so a second build's lines have to be cut out
    // by position.
    std::vector<std::string> WebStatusLines() {
        std::vector<std::string> lines;
        for (const std::string& call : view_.Calls()) {
            if (call.rfind("status 0 ", 0) == 0) lines.push_back(call.substr(9));
        }
        return lines;
    }

    std::string Page(const std::string& name) { return testenv::ReadFile(root_ + "/" + name); }

    tournamenttest::RecordingOfficeView view_;
    tournamenttest::Tournament tournament_;
    std::string root_;
    TournamentTiming savedTiming_;
};

TEST_F(WebSiteTest, BuildTakesOnePhasePerCallAndWritesEveryPage) {
    StoreTournament();
    EXPECT_FALSE(tournament_.Controller().BuildWebStep());  // no build under way

    // The steps add up as one for the index, five for each of the two statistics, one that ends
    // the statistics, three score sheets, one that finds no further sheet, the ticker tape and the
    // finish: 1 + 10 + 1 + 3 + 1 + 1 + 1.
    EXPECT_EQ(18, RunBuild());
    EXPECT_EQ(0, tournament_.Controller().webBuildState.load());

    // The heading for the score sheets comes four times for three games, the last time with no
    // sheet after it. The sheets are counted from 0 here, while their files below carry the game
    // numbers 2 to 4.
    const std::vector<std::string> expected = {
        "Generating Index Page",
        "Generating Web Page for Division Senior Teen/Red",
        "Generating Web Page for Team Standings Senior Teen/Red",
        "Generating Web Page (Individual Standings) Senior Teen/Red",
        "Generating Web Page (Divisional ScoreSheet/Schedule) Senior Teen/Red",
        "Generating Web Page for Division Open",
        "Generating Web Page for Team Standings Open",
        "Generating Web Page (Individual Standings) Open",
        "Generating Web Page (Divisional ScoreSheet/Schedule) Open",
        "Generating Web Pages for ScoreSheets",
        "Generating Web Scoresheet 0",
        "Generating Web Pages for ScoreSheets",
        "Generating Web Scoresheet 1",
        "Generating Web Pages for ScoreSheets",
        "Generating Web Scoresheet 2",
        "Generating Web Pages for ScoreSheets",
        "Generating Ticker Tape Web Page",
        "Web built @ " + LocalHourMinute(FixedNow()),
    };
    EXPECT_EQ(expected, WebStatusLines());

    const std::string hostileFile = TournamentWebPages::WebFileName(kHostile) + "_schedule.html";
    // A schedule file is named by its team alone, so Bravo and Charlie have one file each although
    // both statistics include them. The pages of "Open" are written too: being chosen for the site
    // decides the links of the index, not which pages exist.
    std::vector<std::string> files = {
        "bravo_schedule.html",
        "charlie_schedule.html",
        "st._john's_schedule.html",
        hostileFile,
        "open_index.html",
        "open_indstandings.html",
        "open_teamstandings.html",
        "scoresheet2.html",
        "scoresheet3.html",
        "scoresheet4.html",
        "senior_teen_red_index.html",
        "senior_teen_red_indstandings.html",
        "senior_teen_red_teamstandings.html",
        "site.css",
        "statindex.html",
        "tickertape.html",
    };
    // Puts the list into the byte order FilesIn uses, whatever place the computed name of the
    // hostile team takes.
    std::sort(files.begin(), files.end());
    // No temporary file is left beside the pages.
    EXPECT_EQ(files, FilesIn(root_));

    // A second build runs the same phases again from the start.
    EXPECT_EQ(18, RunBuild());
}

// A statistic's team schedules are written over as many steps as their time asks: with no time
// for more than one page a step, each team's page takes a step of its own, and the site is the
// same as one written in whole steps.
TEST_F(WebSiteTest, TeamSchedulesAreWrittenOverStepsThatEachEndInTime) {
    StoreTournament();
    EXPECT_EQ(18, RunBuild());
    // Names and contents are kept together, so one comparison finds a missing page, an extra page
    // and a changed page.
    std::vector<std::pair<std::string, std::string>> whole;
    for (const std::string& name : FilesIn(root_)) whole.emplace_back(name, Page(name));

    TournamentTiming timing = GetTournamentTiming();
    // With no time at all, a step ends after the first page it writes.
    timing.officeStepMs = 0;
    SetTournamentTiming(timing);
    for (const std::string& name : FilesIn(root_)) {
        // The style sheet stays because MakeWebRoot put it there and a build doesn't write it.
        // With the pages gone, whatever is found later comes from the second build.
        if (name != "site.css") std::remove((root_ + "/" + name).c_str());
    }
    // The recorder still holds the first build's lines; this marks where the second build's begin.
    const size_t linesBefore = WebStatusLines().size();
    // The schedule pages: three teams of "Senior Teen/Red", four of "Open", one step each.
    const int steps = RunBuild();
    // The two steps that each wrote a statistic's schedules whole drop out, and seven steps of one
    // page take their place, which makes 23.
    EXPECT_EQ(18 - 2 + 3 + 4, steps);
    std::vector<std::pair<std::string, std::string>> stepped;
    for (const std::string& name : FilesIn(root_)) stepped.emplace_back(name, Page(name));
    EXPECT_EQ(whole, stepped);
    std::vector<std::string> lines = WebStatusLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(linesBefore));
    // The schedules of "Open" now take four steps, but their status line is shown once and not
    // again for each step.
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                            "Generating Web Page (Divisional ScoreSheet/Schedule) Open"));
    EXPECT_EQ("Web built @ " + LocalHourMinute(FixedNow()), lines.back());
}

TEST_F(WebSiteTest, EveryPageShowsAHostileTeamNameAsText) {
    StoreTournament();
    // The room matches stored game 2 by tournament, division, room and round, so that the ticker
    // tape has a game with the hostile team to show. A last contact 59 minutes ago still counts as
    // recent.
    RoomInfo::Add(new RoomInfo("key-1", "Main/Room 1", "Spring Meet", "Open", "Room 1", "2", "h"));
    RoomInfo::FindByKey("key-1")->SetLastContact(FixedNow() - 59 * 60);
    RunBuild();

    const std::string escaped = EscapeHtml(kHostile);
    const std::string hostileFile = TournamentWebPages::WebFileName(kHostile) + "_schedule.html";
    // These pages all name the hostile team, as a team of the statistic, as an opponent or on a
    // score sheet. Game 4 is played without it, so scoresheet4.html is not among them.
    for (const std::string& page :
         {std::string("senior_teen_red_index.html"),
          std::string("senior_teen_red_teamstandings.html"),
          std::string("senior_teen_red_indstandings.html"), std::string("open_index.html"),
          hostileFile, std::string("bravo_schedule.html"), std::string("scoresheet2.html"),
          std::string("scoresheet3.html"), std::string("tickertape.html")}) {
        SCOPED_TRACE(page);
        const std::string text = Page(page);
        // The escaped name must be there and the raw parts must not. As the whole page is
        // searched, a plain script tag in one of these templates would fail the test as well.
        EXPECT_NE(std::string::npos, text.find(escaped));
        EXPECT_EQ(std::string::npos, text.find("<script>"));
        EXPECT_EQ(std::string::npos, text.find("\"Co\""));
    }
    // The team's link on the statistic's index is the percent-encoded file name.
    EXPECT_NE(std::string::npos,
              Page("senior_teen_red_index.html")
                  .find("href=\"" + EscapeHtml(UrlEncodePathSegment(hostileFile)) + "\""));
}

TEST_F(WebSiteTest, StatisticIndexAndStandingsFollowTheirNamingRule) {
    StoreTournament();
    RunBuild();
    // Only the chosen statistic is linked from the index, with its name as text.
    const std::string index = Page("statindex.html");
    // The link is made from the lower-case form with underscores, while the text keeps the name as
    // it was given.
    EXPECT_NE(std::string::npos,
              index.find("<center><a href=\"senior_teen_red_index.html\">Senior Teen/Red</a><br>"
                         "</center>"));
    // The pages of "Open" exist after the build, but the index doesn't link them. The placeholder
    // tag must be gone, replaced by the links.
    EXPECT_EQ(std::string::npos, index.find("open_index.html"));
    EXPECT_EQ(std::string::npos, index.find("<!DIVISIONNAMES>"));

    const std::string division = Page("senior_teen_red_index.html");
    for (const char* link : {"href=\"senior_teen_red_teamstandings.html\"",
                             "href=\"senior_teen_red_indstandings.html\""}) {
        EXPECT_NE(std::string::npos, division.find(link)) << link;
    }
    const std::string standings = Page("senior_teen_red_teamstandings.html");
    EXPECT_NE(std::string::npos,
              standings.find("<table border=1><th>Place</th><th>Team Name</th><th>Rounds</th>"
                             "<th>Wins</th><th>Loses</th><th>Olympic Pts</th>"
                             "<th>Modified Olympic</th><th>Avg Score</th><tr><td>1</td>"));
    // Bravo plays in games 2 and 3, which are both in this statistic, so its column for rounds
    // shows 2.
    EXPECT_NE(std::string::npos, standings.find("<td align=left>Bravo</td><td>2</td>"));

    // Rounds 2, 10 and 1 in schedule order; every game links its score sheet by number.
    const std::string charlie = Page("charlie_schedule.html");
    // Charlie plays round 2 in game 2 and round 1 in game 4. Round 1 must come first although it
    // was stored later.
    const size_t round1 = charlie.find("<tr><td>1</td>");
    const size_t round2 = charlie.find("<tr><td>2</td>");
    EXPECT_NE(std::string::npos, round1);
    EXPECT_LT(round1, round2);
    EXPECT_NE(std::string::npos, charlie.find("<a href=\"scoresheet4.html\">"));
    // A game with two teams is padded with one empty pair.
    EXPECT_NE(std::string::npos, charlie.find("<td>&nbsp;</td><td>&nbsp;</td></tr>"));
}

// A name of any length and any letters gets its pages, and its links name them.
TEST_F(WebSiteTest, EveryTeamGetsItsPagesWhateverItsName) {
    // This is 300 bytes long, more than the 255 that common file systems allow for one file name.
    const std::string longName = "Long " + std::string(295, 'L');
    FixtureQuiz quiz;
    quiz.round = "1";
    quiz.teams = {Team(longName, "001122"), Team("B\xc3\xbahos #2", "01"), Team("Alpha", "0")};
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), 2, quiz));
    tournament_.Model().LoadQuizzes();
    AddStatistic("Hostile <S> & Co/Red", {2});
    tournament_.Model().SetWebStats({"Hostile <S> & Co/Red"});
    // The log is marked just before the build, so errors logged earlier don't count against it.
    const size_t mark = testenv::LogMark();
    RunBuild();
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find(" ERROR "))
        << testenv::LogSince(mark);

    const std::string longFile = TournamentWebPages::WebFileName(longName) + "_schedule.html";
    // Letters beyond ASCII, "#", "<", ">" and "&" stay in the file name as they are; only the
    // links have to escape them.
    for (const std::string& file :
         {longFile, std::string("b\xc3\xbahos_#2_schedule.html"),
          std::string("alpha_schedule.html"), std::string("hostile_<s>_&_co_red_index.html")}) {
        EXPECT_TRUE(testenv::FileExists(root_ + "/" + file)) << file;
    }
    const std::string index = Page("hostile_<s>_&_co_red_index.html");
    EXPECT_NE(std::string::npos,
              index.find("href=\"" + EscapeHtml(UrlEncodePathSegment(longFile)) + "\""));
    // In a link "#" must be written %23, or a browser would take the rest as a fragment and ask
    // for "b%c3%bahos_".
    EXPECT_NE(std::string::npos, index.find("href=\"b%c3%bahos_%232_schedule.html\""));
    // Two escapes work together here: angle brackets are percent-encoded, while "&" may stand in a
    // path and is escaped only for the HTML attribute, as "&amp;".
    EXPECT_NE(std::string::npos,
              Page("statindex.html").find("href=\"hostile_%3cs%3e_&amp;_co_red_index.html\""));
}

// A site generated for names that need escapes in a link (markup, "&", "#", letters beyond
// ASCII, a name too long for a file) served by the program's own web server: every link of
// every page answers with its page.
TEST_F(WebSiteTest, EveryLinkOfASiteOfHostileNamesAnswers) {
    StoreTournament();
    FixtureQuiz quiz;
    quiz.round = "3";
    quiz.teams = {Team("Long " + std::string(295, 'L'), "0011"), Team("B\xc3\xbahos #2", "01"),
                  Team(kHostile, "0")};
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), 5, quiz));
    // The quizzes are loaded again because StoreTournament loaded them before game 5 was stored.
    tournament_.Model().LoadQuizzes();
    AddStatistic("Hostile <S> & Co/Red", {2, 5});
    tournament_.Model().SetWebStats({"Senior Teen/Red", "Hostile <S> & Co/Red"});
    RunBuild();
    // A page of the web root whose name a browser must escape, placed there by hand.
    testenv::WriteFile(root_ + "/b\xc3\xbahos_#2 <x>.html", "<p>by hand</p>");
    // The server takes its files from the document root, which is set before it starts.
    SetDocumentRoot(root_);
    tournamenttest::LoopbackServer server;
    ASSERT_TRUE(server.IsListening());

    auto get = [&](const std::string& link) {
        std::string quoted;
        // The address reaches curl through a shell in single quotes. An apostrophe ends the
        // quoting, follows as an escaped one and opens it again, which "st._john's_schedule.html"
        // needs.
        for (char c : link) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return testenv::Curl(server.Url("/" + quoted));
    };
    // The same file is asked for with capital and with small hex digits; both have to be decoded.
    EXPECT_NE(std::string::npos, get("b%C3%BAhos_%232%20%3Cx%3E.html").find("200 OK\r\n"));
    EXPECT_NE(std::string::npos,
              testenv::BodyOf(get("b%c3%bahos_%232%20%3cx%3e.html")).find("by hand"));

    // What an encoded escape names outside the root, or a name cut by an encoded NUL, is not
    // found, though the file is there.
    const std::string outside = root_ + "/../outside-the-root.html";
    // The parent of the web root is the test environment's own folder. The file must really exist
    // there, so that a 404 shows a refusal and not just a missing file.
    testenv::WriteFile(outside, "<p>secret</p>");
    for (const char* link : {"%2e%2e/outside-the-root.html", "..%2foutside-the-root.html",
                             "%2e%2e%5coutside-the-root.html", "%2E%2E/outside-the-root.html",
                             "statindex.html%00.gif"}) {
        // Without --path-as-is curl would fold the dot segments itself, and the server would not
        // see the path under test.
        const std::string reply =
            testenv::Curl("--path-as-is " + server.Url("/" + std::string(link)));
        EXPECT_EQ(0u, reply.find("HTTP/1.1 404 Not Found\r\n")) << link << "\n" << reply;
        EXPECT_EQ(std::string::npos, reply.find("secret")) << link;
    }
    std::remove(outside.c_str());

    // Every page reachable from the index and the statistics' own index pages, link by link.
    std::set<std::string> seen;
    // The index links only the two chosen statistics, so the page of "Open" has to be put in by
    // hand to be visited with its links.
    std::vector<std::string> waiting = {"statindex.html", "open_index.html"};
    static const std::regex kHref("href=\"([^\"]*)\"");
    while (!waiting.empty()) {
        const std::string link = waiting.back();
        waiting.pop_back();
        // Pages link to each other in circles; a link is fetched once, which also makes the walk
        // end.
        if (!seen.insert(link).second) continue;
        const std::string reply = get(link);
        ASSERT_NE(std::string::npos, reply.find("HTTP/1.1 200 OK\r\n")) << link << "\n" << reply;
        // Other files, such as the style sheet, must answer too but are not searched for links.
        if (link.size() < 5 || link.compare(link.size() - 5, 5, ".html") != 0) continue;
        const std::string body = testenv::BodyOf(reply);
        for (std::sregex_iterator it(body.begin(), body.end(), kHref), end; it != end; ++it) {
            // Only the character references are resolved. The percent escapes stay, so the link
            // can be sent as it is, and the names in the set are in their encoded form.
            const std::string target = AttributeText((*it)[1]);
            // Links of the templates to pages this build does not write, and the recordings.
            if (target.find("_schedulescoresheet.html") != std::string::npos ||
                target.rfind("audio/", 0) == 0 || target.rfind("/audio/", 0) == 0 ||
                target.rfind("http", 0) == 0 || target == "#") {
                continue;
            }
            waiting.push_back(target);
        }
    }
    // Shows that the walk really came to the pages with difficult names; it would also end without
    // an error if nothing linked them.
    for (const std::string& page :
         {std::string("b%c3%bahos_%232_schedule.html"),
          UrlEncodePathSegment(TournamentWebPages::WebFileName("Long " + std::string(295, 'L')) +
                               "_schedule.html"),
          UrlEncodePathSegment(TournamentWebPages::WebFileName(kHostile) + "_schedule.html"),
          std::string("hostile_%3cs%3e_&_co_red_index.html"), std::string("scoresheet5.html")}) {
        EXPECT_EQ(1u, seen.count(page)) << page;
    }
}

TEST(WebFileNameTest, LowerCaseWithBlanksAndSlashesTurnedIntoUnderscores) {
    // The function changes capitals, blanks and both kinds of slash, and nothing else in these
    // names. Even ".." and the empty name come back unchanged; it is the ending added by the
    // caller, such as "_schedule.html", that makes a file name of them.
    const struct {
        const char* name;
        const char* form;
    } cases[] = {
        {"Senior Teen/Red", "senior_teen_red"},
        {"A\\B C", "a_b_c"},
        {"#1 Team: Go", "#1_team:_go"},
        {"..", ".."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.form, TournamentWebPages::WebFileName(c.name)) << c.name;
}

TEST(WebFileNameTest, ALongNameIsCutOutsideALetterAndKeepsADigestOfItself) {
    const size_t limit = TournamentWebPages::kMaxWebFileNameBytes;
    // A name of exactly the limit is still kept whole, without a digest.
    const std::string fits(limit, 'a');
    EXPECT_EQ(fits, TournamentWebPages::WebFileName(fits));
    std::string letters;
    for (int i = 0; i < 150; ++i) letters += "\xc3\xba";  // 300 bytes of one two-byte letter
    // The first two names differ only in their last byte, which the cut removes, so only the
    // digest can tell them apart. The five bytes in front of the last name move its two-byte
    // letters to odd positions.
    const std::string names[] = {std::string(300, 'x'), std::string(299, 'x') + "y", letters,
                                 "Team " + letters};
    std::set<std::string> forms;
    for (const std::string& name : names) {
        const std::string form = TournamentWebPages::WebFileName(name);
        EXPECT_LE(form.size(), limit) << name;
        // The ending is an underscore and eight hex digits, nine bytes in all, and is counted
        // within the limit.
        EXPECT_TRUE(std::regex_match(form.substr(form.size() - 9), std::regex("_[0-9a-f]{8}")))
            << form;
        // Whole letters only: the cut part holds pairs of the two-byte letter.
        const std::string kept = form.substr(0, form.size() - 9);
        // This name has nothing but two-byte letters, so an odd length would mean half a letter.
        // The test can't be used for "Team " and the letters, where whole letters give an odd
        // length.
        if (name == letters) {
            EXPECT_EQ(0u, kept.size() % 2) << kept.size();
        }
        EXPECT_EQ(form, TournamentWebPages::WebFileName(name)) << "the same name, the same file";
        forms.insert(form);
    }
    EXPECT_EQ(4u, forms.size()) << "names that begin alike stay apart";
}

// Fixture for single pages: it has a page writer of its own and calls it without a build. The
// clock is fixed here too, because the age of a game and of a room's last contact decides what a
// page shows.
class WebPagesTest : public testing::Test {
  protected:
    void SetUp() override {
        SetTournamentClock(&FixedNow);
        tournament_.MakeController();
        root_ = MakeWebRoot(std::string("pages-") +
                            testing::UnitTest::GetInstance()->current_test_info()->name());
        pages_.SetWebRoot(root_);
    }
    void TearDown() override {
        SetTournamentClock(nullptr);
        ClearRooms();
    }
    // Registers a game without any database row. The position of a name in the list becomes the
    // team's number, and the game is handed to the registry, so a test must not delete it.
    TDRRInfo* AddGame(int32_t tdrri, const std::string& round, int64_t time,
                      const std::vector<std::string>& teams) {
        auto* game = new TDRRInfo("T", "D", "Room", round, "", tdrri);
        game->SetGameTime(time);
        game->SetTeamCount(static_cast<int32_t>(teams.size()));
        for (size_t i = 0; i < teams.size(); ++i) game->SetTeamName(static_cast<int>(i), teams[i]);
        TDRRInfo::Add(game);
        return game;
    }

    tournamenttest::Tournament tournament_;
    TournamentWebPages pages_{&gStatisticsMutex};
    std::string root_;
};

TEST_F(WebPagesTest, ScheduleSortsRoundsAndDatesOldGames) {
    const int64_t now = FixedNow();
    // The rounds are given as B, 10, A, and by time they would run 10, B, A. The expected order
    // 10, A, B therefore comes from the rounds alone, with the number before the letters.
    AddGame(2, "B", now - 86400, {"Echo", "Fox"});
    AddGame(3, "10", now - 8 * 86400, {"Echo", "Fox"});
    AddGame(4, "A", now - 3600, {"Fox", "Echo", "Golf"});
    auto* statistic = new StatInfo("Letters");
    StatInfo::Add(statistic);
    // The statistic is given a team but no games. The schedule still lists three, so they come
    // from the registered games in which Echo plays.
    statistic->SetTeamQuizzes("Echo", 3);
    pages_.WriteSchedulePage("letters");

    const std::string page = testenv::ReadFile(root_ + "/echo_schedule.html");
    const size_t ten = page.find("<tr><td>10</td>");
    const size_t a = page.find("<tr><td>A</td>");
    const size_t b = page.find("<tr><td>B</td>");
    ASSERT_NE(std::string::npos, ten);
    EXPECT_LT(ten, a);
    EXPECT_LT(a, b);

    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Game 3 is eight days old and carries a date; game 2 is one day old and shows only its
    // weekday. Where no clock change falls between, the cells read "Sun 03/08/2009 10:00" and "Sun
    // 10:00": both are Sundays, so the weekday alone could not tell them apart.
    for (const auto& [tdrri, time, dated] :
         {std::tuple<int, int64_t, bool>{3, now - 8 * 86400, true},
          std::tuple<int, int64_t, bool>{2, now - 86400, false}}) {
        time_t when = static_cast<time_t>(time);
        struct tm local {};
        localtime_r(&when, &local);
        std::string day = kDays[local.tm_wday];
        if (dated) {
            day += FormatText(" %2.2d/%2.2d/%4.4d", local.tm_mon + 1, local.tm_mday,
                              local.tm_year + 1900);
        }
        const std::string cell =
            FormatText("<td><a href=\"scoresheet%d.html\">%s %2.2d:%2.2d</a></td>", tdrri,
                       day.c_str(), local.tm_hour, local.tm_min);
        EXPECT_NE(std::string::npos, page.find(cell)) << cell;
    }
}

TEST_F(WebPagesTest, SevenTeamsMakeTwoRowsAndTheLastStaysOpen) {
    auto* statistic = new StatInfo("Seven");
    StatInfo::Add(statistic);
    // The teams are entered from G down to A, so the order on the page must come from sorting.
    for (const char* team : {"G", "F", "E", "D", "C", "B", "A"}) statistic->SetTeamQuizzes(team, 1);
    pages_.WriteDivisionIndexPage("Seven");
    const std::string page = testenv::ReadFile(root_ + "/seven_index.html");
    // A row takes five teams. After E the row is closed and a new one opened; F and G follow, and
    // the table ends without closing that second row, which the expected text fixes as it is.
    std::string expected = "<table border=0><tr>";
    for (const char* team : {"A", "B", "C", "D", "E"}) {
        expected += FormatText("<td><a href=\"%s_schedule.html\" align=center>%s</a></td>",
                               ToLowerCopy(team).c_str(), team);
    }
    expected +=
        "</tr><tr><td><a href=\"f_schedule.html\" align=center>F</a></td>"
        "<td><a href=\"g_schedule.html\" align=center>G</a></td></table>";
    EXPECT_NE(std::string::npos, page.find(expected));
}

TEST_F(WebPagesTest, TemplatesKeepUnknownTagsAndAMissingOneGivesAnEmptyPage) {
    // Replaces the copy in this test's web root; the shipped template is not touched.
    testenv::WriteFile(root_ + "/templates/divisionindex.html",
                       "<h1><!DIVISIONNAME></h1><!NOSUCHTAG><!TEAMLINKS>");
    // An unknown statistic: the team links stay as a tag, and so does the unknown one.
    pages_.WriteDivisionIndexPage("Ghost & Co");
    // The name is escaped in the page's text, but the file name keeps the plain "&".
    EXPECT_EQ("<h1>Ghost &amp; Co</h1><!NOSUCHTAG><!TEAMLINKS>",
              testenv::ReadFile(root_ + "/ghost_&_co_index.html"));

    remove((root_ + "/templates/tickertape.html").c_str());
    pages_.WriteTickerTapePage();
    struct stat info {};
    // Asking for the file's state tells an empty page from one that was not written at all.
    ASSERT_EQ(0, stat((root_ + "/tickertape.html").c_str(), &info));
    EXPECT_EQ(0, info.st_size);
}

TEST_F(WebPagesTest, TickerTapeListsRoomsHeardWithinTheHour) {
    // The times lie one minute to either side of the hour, so a limit moved by more than that in
    // either direction fails the test.
    const struct {
        const char* key;
        int64_t minutesAgo;
        bool listed;
    } cases[] = {{"recent", 59, true}, {"gone", 61, false}, {"now", 0, true}};
    for (const auto& c : cases) {
        RoomInfo::Add(new RoomInfo(c.key, "B/R", "T", "D", std::string("Room ") + c.key, "1", "h"));
        // The contact time is set through the registered room, counted back from the fixed clock.
        RoomInfo::FindByKey(c.key)->SetLastContact(FixedNow() - c.minutesAgo * 60);
    }
    pages_.WriteTickerTapePage();
    const std::string page = testenv::ReadFile(root_ + "/tickertape.html");
    for (const auto& c : cases) {
        EXPECT_EQ(c.listed,
                  page.find(std::string("<td>Room ") + c.key + "</td>") != std::string::npos)
            << c.key;
    }
}

TEST_F(WebSiteTest, AWebRootThatTakesNoPagesEndsTheScoreSheetsEarly) {
    StoreTournament();
    // This folder is never created, so no page can be written into it.
    tournament_.Model().SetWebRoot(root_ + "/missing");
    // Index, 2 x 5 statistic calls and their end, one failed score sheet, ticker tape, finish.
    EXPECT_EQ(15, RunBuild());
    EXPECT_EQ(0, tournament_.Controller().webBuildState.load());
}

// With no web root set, the site is the data folder's copy of the shipped one: the pages are
// written into it and served from it, next to a style sheet the user changed.
TEST_F(WebSiteTest, WithNoWebRootSetThePagesLandInTheDataFolderSite) {
    const std::string site = DefaultWebRoot();
    ASSERT_EQ(testenv::AppDataFolder() + "/web", site);
    // The copy has to be in place before the model is made anew, since the new model is expected
    // to choose this folder by itself.
    ASSERT_EQ(WebSiteCopy::kCopied, CopyDefaultWebSite(std::string(RH_SOURCE_DIR) + "/web", site));
    ASSERT_TRUE(testenv::WriteFile(site + "/site.css", "body { color: teal; }\n"));
    // The model from SetUp was given a web root; a new one starts without it. The controller is
    // made again after it, so that the build works on the new model.
    tournament_.MakeModel();
    tournament_.MakeController();
    ASSERT_EQ(site, tournament_.Model().GetWebRoot());
    EXPECT_EQ(site, GetDocumentRoot());

    // The quizzes are loaded into the model in use, so they can only be stored and loaded after
    // MakeModel.
    StoreTournament();
    RunBuild();
    for (const char* page :
         {"statindex.html", "senior_teen_red_index.html", "open_teamstandings.html",
          "bravo_schedule.html", "scoresheet2.html", "tickertape.html"}) {
        EXPECT_TRUE(testenv::FileExists(site + "/" + page)) << page;
        // The root set up by the fixture must stay without pages, which shows that the build went
        // to the other folder and not to both.
        EXPECT_FALSE(testenv::FileExists(root_ + "/" + page)) << page;
    }
    std::string index, style;
    {
        // The server lives only within this block, so it is gone before the folder it serves is
        // removed.
        tournamenttest::LoopbackServer server;
        ASSERT_TRUE(server.IsListening());
        index = testenv::Curl(server.Url("/statindex.html"));
        style = testenv::Curl(server.Url("/site.css"));
    }
    EXPECT_NE(std::string::npos, index.find("200 OK")) << index;
    EXPECT_NE(std::string::npos, testenv::BodyOf(index).find("Senior Teen/Red"));
    // The user's style sheet comes back unchanged, so the build has not put the shipped one over
    // it.
    EXPECT_EQ("body { color: teal; }\n", testenv::BodyOf(style));
    std::error_code ignored;
    // This folder belongs to the data folder and not to one test, so it is removed for those that
    // follow. The error code keeps a failed removal from throwing.
    std::filesystem::remove_all(site, ignored);
}

// The generated site served by the program's own web server and seen by a browser.
TEST_F(WebSiteTest, BrowserLoadsTheSiteFromTheProgramsServer) {
    StoreTournament();
    RunBuild();
    SetDocumentRoot(root_);
    tournamenttest::LoopbackServer server;
    ASSERT_TRUE(server.IsListening());

    // The URL of a page in single quotes for the shell, an apostrophe in it written as '\''.
    auto url = [](const std::string& page) {
        // The port is read at each call, after the server has started listening.
        std::string quoted = "'http://127.0.0.1:" + std::to_string(GetHttpServerPort()) + "/";
        for (char c : page) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    };
    auto get = [&](const std::string& page) { return testenv::Curl(url(page)); };
    // Returns the links in the order of the page, repeated ones included, with character
    // references resolved. The tests below depend on that order when they take the last link.
    auto hrefs = [](const std::string& page) {
        std::vector<std::string> found;
        static const std::regex kHref("href=\"([^\"]*)\"");
        for (std::sregex_iterator it(page.begin(), page.end(), kHref), end; it != end; ++it) {
            found.push_back(AttributeText((*it)[1]));
        }
        return found;
    };

    // index -> statistic index -> team standings; team schedule -> score sheet.
    const std::string index = get("statindex.html");
    ASSERT_NE(std::string::npos, index.find("200 OK")) << index;
    std::vector<std::string> links = hrefs(testenv::BodyOf(index));
    // The first two links belong to the template and the third to the chosen statistic, which is
    // why links.back() below is its index page.
    ASSERT_EQ(links, (std::vector<std::string>{"site.css", "tickertape.html",
                                               "senior_teen_red_index.html"}));
    std::string standingsLink, scheduleLink;
    std::vector<std::string> divisionLinks;
    // The page of "Open" is added by name because the index has no link to it, and only there does
    // "St. John's" appear.
    for (const std::string& page : {links.back(), std::string("open_index.html")}) {
        const std::string division = get(page);
        ASSERT_NE(std::string::npos, division.find("200 OK")) << page;
        for (const std::string& link : hrefs(testenv::BodyOf(division)))
            divisionLinks.push_back(link);
    }
    // The apostrophe must survive both the page and the shell's quoting; the loop below fetches
    // this link as well.
    EXPECT_NE(divisionLinks.end(),
              std::find(divisionLinks.begin(), divisionLinks.end(), "st._john's_schedule.html"));
    for (const std::string& link : divisionLinks) {
        EXPECT_NE(std::string::npos, get(link).find("200 OK")) << link;
        // Both statistics have such a page and the later one wins, so the picture shows the
        // standings of "Open".
        if (link.find("_teamstandings.html") != std::string::npos) standingsLink = link;
        if (link == "bravo_schedule.html") scheduleLink = link;
    }
    // An empty link would fetch the root of the site in place of a page, so the test stops here if
    // one was not found.
    ASSERT_FALSE(standingsLink.empty());
    ASSERT_FALSE(scheduleLink.empty());
    std::string sheetLink;
    for (const std::string& link : hrefs(testenv::BodyOf(get(scheduleLink)))) {
        if (link.rfind("scoresheet", 0) == 0) sheetLink = link;
    }
    ASSERT_FALSE(sheetLink.empty());
    EXPECT_NE(std::string::npos, get(sheetLink).find("200 OK"));

    // Screenshots by headless Chromium, as artifacts of the build.
    const std::string shots = std::string(RH_BINARY_DIR) + "/screenshots";
    mkdir(shots.c_str(), 0755);
    const struct {
        std::string page, shot;
    } views[] = {{"statindex.html", "website-index.png"},
                 {standingsLink, "website-teamstandings.png"},
                 {sheetLink, "website-scoresheet.png"}};
    for (const auto& view : views) {
        const std::string png = shots + "/" + view.shot;
        const std::string profile = testenv::Root() + "/chromium-" + view.shot;
        // An old picture is removed first, so the checks below can't pass on one left by an
        // earlier run.
        remove(png.c_str());
        // The browser gets a fresh profile folder for each picture and is ended after 120 seconds
        // if it hangs. Its output is dropped.
        const std::string command =
            "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic "
            "--no-first-run --disable-background-networking --disable-component-update "
            "--disable-sync --no-proxy-server --user-data-dir='" +
            profile + "' --window-size=1100,800 --screenshot='" + png + "' " + url(view.page) +
            " >/dev/null 2>&1";
        // The exit status is not looked at; whether the picture exists and has more than 1000
        // bytes decides.
        std::system(command.c_str());
        struct stat info {};
        EXPECT_EQ(0, stat(png.c_str(), &info)) << png;
        EXPECT_GT(info.st_size, 1000) << png;
    }
}

}  // namespace
