/*
 * Runs the tournament model against a property store in a database and checks how settings fall
 * back, are saved and are read again, how stored games enter the TDRRInfo registry, and which web
 * root is served. The Tournament fixture gives access to the database and the current model:
 * MakeModel makes the model anew, Model returns the present one. Tests of stored values therefore
 * write through the property store or the model's setters and savers, then call MakeModel before
 * they read. The model also reaches state outside the fixture, such as gModel, gTournamentModel,
 * the registry and the document root.
 */
#include "model/tournamentmodel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "controller/tournamentfixture.h"
#include "model/genericmodel.h"
#include "support/jobtestsupport.h"
#include "support/propitems.h"
#include "support/tdrrinfo.h"
#include "testlib/httptexts.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/httpserver.h"
#include "weblib/staticfiles.h"

namespace {

using tournamenttest::RecordingOfficeView;
using tournamenttest::Tournament;

// Where the site lives while no web root is set: the data folder's "web".
std::string DataFolderSite() { return testenv::AppDataFolder() + "/web"; }

// The bar keeps an empty entry in the middle visible: "Seniors", "" and "Juniors" give
// "Seniors||Juniors". An empty list and a list of one empty text both give "", so the size has to
// be checked where that difference matters.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += (i > 0 ? "|" : "") + names[i];
    return text;
}

// One setting: the key it lives under, its default on a fresh database, a stored text and how
// the model reads that text back.
struct SettingCase {
    const char* key;
    // Takes the model as an argument because each read runs on a newly made one; a captured
    // reference would still point to the earlier model.
    std::function<std::string(TournamentModel&)> read;
    std::string fallback;  // what a fresh database gives
    const char* stored;
    std::string readBack;
};

std::string Flag(bool on) { return on ? "on" : "off"; }

// Some stored texts differ from what is read back. "True", "TRUE" and "tRuE" all switch a flag on,
// but "yes" leaves it off. "15min" gives the leading number 15, and "abc" as a list size gives an
// empty list. A WebSize of 2 without any entries still gives a list of two.
std::vector<SettingCase> SettingCases() {
    return {
        {"/Tournament/AutoExport", [](TournamentModel& m) { return Flag(m.GetAutoExport()); },
         "off", "True", "on"},
        {"/Tournament/ExportTimer",
         [](TournamentModel& m) {
             // Timer and countdown are shown together because loading the timer also starts its
             // countdown: a stored 15 must read as 15/15.
             return std::to_string(m.GetExportTimer()) + "/" +
                    std::to_string(m.GetExportCountdown());
         },
         "0/0", "15", "15/15"},
        {"/Tournament/ExportQuizData",
         [](TournamentModel& m) { return Flag(m.GetExportQuizData()); }, "off", "TRUE", "on"},
        {"/Tournament/ExportScoreSheets",
         [](TournamentModel& m) { return Flag(m.GetExportScoreSheets()); }, "off", "yes", "off"},
        {"/Tournament/ExportDirectory", [](TournamentModel& m) { return m.GetExportDirectory(); },
         "", "/srv/exports", "/srv/exports"},
        {"/Tournament/SelkinImport", [](TournamentModel& m) { return Flag(m.GetSelkinImport()); },
         "off", "tRuE", "on"},
        {"/Tournament/SelkinDNS", [](TournamentModel& m) { return m.GetSelkinDNS(); }, "",
         "results.example", "results.example"},
        {"/Tournament/AutoUpdateWeb", [](TournamentModel& m) { return Flag(m.GetAutoUpdateWeb()); },
         "off", "true", "on"},
        {"/Tournament/WebRoot", [](TournamentModel& m) { return m.GetWebRoot(); }, DataFolderSite(),
         "/srv/site", "/srv/site"},
        {"/Tournament/WebTimer",
         [](TournamentModel& m) {
             // Here too loading fills the countdown from the timer, although a later SetWebTimer
             // leaves the countdown alone.
             return std::to_string(m.GetWebTimer()) + "/" + std::to_string(m.GetWebCountdown());
         },
         "0/0", "15min", "15/15"},
        {"/Tournament/ExportSize", [](TournamentModel& m) { return Joined(m.GetExportStats()); },
         "", "abc", ""},
        {"/Tournament/WebSize",
         [](TournamentModel& m) { return std::to_string(m.GetWebStats().size()); }, "0", "2", "2"},
    };
}

TEST(TournamentModel, EachSettingHasItsDefaultAndReadsItsStoredText) {
    // SettingCases runs once, before the first Tournament of this test exists, so the fallback of
    // the web root relies on a data folder that the fixture does not change.
    for (const SettingCase& c : SettingCases()) {
        SCOPED_TRACE(c.key);
        // Each case gets its own fixture, so a value stored by one case cannot become the fallback
        // seen by the next.
        Tournament tournament;
        EXPECT_EQ(c.fallback, c.read(tournament.MakeModel()));
        // Writes past the model's setters, so the reading code meets the text exactly as given,
        // odd case and trailing letters included.
        tournament.Model().GetProperties()->Set(c.key, c.stored, true);
        EXPECT_EQ(c.readBack, c.read(tournament.MakeModel())) << "after the model is made again";
    }
}

TEST(TournamentModel, MakesTheServerSideMatchModelOfTheRuleSet) {
    Tournament tournament("MainView=Wesleyan\n");
    // Making the model also sets two globals: gModel, the match model, and gTournamentModel, which
    // must point to the very object returned here.
    TournamentModel& model = tournament.MakeModel();
    ASSERT_NE(nullptr, gModel);
    EXPECT_TRUE(gModel->IsServerSide());
    EXPECT_EQ(&model, gTournamentModel);
}

TEST(TournamentModel, ListsReadTheirEntriesWithAbsentOnesEmpty) {
    Tournament tournament;
    PropItems& props = *tournament.MakeModel().GetProperties();
    // The size decides how many entries are read. Index 1 has no key below, so it comes back as an
    // empty text and "Juniors" keeps its place at index 2.
    props.Set("/Tournament/ExportSize", "3", true);
    props.Set("/Tournament/ExportStat/0", "Seniors", true);
    props.Set("/Tournament/ExportStat/2", "Juniors", true);
    props.Set("/Tournament/WebSize", "2", true);
    props.Set("/Tournament/WebStat/0", "Open", true);
    props.Set("/Tournament/WebStat/1", "Teens", true);
    // The lists are read from the store when a model is made, so the entries set above are looked
    // for in a new one. The props reference came from the earlier model and is not used after
    // this.
    TournamentModel& model = tournament.MakeModel();
    EXPECT_EQ("Seniors||Juniors", Joined(model.GetExportStats()));
    EXPECT_EQ("Open|Teens", Joined(model.GetWebStats()));
}

TEST(TournamentModel, SaversWriteTheirKeysAndAShorterListLeavesOldEntriesUnread) {
    Tournament tournament;
    TournamentModel& model = tournament.MakeModel();
    model.SetAutoExport(true);
    model.SetExportTimer(5);
    model.SetExportQuizData(false);
    model.SetExportScoreSheets(true);
    // The apostrophe would end a quoted SQL text if it were put into a statement unescaped; the
    // row has to hold it unchanged.
    model.SetExportDirectory("/srv/it's here");
    model.SetExportStats({"A", "B", "C", "D"});
    model.SaveExportSettings();
    // The second save rewrites the size as 2 and the entries 0 and 1. The rows for C and D stay in
    // the table, but a reader stops at the size and so gets only E and F.
    model.SetExportStats({"E", "F"});
    model.SaveExportSettings();
    model.SetSelkinImport(true);
    model.SetSelkinDNS("results.example");
    model.SaveSelkinSettings();
    model.SetAutoUpdateWeb(false);
    model.SetWebTimer(30);
    model.SetWebRoot("/srv/site");
    model.SetWebStats({"Open"});
    model.SaveWebSettings();

    // Selecting the whole /Tournament/ range also shows what the savers do not write: the
    // countdowns have no row, only the timers do. Flags are stored as lower-case true and false.
    std::vector<std::string> rows = tournament.Database().Rows(
        "select propsname, propsval from propitems where propsname like '/Tournament/%' "
        "order by propsname");
    EXPECT_EQ(
        (std::vector<std::string>{
            "/Tournament/AutoExport|true", "/Tournament/AutoUpdateWeb|false",
            "/Tournament/ExportDirectory|/srv/it's here", "/Tournament/ExportQuizData|false",
            "/Tournament/ExportScoreSheets|true", "/Tournament/ExportSize|2",
            "/Tournament/ExportStat/0|E", "/Tournament/ExportStat/1|F",
            "/Tournament/ExportStat/2|C", "/Tournament/ExportStat/3|D", "/Tournament/ExportTimer|5",
            "/Tournament/SelkinDNS|results.example", "/Tournament/SelkinImport|true",
            "/Tournament/WebRoot|/srv/site", "/Tournament/WebSize|1", "/Tournament/WebStat/0|Open",
            "/Tournament/WebTimer|30"}),
        rows);
    EXPECT_EQ("E|F", Joined(tournament.MakeModel().GetExportStats()));
}

TEST(TournamentModel, ExportTimerRestartsItsCountdownButWebTimerDoesNot) {
    Tournament tournament;
    TournamentModel& model = tournament.MakeModel();
    model.SetExportCountdown(2);
    // The countdown of 2 set just before is replaced by the new timer value, 9.
    model.SetExportTimer(9);
    EXPECT_EQ(9, model.GetExportCountdown());
    // The web countdown stays at 30 although the timer drops to 10, so code that uses it must
    // allow a countdown larger than its timer.
    model.SetWebCountdown(30);
    model.SetWebTimer(10);
    EXPECT_EQ(30, model.GetWebCountdown());
    EXPECT_EQ(10, model.GetWebTimer());
}

TEST(TournamentModel, BuildingNotificationLivesUnderTheBuildingsKeys) {
    Tournament tournament;
    TournamentModel& model = tournament.MakeModel();
    // A building without stored keys reads as off and with an empty address.
    EXPECT_FALSE(model.GetBldgNotify("North Hall"));
    EXPECT_EQ("", model.GetBldgNotifyEmail("North Hall"));
    // No saver is called for these two: the setters write their rows at once, as the query below
    // finds them. The building's name goes into the key as it is, space included.
    model.SetBldgNotify("North Hall", true);
    model.SetBldgNotifyEmail("North Hall", "north@example.org");
    EXPECT_EQ((std::vector<std::string>{"/Bldg/North Hall/notify|true",
                                        "/Bldg/North Hall/notifyemail|north@example.org"}),
              tournament.Database().Rows("select propsname, propsval from propitems where "
                                         "propsname like '/Bldg/%' order by propsname"));
    model.GetProperties()->Set("/Bldg/South/notify", "True", true);
    EXPECT_TRUE(tournament.MakeModel().GetBldgNotify("South"));
    // The line above made the model again, so North Hall's values must now come from the stored
    // rows and not from what the setters left in the old model.
    EXPECT_TRUE(tournament.Model().GetBldgNotify("North Hall"));
    EXPECT_EQ("north@example.org", tournament.Model().GetBldgNotifyEmail("North Hall"));
}

TEST(TournamentModel, LoadQuizzesAddsEveryStoredGameOnceAndShowsItsProgress) {
    Tournament tournament;
    // The numbers leave a gap at 4, which shows below in the progress messages.
    for (int tdrri : {2, 3, 5}) {
        ASSERT_TRUE(tournament.Database().InsertGame(tdrri, "Spring", "Senior",
                                                     "R" + std::to_string(tdrri), "1"));
    }
    ASSERT_TRUE(tournament.Database().InsertGame(6, "Spring", "Senior", "r2", "1"));
    TournamentModel& model = tournament.MakeModel();
    // The view has to exist before the loading starts, as it records the status calls made
    // meanwhile.
    RecordingOfficeView view;
    size_t mark = testenv::LogMark();
    model.LoadQuizzes();
    for (int tdrri : {2, 3, 5}) EXPECT_NE(nullptr, TDRRInfo::FindByTdrri(tdrri)) << tdrri;
    // Of two equal games the one loaded first stays; the later one is logged and left out of the
    // registry.
    EXPECT_EQ(nullptr, TDRRInfo::FindByTdrri(6)) << "same game as 2 without regard to case";
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find(
                                     "ILLEGAL: TDRRInfo FOUND TWICE??? Spring,Senior,r2,1,6"));
    // The messages run over the numbers 2 to 6, not over the four games inserted: the gap at 4 is
    // reported too, and the total is the highest number.
    EXPECT_EQ(
        (std::vector<std::string>{"status 3 Loading Quiz (2/6)", "status 3 Loading Quiz (3/6)",
                                  "status 3 Loading Quiz (4/6)", "status 3 Loading Quiz (5/6)",
                                  "status 3 Loading Quiz (6/6)"}),
        view.Calls());
}

// Rooms' score events stored while the file loads (a file opened while the rooms send) list
// their games before the loading reaches them, before it began or while it runs: each game is
// listed once, and the log says so plainly, once, with no alarm.
TEST(TournamentModel, LoadQuizzesMeetsGamesTheRoomsListedFirstWithoutAnAlarm) {
    Tournament tournament;
    for (int tdrri : {2, 3, 4, 5}) {
        ASSERT_TRUE(tournament.Database().InsertGame(tdrri, "Spring", "Senior",
                                                     "R" + std::to_string(tdrri), "1"));
    }
    TournamentModel& model = tournament.MakeModel();
    // A room's event of a game of the file that the registry does not know lists it.
    auto roomLists = [](int tdrri) {
        // A game that is already listed is left alone, so a double entry found later cannot come
        // from this lambda.
        if (TDRRInfo::FindByTdrri(tdrri) != nullptr) return;
        // The registry is handed a raw pointer, and the test keeps no copy to delete.
        TDRRInfo::Add(
            new TDRRInfo("Spring", "Senior", "R" + std::to_string(tdrri), "1", "room", tdrri));
    };
    roomLists(2);
    const size_t mark = testenv::LogMark();
    // Game 2 is listed before the loading begins and game 4 from inside the callback, when number
    // 3 is done and 4 is still to come. These are the two games that the log line counts.
    model.LoadQuizzes([&](int done, int) {
        if (done == 3) roomLists(4);
    });
    for (int tdrri : {2, 3, 4, 5}) {
        int listed = 0;
        // GetAt gives null past the last entry, which ends the walk. Counting entries matters
        // here, because FindByTdrri would look the same with one entry or two.
        for (int i = 0; TDRRInfo::GetAt(i) != nullptr; ++i) {
            listed += TDRRInfo::GetAt(i)->GetTdrri() == tdrri ? 1 : 0;
        }
        EXPECT_EQ(1, listed) << tdrri;
    }
    const std::string log = testenv::LogSince(mark);
    EXPECT_EQ(std::string::npos, log.find("CRITICAL")) << log;
    // The line is counted and not just searched for, so a message repeated for each game would
    // fail.
    EXPECT_EQ(1, testenv::CountOf(log,
                                  "Loading quizzes: 2 games were listed already by the "
                                  "rooms' score events"))
        << log;
}

TEST(TournamentModel, WebRootFromThePropertyStoreIsServedAfterTheModelIsMadeAgain) {
    Tournament tournament;
    tournament.MakeModel();
    EXPECT_EQ(DataFolderSite(), GetDocumentRoot());
    std::string site = testenv::Root() + "/site";
    ASSERT_EQ(0, mkdir(site.c_str(), 0700));
    ASSERT_TRUE(testenv::WriteFile(site + "/standings.html", "<html>Standings</html>"));
    // The store gets one path and the model's setter another that is not saved. CurrentWebRoot
    // follows the setter, GetDocumentRoot follows neither until MakeModel reads the store, and by
    // then "/elsewhere" is gone.
    tournament.Model().GetProperties()->Set("/Tournament/WebRoot", site, true);
    tournament.Model().SetWebRoot("/elsewhere");
    EXPECT_EQ("/elsewhere", CurrentWebRoot()) << "the page writers and servlets see it at once";
    EXPECT_EQ(DataFolderSite(), GetDocumentRoot()) << "a changed web root waits";

    tournament.MakeModel();
    EXPECT_EQ(site, GetDocumentRoot());
    // Declared outside the block so that the reply outlives the server, which is destroyed before
    // the text is checked.
    std::string reply;
    {
        tournamenttest::LoopbackServer server;
        ASSERT_TRUE(server.IsListening());
        reply = testenv::Curl(server.Url("/standings.html"));
    }
    EXPECT_NE(std::string::npos, reply.find("200 OK")) << reply;
    EXPECT_EQ("<html>Standings</html>", testenv::BodyOf(reply));
}

}  // namespace
