/*
 * Runs the tournament exporters on stored fixture quizzes and compares what they write with golden
 * files or expected lines. A typical test stores quizzes under a named statistic, computes its
 * standings if the report needs them, exports to a file under the test root and reads that file
 * back. Statistics and games sit in static registries shared between tests, so the fixture takes
 * its entries out again after each test. User messages go to a recording notifier, which separates
 * failures that are shown from those that just return an error.
 */
#include "controller/tournamentreports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controller/tournamentstandings.h"
#include "controller/tournamenttestsupport.h"
#include "support/csvfield.h"
#include "support/propitems.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/usernotifier.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using tournamenttest::FixtureQuiz;
using tournamenttest::FixtureTeam;
using tournamenttest::StoreQuiz;
using tournamenttest::Team;

// Keeps each message as "title: text" and returns at once, so a test can match title and start of
// text with one find that must return 0.
class RecordingNotifier : public UserNotifier {
  public:
    int ShowMessage(const std::string& text, const std::string& title, int) override {
        shown.push_back(title + ": " + text);
        return 0;
    }
    std::vector<std::string> shown;
};

// Collects the pointers before clearing, because GetAt can no longer reach the games afterwards.
// Deleting comes last, so the registry never holds a dangling pointer. Tests that pass a new
// TDRRInfo to Add rely on this to free it.
void ClearGames() {
    std::vector<TDRRInfo*> games;
    for (int i = 0; TDRRInfo::GetAt(i) != nullptr; ++i) games.push_back(TDRRInfo::GetAt(i));
    TDRRInfo::Clear();
    for (TDRRInfo* game : games) delete game;
}

std::string Golden(const std::string& name) {
    return testenv::ReadFile(std::string(RH_SOURCE_DIR) + "/tests/controller/golden/" + name);
}

// Splits at line feeds. A final line feed adds no empty line, but blank lines within the text are
// kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The fields of a line of double-quoted fields, each read as a CSV reader reads it.
std::vector<std::string> QuotedFields(const std::string& line) {
    std::vector<std::string> fields;
    bool inside = false;
    std::string field;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Must be tested before the plain quote case: a doubled quote inside a field is one
        // literal quote, and the extra step skips its second half. Thus "Hope ""Blue""" reads as
        // Hope "Blue", where the last of the three closing quotes ends the field.
        if (inside && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            inside = !inside;
        } else if (c == ',' && !inside) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here. A line ending in a comma
    // therefore yields an extra empty field.
    fields.push_back(field);
    return fields;
}

class ReportsTest : public testing::Test {
  protected:
    void SetUp() override {
        StatInfo::Init();
        TDRRInfo::Init();
        // Starts from an empty game registry, since the export without named statistics walks
        // every registered game and would pick up leftovers.
        ClearGames();
        SetUserNotifier(&notifier_);
    }
    void TearDown() override {
        // The notifier is a member of the fixture, so it is unregistered before the fixture is
        // destroyed.
        SetUserNotifier(nullptr);
        // Each statistic leaves the registry while statistics_ still owns it; the objects
        // themselves are freed later, with the vector.
        for (auto& statistic : statistics_) StatInfo::RemoveByName(statistic->GetName());
        ClearGames();
    }

    // Registers a statistic and stores its quizzes under consecutive game numbers. The returned
    // reference stays valid when more statistics are added, because the vector moves only the
    // owning pointers. An empty quiz list gives a statistic that tests fill by hand.
    StatInfo& AddStatistic(const std::string& name, const std::vector<FixtureQuiz>& quizzes) {
        statistics_.push_back(std::make_unique<StatInfo>(name));
        StatInfo& statistic = *statistics_.back();
        StatInfo::Add(&statistic);
        for (const FixtureQuiz& quiz : quizzes) {
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // cannot be used in a function that returns a reference.
            EXPECT_TRUE(StoreQuiz(database_, nextGame_, quiz));
            statistic.AddGame(nextGame_++);
        }
        return statistic;
    }

    // Two quizzes of names that a file could trip over: quotes, an apostrophe, markup.
    StatInfo& FixtureStatistic() {
        // The three zeros in 0001112222 are Ann's correct answers; the score sheet test reads them
        // back as 3 correct and 60 points.
        FixtureTeam hope{"Hope \"Blue\"", {"Ann O'Hara", "Bo <b>", "Cy & Di"}, "0001112222", ""};
        FixtureQuiz first;
        first.round = "Prelim 1";
        first.teams = {hope, Team("Bravo", "0120"), Team("Charlie, Jr", "", "01")};
        FixtureQuiz second;
        second.round = "Prelim 2";
        second.teams = {Team("Bravo", "000111"), hope};
        // Hope answers 01 here instead of its ten answers in the first quiz, so its totals combine
        // two different results.
        second.teams[1].correct = "01";
        StatInfo& statistic = AddStatistic("Open", {first, second});
        // Without this step the team report would hold no teams, as the test of a never computed
        // statistic shows.
        standings_.ComputeStatistic("Open");
        return statistic;
    }

    std::string Out(const std::string& name) { return testenv::Root() + "/" + name; }

    // Declaration order matters: members are built top to bottom, so the database exists before
    // properties_ asks for its path, and mutex_ before the two objects that take its address.
    testenv::ScopedConfig config_{"MainView=Nazarene\n"};
    testenv::ScopedDatabase database_;
    PropItems properties_{database_.Path()};
    RHMutex mutex_;
    TournamentStandings standings_{&mutex_, [this] { return &properties_; }};
    TournamentReports reports_{&mutex_};
    RecordingNotifier notifier_;
    std::vector<std::unique_ptr<StatInfo>> statistics_;
    // FixtureStatistic uses games 2 and 3, so the next quiz stored is game 4. Number 1 stays free
    // for a registry entry that the export of all games must pass over.
    int32_t nextGame_ = 2;
};

TEST_F(ReportsTest, ReportsMatchTheirGoldenFiles) {
    FixtureStatistic();
    struct Report {
        const char* name;
        int (TournamentReports::*write)(const std::string&, const std::string&, int);
    } reports[] = {{"teamstats", &TournamentReports::ExportTeamStats},
                   {"individualstats", &TournamentReports::ExportIndividualStats},
                   {"roundstats", &TournamentReports::ExportIndividualRoundStats}};
    const char* extensions[] = {"csv", "html", "txt"};
    for (const Report& report : reports) {
        // The format number also indexes extensions: 0 is csv, 1 html and 2 txt. Three reports in
        // three formats make nine golden files.
        for (int format = 0; format < 3; ++format) {
            const std::string file = std::string(report.name) + "." + extensions[format];
            // The statistic was added as "Open"; asking for "open" checks that the lookup ignores
            // case.
            ASSERT_EQ(0, (reports_.*report.write)("open", Out(file), format)) << file;
            const std::string written = testenv::ReadFile(Out(file));
            // Not fatal, so one run reports every differing file and keeps a copy of each.
            EXPECT_EQ(Golden(file), written) << file;
            // A differing report is kept beside the build for a look.
            if (Golden(file) != written) {
                const std::string actual = std::string(RH_BINARY_DIR) + "/golden-actual";
                ::mkdir(actual.c_str(), 0700);
                testenv::WriteFile(actual + "/" + file, written);
            }
        }
    }
    EXPECT_TRUE(notifier_.shown.empty());
}

TEST_F(ReportsTest, CsvTeamNamesReadBackWhole) {
    FixtureStatistic();
    ASSERT_EQ(0, reports_.ExportTeamStats("Open", Out("teams.csv"), TournamentReports::kCsv));
    std::vector<std::string> names;
    for (const std::string& line : Lines(testenv::ReadFile(Out("teams.csv")))) {
        std::vector<std::string> fields = QuotedFields(line);
        // The comma in "Charlie, Jr" would raise the count to nine if the name were not quoted.
        EXPECT_EQ(8u, fields.size()) << line;
        names.push_back(fields[1]);
    }
    EXPECT_EQ((std::vector<std::string>{"Hope \"Blue\"", "Bravo", "Charlie, Jr"}), names);
}

TEST_F(ReportsTest, AveragesDivideByTheTeamsQuizzes) {
    // Covers the divisor of the average: 130 over 3 quizzes is 43.33, 0 quizzes gives 0.00 instead
    // of a division by zero, and a team with no quiz count gives the full 50.00. The team "three"
    // must find the count stored for "Three" but is printed as entered.
    StatInfo& statistic = AddStatistic("Manual", {});
    statistic.SetTeamQuizzes("Three", 3);
    statistic.SetTeamQuizzes("None", 0);
    statistic.SetIndividualScore("three", "Third", 130);
    statistic.SetIndividualScore("None", "Zero", 50);
    statistic.SetIndividualScore("Missing", "Lone", 50);
    statistic.SetIndividualScore("Three", "", 10);
    struct Case {
        int format;
        std::vector<std::string> lines;
    } cases[] = {
        {TournamentReports::kCsv,
         {"  1,\"Third\",\"three\",0,130,43.33,0,0,0,0,0,0,0,0,0,0",
          "  2,\"Zero\",\"None\",0,50,0.00,0,0,0,0,0,0,0,0,0,0",
          "  3,\"Lone\",\"Missing\",0,50,50.00,0,0,0,0,0,0,0,0,0,0"}},
        {TournamentReports::kText,
         {"  1,\"Third\",\"three\",0,130,43.333332,0,0,0,0,0,0,0,0,0,0",
          "  2,\"Zero\",\"None\",0,50,0.000000,0,0,0,0,0,0,0,0,0,0",
          "  3,\"Lone\",\"Missing\",0,50,50.000000,0,0,0,0,0,0,0,0,0,0"}},
    };
    for (const Case& c : cases) {
        // The format argument alone decides the content: both runs write to ind.txt, the second
        // replacing the first. CSV rounds to two decimals, while text shows six, where 43.333332
        // is the nearest single-precision value to 130/3.
        ASSERT_EQ(0, reports_.ExportIndividualStats("Manual", Out("ind.txt"), c.format));
        EXPECT_EQ(c.lines, Lines(testenv::ReadFile(Out("ind.txt")))) << c.format;
    }
    ASSERT_EQ(0, reports_.ExportIndividualStats("Manual", Out("ind.html"), 1));
    const std::string html = testenv::ReadFile(Out("ind.html"));
    EXPECT_NE(std::string::npos, html.find("<td align=right>43.33</td>"));
    EXPECT_EQ(3, testenv::CountOf(html, "<tr>"));  // the entry without a name is passed over
}

TEST_F(ReportsTest, RoundsBestFirstAndHeadingForTheMostRounds) {
    StatInfo& statistic = AddStatistic("Manual", {});
    TDRRInfo::Add(new TDRRInfo("T", "D", "R", "Round <1>", "", 11));
    TDRRInfo::Add(new TDRRInfo("T", "D", "R", "Round 2", "", 12));
    TDRRInfo::Add(new TDRRInfo("T", "D", "R", "Round 3", "", 13));
    statistic.SetIndividualRoundScore("Team", "Ann", 11, 20);
    statistic.SetIndividualRoundScore("Team", "Ann", 12, 0);
    statistic.SetIndividualRoundScore("Team", "Ann", 13, 40);
    statistic.SetIndividualRoundErrors("Team", "Ann", 12, 2);
    // Ann has scores for three rounds but a count of 4, so her line gets a fourth, empty group.
    statistic.SetIndividualRounds("Team", "Ann", 4);  // one round carried over
    statistic.SetIndividualRounds("Team", "Bob", 1);

    ASSERT_EQ(0, reports_.ExportIndividualRoundStats("Manual", Out("r.csv"), 0));
    // Rounds are ordered by score, 40, 20, 0, and not by game number. Bob's line has one group
    // against Ann's four: CSV lines are not padded to equal length.
    EXPECT_EQ((std::vector<std::string>{"  1,\"Ann\",\"Team\",\"Round 3\",40,0,\"Round <1>\",20,0,"
                                        "\"Round 2\",0,2,\"\",0,0,",
                                        "  2,\"Bob\",\"Team\",\"\",0,0,"}),
              Lines(testenv::ReadFile(Out("r.csv"))));
    ASSERT_EQ(0, reports_.ExportIndividualRoundStats("Manual", Out("r.html"), 1));
    const std::string html = testenv::ReadFile(Out("r.html"));
    // The HTML heading repeats its three columns for the highest round count, here Ann's 4.
    EXPECT_EQ(4, testenv::CountOf(html, "<th>Round</th><th>Score</th><th>Errors"));
    EXPECT_NE(std::string::npos, html.find("<td align=right>Round &lt;1&gt;</td>"));
}

// A statistic that exists but was never computed is no error: the export returns 0 and writes an
// empty CSV file or a bare HTML table.
TEST_F(ReportsTest, NeverComputedStatisticWritesOnlyTheFrame) {
    AddStatistic("Empty", {});
    ASSERT_EQ(0, reports_.ExportTeamStats("Empty", Out("t.csv"), 0));
    EXPECT_EQ("", testenv::ReadFile(Out("t.csv")));
    ASSERT_EQ(0, reports_.ExportTeamStats("Empty", Out("t.html"), 1));
    EXPECT_EQ(
        "<table><th>Place</th><th>Team</th><th># Quizzes</th><th>Wins</th><th>Loses</th>"
        "<th>Olympic Pts</th><th>Mod. Olympic Pts</th><th>Total Pts</th>\n</table>",
        testenv::ReadFile(Out("t.html")));
}

TEST_F(ReportsTest, FailuresReturnMinusOne) {
    AddStatistic("Empty", {});
    // An unknown statistic fails quietly: no file is created and no message is shown.
    EXPECT_EQ(-1, reports_.ExportTeamStats("Missing", Out("m.csv"), 0));
    EXPECT_FALSE(testenv::FileExists(Out("m.csv")));
    EXPECT_TRUE(notifier_.shown.empty());

    const size_t mark = testenv::LogMark();
    const std::string unwritable = Out("no/such/folder/t.csv");
    // A file that cannot be opened is reported twice, in the log with its full path and to the
    // user.
    EXPECT_EQ(-1, reports_.ExportIndividualStats("Empty", unwritable, 0));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Unable to write file 2\n" + unwritable));
    ASSERT_EQ(1u, notifier_.shown.size());
    EXPECT_EQ(0u, notifier_.shown[0].find("Export Statistics: Unable to write file"));
}

TEST_F(ReportsTest, ScoreSheetLinesHaveTheirFieldCounts) {
    FixtureStatistic();
    std::vector<std::string> statusTexts;
    // Field 1 carries the progress texts; texts for other fields are ignored here.
    reports_.SetStatusSink([&](int field, const std::string& text) {
        if (field == 1) statusTexts.push_back(text);
    });
    // The name is given with .txt, yet the result is read from sheets.csv, so the export sets the
    // extension itself. No sheets.tmp may remain afterwards.
    ASSERT_TRUE(reports_.ExportScoreSheetsCsv({"Open"}, Out("sheets.txt")));
    EXPECT_FALSE(testenv::FileExists(Out("sheets.tmp")));
    const std::vector<std::string> lines = Lines(testenv::ReadFile(Out("sheets.csv")));
    std::map<std::string, size_t> fieldCounts;
    std::vector<std::string> order;
    for (const std::string& line : lines) {
        std::vector<std::string> fields = QuotedFields(line);
        const std::string kind = fields[0];
        // Lines of one kind must agree in field count. The check for an earlier entry keeps the
        // first line of a kind from being compared with a freshly inserted 0.
        if (fieldCounts.count(kind) != 0) EXPECT_EQ(fieldCounts[kind], fields.size()) << line;
        fieldCounts[kind] = fields.size();
        order.push_back(kind + " " + fields[5] + (kind == "Q" ? " " + fields[6] : ""));
    }
    EXPECT_EQ((std::map<std::string, size_t>{{"Q", 33}, {"TS", 31}, {"TB", 26}}), fieldCounts);
    // Game 2: three teams of three quizzers; game 3: two teams.
    ASSERT_EQ(25u, order.size());
    // Each team writes one Q line per quizzer, then TS, then TB. Game 2 thus fills 3 x 5 = 15
    // lines, indexes 0 to 14, and index 15 opens game 3, whose two teams bring the total to 25.
    EXPECT_EQ("Q Hope \"Blue\" Ann O'Hara", order[0]);
    EXPECT_EQ("TS Hope \"Blue\"", order[3]);
    EXPECT_EQ("TB Hope \"Blue\"", order[4]);
    EXPECT_EQ("TB Charlie, Jr", order[14]);
    EXPECT_EQ("Q Bravo Bravo A", order[15]);

    std::vector<std::string> first = QuotedFields(lines[0]);
    EXPECT_EQ((std::vector<std::string>{"Q", "Spring Meet", "Open", "Room 1", "Prelim 1"}),
              std::vector<std::string>(first.begin(), first.begin() + 5));
    EXPECT_EQ("0", first[7]);   // seat
    EXPECT_EQ("3", first[30]);  // correct answers
    EXPECT_EQ("60", first[32]);
    // Index 3 is Hope's TS line, where fields 28 to 30 have other meanings than on a Q line: 29 is
    // the team's score and 30 its place.
    std::vector<std::string> running = QuotedFields(lines[3]);
    EXPECT_EQ("210", running[29]);
    EXPECT_EQ("  0", running[28]);
    EXPECT_EQ("1", running[30]);  // place
    EXPECT_EQ(
        (std::vector<std::string>{"Exporting 1/2", "Exporting 2/2", "Exporting 2 scoresheets"}),
        statusTexts);
}

TEST_F(ReportsTest, OvertimeCorrectAnswerShowsAsC) {
    FixtureQuiz quiz;
    quiz.teams = {Team("Alpha", "011"), Team("Bravo", "011")};
    // The pair counts team and quizzer from 0, so {1, 1} is Bravo B. Regular play is level at 011
    // each, and this answer puts Bravo first.
    quiz.overtime = {{1, 1}};
    AddStatistic("Overtime", {quiz});
    ASSERT_TRUE(reports_.ExportScoreSheetsCsv({"Overtime"}, Out("overtime.csv")));
    std::vector<std::string> cells;
    for (const std::string& line : Lines(testenv::ReadFile(Out("overtime.csv")))) {
        std::vector<std::string> fields = QuotedFields(line);
        // Field 29 is the overtime cell on a Q line. It is empty for everyone but Bravo B, which
        // leaves a trailing space in the other expected strings.
        if (fields[0] == "Q") cells.push_back(fields[6] + " " + fields[29]);
        if (fields[0] == "TS") cells.push_back(fields[5] + " place " + fields[30]);
    }
    EXPECT_EQ((std::vector<std::string>{"Alpha A ", "Alpha B ", "Alpha C ", "Alpha place 2",
                                        "Bravo A ", "Bravo B C", "Bravo C ", "Bravo place 1"}),
              cells);
}

TEST_F(ReportsTest, ScoreSheetGamesAreCollectedOnce) {
    FixtureStatistic();
    FixtureQuiz unfinished = tournamenttest::FixtureQuiz{};
    unfinished.teams = {Team("Alpha", "0"), Team("Bravo", "1")};
    // Stopping at 5 questions leaves game 4 unfinished. It counts as a collected scoresheet when
    // its statistic is named, but adds no lines.
    unfinished.questions = 5;
    StatInfo& other = AddStatistic("Other", {unfinished});
    // Game 3 now belongs to both statistics, so naming both must still export it once.
    other.AddGame(3);
    TDRRInfo::Add(new TDRRInfo("T", "D", "R", "Sample", "", 1));
    // Expected values by case: "Open" and "Other" together hold games 2, 3 and 4, so 3 scoresheets
    // but the 25 lines of games 2 and 3, even with "Open" named twice. "Other" alone holds games 3
    // and 4, giving the 10 lines of game 3. An unknown name gives an empty file and still
    // succeeds.
    struct Case {
        std::vector<std::string> statistics;
        int lines;
        const char* last;
    } cases[] = {
        {{"Open", "open", "Other"}, 25, "Exporting 3 scoresheets"},
        {{"Other"}, 10, "Exporting 2 scoresheets"},
        // Every game of the registry from 2 on: the computed ones, not game 4 nor game 1.
        {{}, 25, "Exporting 2 scoresheets"},
        {{"Missing"}, 0, "Exporting 0 scoresheets"},
    };
    for (const Case& c : cases) {
        std::string last;
        // The sink refers to this pass's local string, so it must be replaced before each export.
        // Later texts overwrite earlier ones, leaving the closing summary.
        reports_.SetStatusSink([&](int, const std::string& text) { last = text; });
        ASSERT_TRUE(reports_.ExportScoreSheetsCsv(c.statistics, Out("all.csv")));
        EXPECT_EQ(c.lines, static_cast<int>(Lines(testenv::ReadFile(Out("all.csv"))).size()))
            << c.last;
        EXPECT_EQ(c.last, last);
    }
}

TEST_F(ReportsTest, UnwritableScoreSheetFileIsShown) {
    FixtureStatistic();
    bool success = false;
    reports_.SetStatusSink([&](int, const std::string& text) {
        // Once set, the flag stays set, so a closing summary is caught even if other status texts
        // follow it.
        success = success || text.find("scoresheets") != std::string::npos;
    });
    EXPECT_FALSE(reports_.ExportScoreSheetsCsv({"Open"}, Out("missing/sheets.csv")));
    ASSERT_EQ(1u, notifier_.shown.size());
    EXPECT_EQ(0u, notifier_.shown[0].find("Export Scoresheet CSV: Unable to open csv file 2 "));
    EXPECT_FALSE(success);
}

TEST_F(ReportsTest, AutomaticExportReadsBackEveryName) {
    FixtureStatistic();
    const std::string folder = Out("exports");
    ::mkdir(folder.c_str(), 0700);
    // One hour after the quiz start, which gives the 110000 at the end of the expected file name.
    const time_t now = static_cast<time_t>(tournamenttest::QuizStart() + 3600);
    ASSERT_TRUE(reports_.AutoExport(folder, now));
    const std::string path = TournamentReports::AutoExportPath(folder, now);
    EXPECT_EQ(folder + "/QuizData20090314110000.csv", path);

    std::vector<std::string> names;
    const std::vector<std::string> lines = Lines(testenv::ReadFile(path));
    for (const std::string& line : lines) {
        // This export quotes with apostrophes, so the reader is given that character. "Ann O'Hara"
        // then tests the escaping of the quote itself, and "Charlie, Jr" that of the separator.
        EXPECT_EQ("K4", GetCsvField(line, 0, ',', '\'')) << line;
        names.push_back(GetCsvField(line, 7, ',', '\''));
    }
    // Field 7 holds team names on some lines and quizzer names on others, so the search covers
    // both kinds, in any order.
    for (const char* name : {"Hope \"Blue\"", "Ann O'Hara", "Bo <b>", "Cy & Di", "Charlie, Jr"}) {
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;
    }
    EXPECT_TRUE(notifier_.shown.empty());
}

TEST_F(ReportsTest, AutomaticExportIntoAMissingFolderIsShown) {
    const time_t now = static_cast<time_t>(tournamenttest::QuizStart());
    EXPECT_FALSE(reports_.AutoExport(Out("not/there"), now));
    // An empty folder name gets a message of its own and not the write error, so the two calls
    // leave two different messages.
    EXPECT_FALSE(reports_.AutoExport("", now));
    ASSERT_EQ(2u, notifier_.shown.size());
    EXPECT_EQ(0u, notifier_.shown[0].find("Automatic Export: Unable to write file"));
    EXPECT_EQ("Automatic Export: The automatic export has no export folder.", notifier_.shown[1]);
}

}  // namespace
