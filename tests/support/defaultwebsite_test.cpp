/*
 * Checks that the shipped web site is copied to a place where nothing stands yet, and that
 * anything already there is left alone. Folders are compared as maps from relative path to
 * content, so one comparison covers missing, extra and changed files. The result of the call tells
 * a copy made, a site kept and a failure apart. The copy is built under the target's name plus
 * ".copying", and the tests expect that folder to be gone after both success and failure.
 */
#include "support/defaultwebsite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

namespace fs = std::filesystem;

// The real site from the source tree, its root given by a macro of the build. Tests only read it.
const std::string kShipped = std::string(RH_SOURCE_DIR) + "/web";

// Every file below folder by its path relative to folder, with its content.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    // With an error code the iterator starts at its end when the folder cannot be opened, so a
    // missing folder gives an empty map instead of an exception.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        // Folders are passed over, so an empty folder does not show in the map.
        if (!entry.is_regular_file()) continue;
        // Relative paths, such as templates/bldgcoord.html, let two trees in different places
        // compare equal.
        files[fs::relative(entry.path(), folder).string()] =
            testenv::ReadFile(entry.path().string());
    }
    return files;
}

// A fresh folder of the test's own (the data folder of one start).
std::string NewFolder(const std::string& name) {
    const std::string folder = testenv::Root() + "/website-" + name;
    std::error_code error;
    // Clears what an earlier run may have left, so the site's place inside the folder starts out
    // empty.
    fs::remove_all(folder, error);
    fs::create_directories(folder);
    return folder;
}

TEST(DefaultWebSite, AnAbsentSiteGetsTheWholeShippedSite) {
    const std::map<std::string, std::string> shipped = FilesBelow(kShipped);
    // Without this guard a missing shipped site would give an empty map, and comparing it with an
    // empty target would pass.
    ASSERT_TRUE(shipped.count("index.html") && shipped.count("site.css") &&
                shipped.count("templates/bldgcoord.html"))
        << "the site the program ships";
    // Only the parent folder exists; the site's own folder must be absent for the copy to happen.
    const std::string target = NewFolder("absent") + "/web";

    size_t mark = testenv::LogMark();
    EXPECT_EQ(WebSiteCopy::kCopied, CopyDefaultWebSite(kShipped, target));
    EXPECT_EQ(shipped, FilesBelow(target));
    EXPECT_FALSE(testenv::FileExists(target + ".copying"));
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Copied the default web site " +
                                                              kShipped + " to " + target));
}

// Whatever already stands at the site's place stays exactly as it was.
TEST(DefaultWebSite, AnExistingSiteIsNeverChanged) {
    struct Case {
        const char* name;
        std::function<void(const std::string& target)> make;
        // For the empty folder this map is empty too: an existing folder counts as a site even
        // with nothing in it.
        std::map<std::string, std::string> files;  // below the target afterwards
    };
    const Case cases[] = {
        {"changed",
         [](const std::string& target) {
             fs::create_directories(target);
             testenv::WriteFile(target + "/site.css", "body { color: teal; }\n");
         },
         {{"site.css", "body { color: teal; }\n"}}},
        {"empty", [](const std::string& target) { fs::create_directories(target); }, {}},
        {"generated",
         [](const std::string& target) {
             fs::create_directories(target + "/templates");
             testenv::WriteFile(target + "/statindex.html", "<html>results</html>");
             testenv::WriteFile(target + "/templates/statindex.html", "<html><!STATS></html>");
         },
         {{"statindex.html", "<html>results</html>"},
          {"templates/statindex.html", "<html><!STATS></html>"}}},
    };
    for (const Case& c : cases) {
        const std::string target = NewFolder(c.name) + "/web";
        c.make(target);
        EXPECT_EQ(WebSiteCopy::kKept, CopyDefaultWebSite(kShipped, target)) << c.name;
        // The whole tree is compared, so a shipped file added beside the user's own would be
        // noticed.
        EXPECT_EQ(c.files, FilesBelow(target)) << c.name;
    }

    // A file, or a link the user put there (even one that leads nowhere), is theirs too.
    const std::string folder = NewFolder("other");
    ASSERT_TRUE(testenv::WriteFile(folder + "/web", "not a folder"));
    EXPECT_EQ(WebSiteCopy::kKept, CopyDefaultWebSite(kShipped, folder + "/web"));
    EXPECT_EQ("not a folder", testenv::ReadFile(folder + "/web"));
    // A test for existence that follows links would find nothing here and take the place for free;
    // the link itself has to count.
    ASSERT_EQ(0, ::symlink("/nowhere/site", (folder + "/linked").c_str()));
    EXPECT_EQ(WebSiteCopy::kKept, CopyDefaultWebSite(kShipped, folder + "/linked"));
    // Reads the link's own target, which shows that the link was neither followed nor replaced.
    EXPECT_EQ("/nowhere/site", fs::read_symlink(folder + "/linked").string());
}

// The remains of an interrupted copy hold a half-written index.html and a stray.html the shipped
// site lacks. Equal trees afterwards prove that the remains were thrown away, not completed or
// merged.
TEST(DefaultWebSite, ACopyLeftUnfinishedIsMadeAgain) {
    const std::string target = NewFolder("unfinished") + "/web";
    fs::create_directories(target + ".copying/templates");
    ASSERT_TRUE(testenv::WriteFile(target + ".copying/index.html", "<html>half"));
    ASSERT_TRUE(testenv::WriteFile(target + ".copying/stray.html", "left over"));

    EXPECT_EQ(WebSiteCopy::kCopied, CopyDefaultWebSite(kShipped, target));
    EXPECT_EQ(FilesBelow(kShipped), FilesBelow(target));
    EXPECT_FALSE(testenv::FileExists(target + ".copying"));
}

// The three cases fail at different points: no source, a source that is no folder, and a target
// whose parent folder does not exist.
TEST(DefaultWebSite, NoCopyLeavesNothingBehindAndIsLogged) {
    struct Case {
        const char* name;
        std::string shipped;
        std::string target;
    };
    const std::string folder = NewFolder("failed");
    ASSERT_TRUE(testenv::WriteFile(folder + "/site.css", "a file"));
    const Case cases[] = {
        {"no shipped site", folder + "/missing", folder + "/web"},
        {"shipped site is a file", folder + "/site.css", folder + "/web"},
        {"no folder for the site", kShipped, folder + "/gone/web"},
    };
    for (const Case& c : cases) {
        // Marked anew for each case, so that one case's message cannot stand in for the next
        // one's.
        size_t mark = testenv::LogMark();
        EXPECT_EQ(WebSiteCopy::kFailed, CopyDefaultWebSite(c.shipped, c.target)) << c.name;
        EXPECT_FALSE(testenv::FileExists(c.target)) << c.name;
        EXPECT_FALSE(testenv::FileExists(c.target + ".copying")) << c.name;
        // The expected text stops at the colon because the reason after it differs from case to
        // case.
        EXPECT_NE(std::string::npos,
                  testenv::LogSince(mark).find("Unable to copy the default web site " + c.shipped +
                                               " to " + c.target + ": "))
            << c.name;
    }
}

}  // namespace
