/*
 * Checks how SQLDirectory reads data-source settings from a text file, answers lookups by name and
 * notices later edits. A test writes its own file in the work folder with a chosen mode and
 * modification time, then builds the directory over it. The constructor already reads the file, so
 * text, mode and time must be in place before it runs. Time comes from a fake clock, which lets a
 * minute pass by adding to a number. Log messages are checked from a mark taken just before the
 * step that should write them.
 */
#include "weblib/odbc/sqldirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// The function that clock() returns keeps a pointer to this object, so a later change of now shows
// at the directory's next call. The FakeClock must therefore outlive the directory, and the tests
// declare it first.
struct FakeClock {
    time_t now = 1700000000;
    SQLDirectory::Clock clock() {
        return [this] { return now; };
    }
};

std::string WriteDirectory(const std::string& name, const std::string& text, time_t mtime,
                           int mode = 0600) {
    // The time is set last because writing the file would stamp it with the real time, which has
    // no relation to the fake clock. The explicit chmod makes the mode independent of the
    // process's umask.
    std::string path = testenv::WorkFolder() + "/" + name;
    testenv::WriteFile(path, text);
    chmod(path.c_str(), mode);
    struct utimbuf times = {mtime, mtime};
    utime(path.c_str(), &times);
    return path;
}

TEST(SQLDirectory, ResolvesNamesFromItsFile) {
    FakeClock clock;
    std::string path = WriteDirectory("sqldir-basic",
                                      "# data sources\n"
                                      "   # indented comment\n"
                                      "\n"
                                      "dsn.name.office = officedb\n"
                                      "DSN.Schema.Office=tourn\n"
                                      "  dsn.userid.remote  ==  quizadmin\n"
                                      "dsn.password.remote = frperg123\n"
                                      "dsn.name.noequals officeb\n"
                                      "dsn.name.blanky = first second\n",
                                      clock.now - 1000);
    SQLDirectory directory(path, clock.clock());
    struct Case {
        const char* name;
        const char* dsn;
        const char* schema;
        const char* user;
        const char* password;
    } cases[] = {
        {"office", "officedb", "tourn", "", ""}, {"remote", "", "", "quizadmin", "secret123"},
        {"noequals", "officeb", "", "", ""},     {"blanky", "first", "", "", ""},
        {"unknown", "unknown", "", "", ""},
    };
    // A name without an entry, such as "unknown", is given back as its own data-source name.
    // "remote" has an entry but no name line, so its name is empty.
    for (const Case& c : cases) {
        EXPECT_EQ(c.dsn, directory.getName(c.name)) << c.name;
        EXPECT_EQ(c.schema, directory.getSchema(c.name)) << c.name;
        EXPECT_EQ(c.user, directory.getUserId(c.name)) << c.name;
        EXPECT_EQ(c.password, directory.getPassword(c.name)) << c.name;
    }
}

TEST(SQLDirectory, BadLineIsLoggedByNumberAndLeavesAnEmptyEntry) {
    FakeClock clock;
    std::string path = WriteDirectory("sqldir-bad",
                                      "dsn.name.good = gooddb\n"
                                      "password=hunter2 secretvalue\n",
                                      clock.now - 1000);
    // The mark precedes the constructor because the bad line is reported while loading, before any
    // lookup.
    size_t mark = testenv::LogMark();
    SQLDirectory directory(path, clock.clock());
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Unable to load line 2 from \"" + path + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("Illegal nameValueType 0"), std::string::npos);
    EXPECT_EQ(std::string::npos, log.find("hunter2"));
    EXPECT_EQ(std::string::npos, log.find("secretvalue"));
    EXPECT_EQ("", directory.getName("password"));
    EXPECT_EQ("gooddb", directory.getName("good"));
}

TEST(SQLDirectory, NoticesEditsAtMostOnceAMinute) {
    FakeClock clock;
    std::string path = WriteDirectory("sqldir-reload", "dsn.name.a = first\n", clock.now - 1000);
    SQLDirectory directory(path, clock.clock());
    EXPECT_EQ("first", directory.getName("a"));

    clock.now += 61;  // an unchanged file: looked at, not reloaded
    size_t mark = testenv::LogMark();
    EXPECT_EQ("first", directory.getName("a"));
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("Reloading"));

    // The new modification time lies 439 seconds before the start, later than the old one but
    // earlier than the last look. Comparing the file's time with that look would miss the edit.
    WriteDirectory("sqldir-reload", "dsn.name.a = second\n", clock.now - 500);
    clock.now += 30;  // less than a minute after the last look
    EXPECT_EQ("first", directory.getName("a"));
    // Now 61 seconds after the look at start + 61. The lookup at start + 91 did not count as a
    // look, or only 31 seconds would have passed.
    clock.now += 31;
    EXPECT_EQ("second", directory.getName("a"));
    EXPECT_NE(testenv::LogSince(mark).find("Reloading " + path), std::string::npos);

    clock.now -= 3600;  // the clock set back: the next look waits a minute from now
    EXPECT_EQ("second", directory.getName("a"));
}

TEST(SQLDirectory, MissingOrSharedFileIsNotUsed) {
    FakeClock clock;
    std::string missing = testenv::WorkFolder() + "/sqldir-missing";
    SQLDirectory none(missing, clock.clock());
    EXPECT_EQ("x", none.getName("x"));
    EXPECT_EQ(-1, none.load());
    // Past the minute, the next lookup looks for the file again and logs that it is missing.
    clock.now += 61;
    size_t mark = testenv::LogMark();
    EXPECT_EQ("x", none.getName("x"));
    EXPECT_NE(testenv::LogSince(mark).find(missing + " is missing 2"), std::string::npos);

    mark = testenv::LogMark();
    std::string shared =
        WriteDirectory("sqldir-shared", "dsn.password.a = frperg\n", clock.now - 1000, 0644);
    SQLDirectory refused(shared, clock.clock());
    EXPECT_EQ("", refused.getPassword("a"));
    EXPECT_NE(testenv::LogSince(mark).find(shared + " may be read or written by others"),
              std::string::npos);
}

}  // namespace
