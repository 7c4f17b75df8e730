/*
 * Loads templates from files in the work folder and checks the text after tags and spans are
 * replaced, after a reset and after the file changes or goes away. MakeTemplate writes the file
 * and loads it, so most tests work on a fresh page. Replacements change only the page's own text;
 * Reset brings back the text of the file, and reads the file again only when its modification time
 * has changed.
 */
#include "weblib/mltemplate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

std::string TemplatePath(const std::string& name) { return testenv::WorkFolder() + "/" + name; }

// A template loaded from a file holding text.
MLTemplate MakeTemplate(const std::string& name, const std::string& text) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(testenv::WriteFile(TemplatePath(name), text));
    return MLTemplate(TemplatePath(name));
}

struct ReplaceCase {
    const char* text;
    const char* tag;
    const char* value;
    const char* expected;
    int count;
};

TEST(MLTemplate, ReplaceTable) {
    // Tags match by exact case, and the result is the number of places replaced. An empty tag,
    // which would match everywhere, replaces nothing.
    const ReplaceCase cases[] = {
        {"A<!ROOM>B<!ROOM>C", "<!ROOM>", "1", "A1B1C", 2},
        // A value holding its own tag is not searched again, so the loop ends.
        {"A<!ROOM>B<!ROOM>C", "<!ROOM>", "x<!ROOM>y", "Ax<!ROOM>yBx<!ROOM>yC", 2},
        {"A<!ROOM>B", "<!TEAM>", "1", "A<!ROOM>B", 0},
        {"A<!ROOM>B", "<!room>", "1", "A<!ROOM>B", 0},
        {"A<!ROOM>B", "", "1", "A<!ROOM>B", 0},
        {"<!ROOM><!ROOM>", "<!ROOM>", "", "", 2},
        {"<!ROOM>", "<!ROOM>", "<!ROOM><!ROOM>", "<!ROOM><!ROOM>", 1},
        {"", "<!ROOM>", "1", "", 0},
    };
    for (const ReplaceCase& c : cases) {
        MLTemplate page = MakeTemplate("replace.html", c.text);
        EXPECT_EQ(c.count, page.Replace(c.tag, c.value)) << c.text << " " << c.tag;
        EXPECT_EQ(c.expected, page.GetText()) << c.text << " " << c.tag;
    }
}

struct SpanCase {
    const char* text;
    const char* start;
    const char* end;
    const char* value;
    const char* expected;
    int count;
};

TEST(MLTemplate, ReplaceSpanTable) {
    // A span goes with both its tags. A start without a later end stays as it is, and so does an
    // end that comes before its start. A value that holds both tags is not searched again, so the
    // count stays 1.
    const SpanCase cases[] = {
        {"a<!S>x<!E>b<!S>y<!E>c", "<!S>", "<!E>", "-", "a-b-c", 2},
        {"a<!S>x<!E>b<!S>y", "<!S>", "<!E>", "-", "a-b<!S>y", 1},
        {"a<!E>x<!S>b", "<!S>", "<!E>", "-", "a<!E>x<!S>b", 0},
        {"a<!S>x<!E>b", "<!S>", "<!E>", "<!S>z<!E>", "a<!S>z<!E>b", 1},
        {"a<!S>x<!E>b", "", "<!E>", "-", "a<!S>x<!E>b", 0},
    };
    for (const SpanCase& c : cases) {
        MLTemplate page = MakeTemplate("span.html", c.text);
        EXPECT_EQ(c.count, page.ReplaceSpan(c.start, c.end, c.value)) << c.text;
        EXPECT_EQ(c.expected, page.GetText()) << c.text;
    }
}

TEST(MLTemplate, CrLfBecomesLfAndLoneCrStays) {
    // Only a CR directly before a LF is dropped; the one after "two" and the one at the very end
    // have no LF behind them.
    MLTemplate page = MakeTemplate("crlf.html", "one\r\ntwo\rthree\r\n\r\nend\r");
    EXPECT_EQ("one\ntwo\rthree\n\nend\r", page.GetText());
}

TEST(MLTemplate, LongLinesAreKeptWhole) {
    // The tag lies 200000 characters into its line, so reading by fixed pieces must not cut it or
    // add line ends. The last line has no end and gains none.
    std::string line(200000, 'x');
    MLTemplate page = MakeTemplate("long.html", line + "<!T>\r\n" + line);
    EXPECT_EQ(1, page.Replace("<!T>", "y"));
    EXPECT_EQ(line + "y\n" + line, page.GetText());
}

TEST(MLTemplate, MissingFileLogsOnceAndGivesEmptyText) {
    size_t mark = testenv::LogMark();
    std::string path = TemplatePath("missing.html");
    MLTemplate page(path);
    EXPECT_EQ("", page.GetText());
    // Using the empty page is not an error, so the failed load stays the only ERROR in the log.
    EXPECT_EQ(0, page.Replace("<!ROOM>", "1"));
    std::string log = testenv::LogSince(mark);
    EXPECT_EQ(1, testenv::CountOf(log, "Error opening file " + path)) << log;
    EXPECT_EQ(1, testenv::CountOf(log, "ERROR")) << log;
}

TEST(MLTemplate, FolderIsNotATemplate) {
    size_t mark = testenv::LogMark();
    // On Linux a folder can be opened for reading and fails only when it is read, so a successful
    // open alone does not prove a template.
    MLTemplate page(testenv::WorkFolder());
    EXPECT_EQ("", page.GetText());
    EXPECT_EQ(1, testenv::CountOf(testenv::LogSince(mark), "Error opening file"));
}

TEST(MLTemplate, SetErrorAndResetStartAgainFromTheFile) {
    MLTemplate page = MakeTemplate("error.html", "<BODY><!ERRORTAG></BODY>");
    page.SetError("No room");
    EXPECT_EQ("<BODY><H1>No room</H1></BODY>", page.GetText());
    page.Reset();
    EXPECT_EQ("<BODY><!ERRORTAG></BODY>", page.GetText());
}

// Returns void because ASSERT_EQ needs that.
void SetModificationTime(const std::string& path, time_t time) {
    struct utimbuf times = {time, time};
    ASSERT_EQ(0, ::utime(path.c_str(), &times));
}

TEST(MLTemplate, ReloadIfChangedFollowsTheFileTime) {
    std::string path = TemplatePath("reload.html");
    ASSERT_TRUE(testenv::WriteFile(path, "first"));
    // Set after the write, which itself moves the time to now.
    SetModificationTime(path, 1000000);
    MLTemplate page(path);
    ASSERT_TRUE(testenv::WriteFile(path, "second"));
    // The content is new but the time is the old one, and the time alone decides on a reload.
    SetModificationTime(path, 1000000);
    page.Reset();
    EXPECT_EQ("first", page.GetText()) << "same time: not reloaded";
    SetModificationTime(path, 1000060);
    page.Reset();
    EXPECT_EQ("second", page.GetText());

    size_t mark = testenv::LogMark();
    ASSERT_EQ(0, ::unlink(path.c_str()));
    // The vanished file is reported twice, by the time check and by the load. The page becomes
    // empty instead of keeping "second".
    page.Reset();
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Unable to stat " + path)) << log;
    EXPECT_NE(std::string::npos, log.find("Error opening file " + path)) << log;
    EXPECT_EQ("", page.GetText());
}

}  // namespace
