#include "weblib/staticfilecache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr time_t kNow = 1800000000;

// A file state that settled long before kNow.
struct stat SettledState() {
    struct stat info = {};
    info.st_dev = 8;
    info.st_ino = 4711;
    info.st_size = 5;
    info.st_mtim = {kNow - 100, 250};
    info.st_ctim = {kNow - 90, 500};
    return info;
}

TEST(StaticFileCache, AnyChangeOfTheFilesStateFindsNothing) {
    const struct {
        const char* change;
        std::function<void(struct stat&)> apply;
    } cases[] = {
        {"device", [](struct stat& s) { s.st_dev = 9; }},
        {"inode (replaced by a rename)", [](struct stat& s) { s.st_ino = 4712; }},
        {"size", [](struct stat& s) { s.st_size = 6; }},
        {"modification nanoseconds", [](struct stat& s) { s.st_mtim.tv_nsec = 251; }},
        {"modification seconds", [](struct stat& s) { s.st_mtim.tv_sec += 1; }},
        {"change nanoseconds (same size rewritten)", [](struct stat& s) { s.st_ctim.tv_nsec++; }},
        {"change seconds", [](struct stat& s) { s.st_ctim.tv_sec += 1; }},
    };
    for (const auto& c : cases) {
        StaticFileCache cache;
        cache.KeepContent("/web\n/a.html", SettledState(), kNow, "hello");
        cache.KeepReply("/web\n/a.html", SettledState(), false, kNow, "reply hello");
        std::string found;
        ASSERT_TRUE(cache.FindContent("/web\n/a.html", SettledState(), &found)) << c.change;
        EXPECT_EQ("hello", found);
        struct stat changed = SettledState();
        c.apply(changed);
        EXPECT_FALSE(cache.FindContent("/web\n/a.html", changed, &found)) << c.change;
        EXPECT_FALSE(cache.FindReply("/web\n/a.html", changed, false, kNow, &found)) << c.change;
    }
    StaticFileCache cache;
    cache.KeepContent("/web\n/a.html", SettledState(), kNow, "hello");
    std::string found;
    EXPECT_FALSE(cache.FindContent("/web\n/b.html", SettledState(), &found)) << "another key";
}

TEST(StaticFileCache, ContentOfAFileThatChangedMomentsAgoIsNotKept) {
    const struct {
        const char* what;
        time_t changedAgo;
        time_t modifiedAgo;
        std::string content;
        bool kept;
    } cases[] = {
        {"settled", StaticFileCache::kSettledSeconds, 100, "hello", true},
        {"changed within the settling time", StaticFileCache::kSettledSeconds - 1, 100, "hello",
         false},
        {"changed this second", 0, 0, "hello", false},
        {"modified in the future", 90, -5, "hello", false},
        {"read short of its size", 90, 100, "hell", false},
    };
    for (const auto& c : cases) {
        StaticFileCache cache;
        struct stat info = SettledState();
        info.st_ctim.tv_sec = kNow - c.changedAgo;
        info.st_mtim.tv_sec = kNow - c.modifiedAgo;
        cache.KeepContent("k", info, kNow, c.content);
        std::string found;
        EXPECT_EQ(c.kept, cache.FindContent("k", info, &found)) << c.what;
    }
}

TEST(StaticFileCache, RepliesServeTheirOwnSecondAndKeepAliveChoice) {
    StaticFileCache cache;
    const struct stat info = SettledState();
    std::string found;
    cache.KeepReply("k", info, true, kNow, "no content kept: nothing to build on");
    EXPECT_FALSE(cache.FindReply("k", info, true, kNow, &found));

    cache.KeepContent("k", info, kNow, "hello");
    cache.KeepReply("k", info, true, kNow, "kept reply");
    EXPECT_FALSE(cache.FindReply("k", info, false, kNow, &found)) << "closing reply not built";
    ASSERT_TRUE(cache.FindReply("k", info, true, kNow, &found));
    EXPECT_EQ("kept reply", found);
    cache.KeepReply("k", info, false, kNow, "closing reply");
    ASSERT_TRUE(cache.FindReply("k", info, false, kNow, &found));
    EXPECT_EQ("closing reply", found);

    EXPECT_FALSE(cache.FindReply("k", info, true, kNow + 1, &found)) << "a new Date";
    cache.KeepReply("k", info, true, kNow + 1, "next second");
    EXPECT_FALSE(cache.FindReply("k", info, false, kNow + 1, &found)) << "dropped with its second";
    ASSERT_TRUE(cache.FindReply("k", info, true, kNow + 1, &found));
    EXPECT_EQ("next second", found);
    ASSERT_TRUE(cache.FindContent("k", info, &found)) << "the content stays";
    EXPECT_EQ("hello", found);
}

TEST(StaticFileCache, ContentBeyondTheLimitEmptiesTheCache) {
    StaticFileCache cache;
    const size_t half = StaticFileCache::kMaxBytes / 2;
    struct stat info = SettledState();
    info.st_size = static_cast<off_t>(half);
    cache.KeepContent("first", info, kNow, std::string(half, 'a'));
    cache.KeepContent("second", info, kNow, std::string(half, 'b'));
    std::string found;
    EXPECT_TRUE(cache.FindContent("first", info, &found));
    EXPECT_TRUE(cache.FindContent("second", info, &found));
    // Keeping a key again replaces its content instead of adding to it.
    cache.KeepContent("second", info, kNow, std::string(half, 'c'));
    EXPECT_TRUE(cache.FindContent("first", info, &found));
    info.st_size = 1;
    cache.KeepContent("third", info, kNow, "d");
    info.st_size = static_cast<off_t>(half);
    EXPECT_FALSE(cache.FindContent("first", info, &found));
    EXPECT_FALSE(cache.FindContent("second", info, &found));
    info.st_size = 1;
    ASSERT_TRUE(cache.FindContent("third", info, &found));
    EXPECT_EQ("d", found);
}

}  // namespace
