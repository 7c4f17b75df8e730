/*
 * Checks how the settings file is read, changed and saved, and what is left of it when a save
 * fails. Load writes a text to the test's own folder and builds a Config from it, which fills one
 * table shared by all Config objects and by free functions such as GetConfigLine. Set changes that
 * table, and Save brings the changes into the file as it then stands on disk. Results are compared
 * as whole file texts or searched for in the log after a LogMark. Cases that end or limit the
 * process run in a child process.
 */
#include "weblib/config.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/logger.h"

namespace {

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines. Tests that care
// about the last newline compare the whole text instead.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Every line gets a newline, the last one too.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Names in folder that begin with prefix.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same result as a folder without a
    // match.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // The comparison stops at the end of a short name, so a name shorter than the prefix
            // just counts as different.
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Each test gets a folder of its own with the settings file in it, loaded into the table.
class ConfigFile : public testing::Test {
  protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together make the folder unique, so tests do not find each other's
        // settings or leftovers.
        folder_ = testenv::WorkFolder() + "/" + info->test_suite_name() + "." + info->name();
        mkdir(folder_.c_str(), 0700);
        path_ = folder_ + "/RallyHall.ini";
    }

    Config& Load(const std::string& text) {
        EXPECT_TRUE(testenv::WriteFile(path_, text));
        // The new Config replaces the one before it, so a reference returned by an earlier Load is
        // no longer valid after this call.
        config_.reset(new Config(path_));
        return *config_;
    }

    // Reads the file from disk, not the table, so changes that were Set but not saved do not show.
    std::string Saved() const { return testenv::ReadFile(path_); }

    std::string folder_;
    std::string path_;
    std::unique_ptr<Config> config_;
};

const char kSample[] =
    "; RallyHall machine settings\n"
    "\n"
    "[Seats]\n"
    "/SeatType=Lpt\n"
    "# dropped seats follow\n"
    "/DropSeat/1/2=1\n"
    "\n"
    "/Unknown/Thing = kept as is \n"
    "MainView=Nazarene\n"
    "trailing words without a key\n";

TEST_F(ConfigFile, SetAndSaveChangeExactlyOneLine) {
    Config& config = Load(kSample);
    config.Set("/SeatType", "USB");
    ASSERT_TRUE(config.Save());

    std::vector<std::string> before = SplitLines(kSample);
    std::vector<std::string> after = SplitLines(Saved());
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(before.size(), after.size()) << Saved();
    std::vector<size_t> changed;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) changed.push_back(i);
    }
    ASSERT_EQ(std::vector<size_t>{3}, changed);
    EXPECT_EQ("/SeatType=USB", after[3]);
}

TEST_F(ConfigFile, SaveWithoutChangesGivesTheSameBytes) {
    Config& config = Load(kSample);
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(kSample, Saved());
}

TEST_F(ConfigFile, NewKeysGoBehindTheFileInOrder) {
    Config& config = Load(kSample);
    config.Set("/Tournament/IpName", "10.0.0.5");
    config.SetInt("/LptIOAddress", 888);
    config.SetInt("/ClockDelay", -3);
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(
        std::string(kSample) + "/Tournament/IpName=10.0.0.5\n/LptIOAddress=888\n/ClockDelay=-3\n",
        Saved());
    // The constant names the same setting as the key spelt out above, and the number comes back as
    // text.
    EXPECT_EQ("888", config.Get(kConfigLptIOAddress));
}

TEST_F(ConfigFile, GetMatchesKeysAsTheFileIsRead) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // An empty expected value stands for two results that Get does not tell apart: the key was not
    // found, or its value is empty.
    const Case cases[] = {
        {"/SeatType=abc", "/SeatType", "abc"},
        {"/seattype=abc", "/SeatType", "abc"},  // key case does not matter
        {"/SeatType =abc", "/SeatType", ""},    // blank before "=": another key
        {" /SeatType=abc", "/SeatType", ""},    // the key starts the line
        {"\t/SeatType=abc", "/SeatType", ""},
        {"/SeatTypeX=abc", "/SeatType", ""},
        {"/SeatType=abc", "  /SeatType  ", "abc"},    // the asked key is trimmed
        {"/SeatType=abc", "/SeatType=", "abc"},       // "=" is not doubled
        {"/ClockDelay=  = 5  ", "/ClockDelay", "5"},  // blanks, "=", blanks skipped
        {"/ClockDelay===5", "/ClockDelay", "5"},
        {"/X=a b ", "/X", "a b"},
        {"/X=\ta\t", "/X", "\ta\t"},  // only blanks are trimmed
        {"/X=", "/X", ""},
        {"/X=   ", "/X", ""},
        {"/X=a=b", "/X", "a=b"},
        {"/LastUpdateCheck==1700000000", kConfigLastUpdateCheck, "1700000000"},
        {"/X=1", "", ""},
        {"=1", "   ", ""},
    };
    for (const Case& c : cases) {
        // A line is put in front so that the tested one is never the first of the file.
        Config& config = Load(std::string("; head\n") + c.line + "\n");
        EXPECT_EQ(c.value, config.Get(c.key)) << "line [" << c.line << "] key [" << c.key << "]";
    }
}

TEST_F(ConfigFile, FirstOfTwoEqualKeysIsReadAndChanged) {
    Config& config = Load("/K=1\n/k=2\n");
    EXPECT_EQ("1", config.Get("/K"));
    config.Set("/K", "3");
    ASSERT_TRUE(config.Save());
    // Keys are compared without regard to case, so /K and /k are equal here. Only the line that
    // Get reads is changed; the second keeps its old value.
    EXPECT_EQ("/K=3\n/k=2\n", Saved());
}

TEST_F(ConfigFile, LongerKeyBeforeDoesNotMatch) {
    // The longer key comes first on purpose: a search that compared only the beginning would stop
    // at Key4Server when asked for Key.
    Config& config = Load("/Tournament/Key4Server=x\n/Tournament/Key=y\n");
    EXPECT_EQ("y", config.Get(kConfigTournamentKey));
    EXPECT_EQ("x", config.Get(kConfigTournamentKey4Server));
    config.Set(kConfigTournamentKey, "z");
    ASSERT_TRUE(config.Save());
    EXPECT_EQ("/Tournament/Key4Server=x\n/Tournament/Key=z\n", Saved());
}

TEST_F(ConfigFile, SetWritesTheCallersKeyInPlace) {
    Config& config = Load("a\n/seattype=1\nb\n");
    config.Set("/SeatType", "2");
    // This key is stored with two "=" signs, as the saved text shows. Get skips both, so the value
    // still comes back as 99.
    config.Set(kConfigLastUpdateCheck, "99");
    ASSERT_TRUE(config.Save());
    EXPECT_EQ("a\n/SeatType=2\nb\n/LastUpdateCheck==99\n", Saved());
    EXPECT_EQ("99", config.Get(kConfigLastUpdateCheck));
}

TEST_F(ConfigFile, CarriageReturnsAreDroppedFromLines) {
    // Two carriage returns in a row are dropped like one. The last line has no newline in the
    // input and gets one when saved.
    Config& config = Load("/A=1\r\n/B=2\r\r\n/C=3");
    EXPECT_EQ("1", config.Get("/A"));
    EXPECT_EQ("2", config.Get("/B"));
    EXPECT_EQ("3", config.Get("/C"));
    ASSERT_TRUE(config.Save());
    EXPECT_EQ("/A=1\n/B=2\n/C=3\n", Saved());
}

TEST_F(ConfigFile, LongLinesAreKeptWhole) {
    // This value and the comment below, 4102 characters with its "; ", are both longer than 4096,
    // so reading in pieces of that size must still join them into one line.
    const std::string longValue(5000, 'v');
    const std::string longComment = "; " + std::string(4100, 'c');
    const std::string text = longComment + "\n/Long=" + longValue + "\n/Short=1\n";
    Config& config = Load(text);
    EXPECT_EQ(longValue, config.Get("/Long"));
    config.Set("/Short", "2");
    config.Set("/Longer", std::string(3000, 'w'));
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(longComment + "\n/Long=" + longValue +
                  "\n/Short=2\n/Longer=" + std::string(3000, 'w') + "\n",
              Saved());
}

TEST_F(ConfigFile, EmptyFileTakes128NewKeys) {
    Config& config = Load("");
    for (int i = 0; i < 128; ++i) config.SetInt("/Key" + std::to_string(i), i);
    size_t mark = testenv::LogMark();
    // The 128 free slots are used up by /Key0 to /Key127. The next new key is refused with a log
    // entry and the table stays as it was, so Get finds nothing under that name.
    config.Set("/OneTooMany", "x");
    EXPECT_NE(testenv::LogSince(mark).find("TOO MANY CONFIG Parameters? "), std::string::npos);
    EXPECT_EQ("", config.Get("/OneTooMany"));
    EXPECT_EQ("127", config.Get("/Key127"));
    // An existing key can still be changed.
    config.Set("/Key5", "five");
    ASSERT_TRUE(config.Save());
    std::vector<std::string> lines = SplitLines(Saved());
    ASSERT_EQ(128u, lines.size());
    EXPECT_EQ("/Key5=five", lines[5]);
}

TEST_F(ConfigFile, FreeSlotsGrowWithTheFile) {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) lines.push_back("; line " + std::to_string(i));
    Config& config = Load(JoinLines(lines));
    // The room for new keys is one less than a tenth of the lines: 3000 lines leave 299. The empty
    // file's 128 shows that small files have a lower bound.
    for (int i = 0; i < 299; ++i) config.SetInt("/Key" + std::to_string(i), i);
    EXPECT_EQ("298", config.Get("/Key298"));
    size_t mark = testenv::LogMark();
    config.Set("/OneTooMany", "x");
    EXPECT_NE(testenv::LogSince(mark).find("TOO MANY CONFIG Parameters? "), std::string::npos);
}

TEST_F(ConfigFile, LoadStopsAfterTheLineLimit) {
    struct Case {
        int lines;
        bool cut;
    };
    // The limit lies between these two sizes: 20480 lines fit, and with one more the last is left
    // out.
    for (const Case c : {Case{20480, false}, Case{20481, true}}) {
        std::vector<std::string> lines;
        for (int i = 0; i < c.lines; ++i)
            lines.push_back("/L" + std::to_string(i) + "=" + std::to_string(i));
        size_t mark = testenv::LogMark();
        Config& config = Load(JoinLines(lines));
        std::string log = testenv::LogSince(mark);
        // The message gives the highest line index, 20479, and not the number of lines. The 22526
        // below is counted the same way: 20480 + 2047 - 1.
        EXPECT_EQ(c.cut,
                  log.find("Maximum configuration file size exceeded 20479") != std::string::npos)
            << c.lines;
        // 20480 lines and 2047 free slots.
        EXPECT_NE(log.find("Configuration file TOO big 22526"), std::string::npos) << c.lines;
        EXPECT_EQ("20479", config.Get("/L20479"));
        // Empty in both cases for different reasons: the shorter file has no such line, and in the
        // longer one it lies beyond the limit.
        EXPECT_EQ("", config.Get("/L20480"));
    }
}

TEST_F(ConfigFile, GetConfigLineGivesTheRawRest) {
    Load("; MainView=Wesleyan\nmainview=Wesleyan \nNOJOBS=true\n");
    // The commented line is passed over because a match must begin the line. The blank at the end
    // is kept, where Get would trim it.
    EXPECT_EQ("Wesleyan ", GetConfigLine(kConfigLineMainView).value_or("<none>"));
    EXPECT_EQ("true", GetConfigLine(kConfigLineNoJobs).value_or("<none>"));
    EXPECT_FALSE(GetConfigLine("Absent=").has_value());
}

TEST_F(ConfigFile, GetConfigLineFromWalksEveryMatch) {
    Load("font/Arial/800/600=10\nother\nFONT/Sans/1024/768=12\nfont/Mono/1/1=8\n");
    std::vector<std::string> found;
    // The index is both input and output: each call searches from it and moves it past the line
    // found, so the loop needs no step of its own.
    int index = 0;
    while (std::optional<std::string> rest = GetConfigLineFrom(kConfigFontPrefix, index)) {
        found.push_back(*rest);
    }
    EXPECT_EQ((std::vector<std::string>{"Arial/800/600=10", "Sans/1024/768=12", "Mono/1/1=8"}),
              found);
    // The last, fruitless search has run to the end of the table, so the index equals its four
    // lines.
    EXPECT_EQ(4, index);

    for (int bad : {-1, 100000}) {
        size_t mark = testenv::LogMark();
        // The call may change its index argument, so it gets a copy and the log is checked against
        // the original number.
        int at = bad;
        EXPECT_FALSE(GetConfigLineFrom(kConfigFontPrefix, at).has_value());
        EXPECT_NE(testenv::LogSince(mark).find("Illegal config index " + std::to_string(bad)),
                  std::string::npos);
    }
}

// A save merges three states: the text last loaded or saved, the table, and the file as it is now.
// /SeatType was changed on both sides, and the program's 2 wins over 7. /RuleMethod was set to the
// text it already had, so the editor's Practice stays. /DemoMode was removed by the editor and
// untouched by the program, so it stays away.
TEST_F(ConfigFile, LinesEditedWhileTheProgramRunsAreKeptBesideItsOwnChanges) {
    Config& config = Load(
        "; settings\n"
        "/SeatType=1\n"
        "/DemoMode=FALSE\n"
        "/Tournament/IpName=server\n"
        "/RuleMethod=Tournament\n");
    config.Set("/SeatType", "2");
    config.Set("/RuleMethod", "Tournament");  // its present text: no change of the program's
    config.Set(kConfigTournamentBldgRoom, "Main/101");
    // A director's editor, meanwhile: a new key, a changed key, a removed line, and a value
    // that the program changes too.
    ASSERT_TRUE(testenv::WriteFile(path_,
                                   "; settings\n"
                                   "/SeatType=7\n"
                                   "/Tournament/IpName=10.0.0.5\n"
                                   "/RuleMethod=Practice\n"
                                   "/Tournament/SharedKey=abc123\n"));
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(
        "; settings\n"
        "/SeatType=2\n"
        "/Tournament/IpName=10.0.0.5\n"
        "/RuleMethod=Practice\n"
        "/Tournament/SharedKey=abc123\n"
        "/Tournament/BldgRoom=Main/101\n",
        Saved());
    // The table holds what was saved.
    EXPECT_EQ("abc123", config.Get("/Tournament/SharedKey"));
    EXPECT_EQ("", config.Get(kConfigDemoMode));

    // A later save changes only what the program changed after the first.
    ASSERT_TRUE(testenv::WriteFile(path_, Saved() + "/Http/Debug=TRUE\n"));
    // The first save took this line out of the table, so the key is new again and goes behind the
    // line just added to the file.
    config.Set(kConfigDemoMode, "TRUE");
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(
        "; settings\n"
        "/SeatType=2\n"
        "/Tournament/IpName=10.0.0.5\n"
        "/RuleMethod=Practice\n"
        "/Tournament/SharedKey=abc123\n"
        "/Tournament/BldgRoom=Main/101\n"
        "/Http/Debug=TRUE\n"
        "/DemoMode=TRUE\n",
        Saved());
}

TEST_F(ConfigFile, SaveOfAVanishedFileWritesTheTable) {
    Config& config = Load("; head\n/SeatType=1\n");
    config.Set("/SeatType", "2");
    // With the file gone there is nothing to merge with, so the save writes the whole table,
    // including the head line that was never changed.
    ASSERT_EQ(0, unlink(path_.c_str()));
    ASSERT_TRUE(config.Save());
    EXPECT_EQ("; head\n/SeatType=2\n", Saved());
}

TEST_F(ConfigFile, SavedFileIsPrivateAndNoTemporaryRemains) {
    Config& config = Load(kSample);
    // The mode is opened up first, so the 0600 found afterwards must come from the save.
    ASSERT_EQ(0, chmod(path_.c_str(), 0644));
    config.Set("/Tournament/Key", "secret");
    size_t mark = testenv::LogMark();
    ASSERT_TRUE(config.Save());
    EXPECT_NE(testenv::LogSince(mark).find("Saving Configuration information to " + path_ + "."),
              std::string::npos);
    struct stat info;
    ASSERT_EQ(0, stat(path_.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_TRUE(FilesStartingWith(folder_, "testcfg").empty());
}

TEST_F(ConfigFile, SaveToMissingFolderFailsAndLogs) {
    Config& config = Load(kSample);
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(config.SaveTo(folder_ + "/missing/RallyHall.ini"));
    EXPECT_NE(testenv::LogSince(mark).find("Unable to open initialization info."),
              std::string::npos);
    // A failed SaveTo to another path leaves the loaded file as it was.
    EXPECT_EQ(kSample, Saved());
}

// Stands in for a crash after the new file is written and before it replaces the target.
void DieBeforeRename(const std::string& newFilePath) { _exit(3); }

TEST_F(ConfigFile, CrashBeforeRenameLeavesTheOldFileWhole) {
    Config& config = Load(kSample);
    config.Set("/SeatType", "USB");
    // The statement runs in a child process, so the hook and the exit do not reach this one. Exit
    // code 3 shows that the save got as far as the hook.
    EXPECT_EXIT(
        {
            SetConfigSaveHook(DieBeforeRename);
            config.Save();
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(kSample, Saved());
    // The complete new file is what the crash left beside it.
    std::vector<std::string> leftovers = FilesStartingWith(folder_, "testcfg");
    ASSERT_EQ(1u, leftovers.size());
    std::string leftover = testenv::ReadFile(folder_ + "/" + leftovers[0]);
    EXPECT_NE(leftover.find("/SeatType=USB\n"), std::string::npos);

    // The next save replaces the target as usual.
    ASSERT_TRUE(config.Save());
    // The child worked on a copy, so this process still has its unsaved change and no hook. Its
    // save therefore gives the same text as the file the child left behind.
    EXPECT_EQ(leftover, Saved());
}

// Runs in a child: the file size limit makes the writes of the new file fail with EFBIG.
int SaveBeyondFileSizeLimit(Config& config, const std::string& path, const std::string& folder,
                            const std::string& original) {
    // The child logs to a file of its own in the test's folder, where the error message can be
    // read back at the end.
    gLogger.Reopen(folder.c_str(), "child");
    // Going over the limit raises a signal that would end the process. Once it is ignored, the
    // write returns an error and Save can deal with it.
    signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes are too few for the value of 10000 characters, yet leave room for the short log.
    // The hard limit is lowered too, which an ordinary process cannot undo, hence the child.
    struct rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    // Each check has its own return value, so the child's exit code tells which one failed.
    if (config.Save()) return 11;
    if (testenv::ReadFile(path) != original) return 12;
    if (!FilesStartingWith(folder, "testcfg").empty()) return 13;
    std::string expected = "Unable to write config file " + path + " " + std::to_string(EFBIG);
    if (testenv::ReadFile(folder + "/child.1").find(expected) == std::string::npos) return 14;
    return 0;
}

TEST_F(ConfigFile, FailedWriteLeavesTheTargetUnchanged) {
    Config& config = Load(kSample);
    config.Set("/Big", std::string(10000, 'b'));
    // The function's result becomes the exit code, and _exit skips the normal clean-up of a
    // process that is only a copy.
    EXPECT_EXIT(_exit(SaveBeyondFileSizeLimit(config, path_, folder_, kSample)),
                testing::ExitedWithCode(0), "");
    EXPECT_EQ(kSample, Saved());
}

TEST_F(ConfigFile, UnreadableFileKeepsThePreviousTable) {
    Config& config = Load("/Kept=yes\n");
    size_t mark = testenv::LogMark();
    // The load fails when opening the file, before the table is touched, so the old values can
    // still be read.
    EXPECT_FALSE(loadcfg(folder_ + "/absent.ini"));
    EXPECT_NE(testenv::LogSince(mark).find("Unable to open initialization info."),
              std::string::npos);
    EXPECT_EQ("yes", config.Get("/Kept"));
}

TEST_F(ConfigFile, StartUpWithoutTheFileEndsTheProcess) {
    const std::string missing = folder_ + "/absent.ini";
    // For a missing file loadcfg returns false, but this constructor ends the process, so it has
    // to run in a child.
    EXPECT_EXIT(Config{missing}, testing::ExitedWithCode(255), "");
}

TEST_F(ConfigFile, ConfigsShareOneTable) {
    Config& config = Load("/A=1\n");
    // Built without a path, this object reads no file and works on the table that is already
    // loaded.
    Config other;
    EXPECT_EQ("1", other.Get("/A"));
    other.Set("/A", "2");
    EXPECT_EQ("2", config.Get("/A"));
    Config* saved = gConfig;
    // The fixture owns this Config and destroys it after the test, so the global pointer must be
    // put back before the test ends.
    gConfig = &config;
    EXPECT_EQ("2", gConfig->Get("/A"));
    gConfig = saved;
}

TEST_F(ConfigFile, DropSeatKeysNameSeatSetAndSeat) {
    Config& config = Load(kSample);
    EXPECT_EQ("/DropSeat/1/2", DropSeatKey(1, 2));
    EXPECT_EQ("1", config.Get(DropSeatKey(1, 2)));
    // The seat set comes first and the seat second; the reverse order names another key, which the
    // sample does not contain.
    EXPECT_EQ("", config.Get(DropSeatKey(2, 1)));
}

// A reader on another thread sees either the old or the new line, never a mix.
TEST_F(ConfigFile, ReadersNeverSeeAHalfReplacedLine) {
    Config& config = Load("/Race=start\n");
    // The two values differ in letter and in length, so a mix of them, or one cut short, equals
    // neither.
    const std::string first(3000, 'a');
    const std::string second(1000, 'b');
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            std::string value = config.Get("/Race");
            if (value != "start" && value != first && value != second) ++torn;
            std::optional<std::string> raw = GetConfigLine("/Race=");
            // A line that cannot be found for a moment counts as torn as well: replacing it must
            // not leave a gap.
            if (!raw || (*raw != "start" && *raw != first && *raw != second)) ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i) config.Set("/Race", i % 2 ? first : second);
    // The flag must be set before the join, since the reader loops until it sees it. The join in
    // turn comes before the locals that the reader uses by reference go away.
    stop = true;
    reader.join();
    EXPECT_EQ(0, torn.load());
}

}  // namespace
