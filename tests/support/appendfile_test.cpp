/*
 * Appends through AppendFile to real files under the test root and compares the whole file with
 * what should be there. The single-threaded tests change the file system around one live object,
 * so they show how it copes between calls. The last one shares an object between two threads.
 */
#include "support/appendfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

std::string FilePath(const char* name) { return testenv::Root() + "/" + name; }

TEST(AppendFile, LinesFollowWhatTheFileHeld) {
    const std::string path = FilePath("append-kept");
    testenv::WriteFile(path, "earlier\n");
    AppendFile file(path);
    EXPECT_TRUE(file.Append("one\n"));
    EXPECT_TRUE(file.Append("two\n"));
    EXPECT_EQ("earlier\none\ntwo\n", testenv::ReadFile(path));
}

TEST(AppendFile, AFileDeletedMeanwhileIsMadeAnew) {
    const std::string path = FilePath("append-deleted");
    AppendFile file(path);
    ASSERT_TRUE(file.Append("before\n"));
    // An open descriptor would still write to the unlinked file, so success alone proves nothing;
    // the path is read back.
    ASSERT_EQ(0, std::remove(path.c_str()));
    EXPECT_TRUE(file.Append("after\n"));
    EXPECT_EQ("after\n", testenv::ReadFile(path));
}

TEST(AppendFile, AnUnopenableFileIsLoggedAndTriedAgain) {
    const std::string folder = FilePath("append-later");
    AppendFile file(folder + "/log");
    // Marked before the failing append, so that only its own log text is searched.
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(file.Append("lost\n"));
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("\nUnable to open file 2 "));
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    EXPECT_TRUE(file.Append("kept\n"));
    // The line refused earlier is not written later.
    EXPECT_EQ("kept\n", testenv::ReadFile(folder + "/log"));
}

TEST(AppendFile, LinesOfTwoThreadsNeverInterleave) {
    const std::string path = FilePath("append-threads");
    AppendFile file(path);
    const std::string a(3000, 'a'), b(3000, 'b');
    std::vector<std::thread> writers;
    for (const std::string* line : {&a, &b}) {
        // The pointer is copied because the loop variable ends before the thread does.
        writers.emplace_back([&file, line] {
            for (int i = 0; i < 200; ++i) file.Append(*line + "\n");
        });
    }
    for (std::thread& writer : writers) writer.join();
    const std::string text = testenv::ReadFile(path);
    size_t lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        size_t end = text.find('\n', at);
        // Must stop here: npos + 1 wraps to 0 and the loop would start over.
        ASSERT_NE(std::string::npos, end);
        const std::string line = text.substr(at, end - at);
        EXPECT_TRUE(line == a || line == b) << "line " << lines;
        at = end + 1;
    }
    // 2 threads times 200 appends; a lost line shows only here.
    EXPECT_EQ(400u, lines);
}

}  // namespace
