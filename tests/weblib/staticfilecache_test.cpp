/*
 * Checks the rules by which StaticFileCache keeps and finds file contents and ready replies. The
 * tests make up stat records and pass in the time, so no file is touched and no test has to wait.
 * A file's state and content type select an entry, and a reply further depends on its second and
 * its keep-alive choice. Most cases first store something that must be found, then alter one
 * condition and expect a miss.
 */
#include "weblib/staticfilecache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr time_t kNow = 1800000000;
// Content types are told apart by address, as the table's texts are.
const char kHtml[] = "text/html";
const char kPlain[] = "text/plain";

std::shared_ptr<const std::string> Reply(const char* text) {
    return std::make_shared<const std::string>(text);
}

// A file state that settled long before kNow.
struct stat SettledState(ino_t inode = 4711) {
    // Zeroed first, so two calls with the same inode give the same state. The size of 5 matches
    // "hello", and the change time lies 90 seconds before kNow, so kSettledSeconds must not exceed
    // 90 for this state to count as settled.
    struct stat info = {};
    info.st_dev = 8;
    info.st_ino = inode;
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
        // A new cache for each case, so nothing kept for an earlier change can influence the
        // result.
        StaticFileCache cache;
        cache.KeepContent(SettledState(), kHtml, kNow, "hello");
        cache.KeepReply(SettledState(), kHtml, false, kNow, Reply("reply hello"));
        std::string found;
        // The unchanged state has to be found first; otherwise the miss below could come from
        // content that was never kept.
        ASSERT_TRUE(cache.FindContent(SettledState(), kHtml, &found)) << c.change;
        EXPECT_EQ("hello", found);
        struct stat changed = SettledState();
        c.apply(changed);
        EXPECT_FALSE(cache.FindContent(changed, kHtml, &found)) << c.change;
        EXPECT_FALSE(cache.FindReply(changed, kHtml, false, kNow)) << c.change;
    }
    StaticFileCache cache;
    cache.KeepContent(SettledState(), kHtml, kNow, "hello");
    std::string found;
    EXPECT_FALSE(cache.FindContent(SettledState(), kPlain, &found)) << "served as another type";
}

TEST(StaticFileCache, ContentOfAFileThatChangedMomentsAgoIsNotKept) {
    // Each refused row breaks one rule while its other values would pass, apart from "changed this
    // second", where both times are fresh. The first two rows mark the boundary: an age of exactly
    // kSettledSeconds is kept, one second less is not. A modifiedAgo of -5 puts the modification
    // time at kNow + 5, although the change time is 90 seconds old.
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
        // The state's size stays 5, so the four bytes of "hell" stand for a read that ended early
        // and must be refused.
        cache.KeepContent(info, kHtml, kNow, c.content);
        std::string found;
        EXPECT_EQ(c.kept, cache.FindContent(info, kHtml, &found)) << c.what;
    }
}

TEST(StaticFileCache, RepliesServeTheirOwnSecondAndKeepAliveChoice) {
    StaticFileCache cache;
    const struct stat info = SettledState();
    cache.KeepReply(info, kHtml, true, kNow, Reply("no content kept: nothing to build on"));
    EXPECT_FALSE(cache.FindReply(info, kHtml, true, kNow));

    cache.KeepContent(info, kHtml, kNow, "hello");
    cache.KeepReply(info, kHtml, true, kNow, Reply("kept reply"));
    EXPECT_FALSE(cache.FindReply(info, kHtml, false, kNow)) << "closing reply not built";
    std::shared_ptr<const std::string> found = cache.FindReply(info, kHtml, true, kNow);
    ASSERT_TRUE(found);
    EXPECT_EQ("kept reply", *found);
    // Every request of the second gets the one buffer, not a copy of it.
    EXPECT_EQ(found.get(), cache.FindReply(info, kHtml, true, kNow).get());
    // The keep-alive and the closing reply of one second are kept side by side, each found by its
    // own flag.
    cache.KeepReply(info, kHtml, false, kNow, Reply("closing reply"));
    found = cache.FindReply(info, kHtml, false, kNow);
    ASSERT_TRUE(found);
    EXPECT_EQ("closing reply", *found);

    EXPECT_FALSE(cache.FindReply(info, kHtml, true, kNow + 1)) << "a new Date";
    // Storing the keep-alive reply of a new second also drops the closing reply of the old one,
    // which is why the closing lookup below finds nothing.
    cache.KeepReply(info, kHtml, true, kNow + 1, Reply("next second"));
    EXPECT_FALSE(cache.FindReply(info, kHtml, false, kNow + 1)) << "dropped with its second";
    // A connection still sending the last second's reply keeps it whole.
    EXPECT_EQ("closing reply", *found);
    // Assigning here releases the test's hold on the old closing reply, which until now kept that
    // buffer alive outside the cache.
    found = cache.FindReply(info, kHtml, true, kNow + 1);
    ASSERT_TRUE(found);
    EXPECT_EQ("next second", *found);
    std::string content;
    ASSERT_TRUE(cache.FindContent(info, kHtml, &content)) << "the content stays";
    EXPECT_EQ("hello", content);
    // 5 bytes of content and 11 of the current reply make 16. The two replies of the previous
    // second must no longer be counted.
    EXPECT_EQ(std::string("hello").size() + std::string("next second").size(), cache.ByteCount());
}

TEST(StaticFileCache, ContentBeyondTheLimitEmptiesTheCache) {
    StaticFileCache cache;
    // Two halves fill the cache exactly only when kMaxBytes is even. With an odd limit one byte
    // would stay free, the third file would fit and nothing would be emptied.
    const size_t half = StaticFileCache::kMaxBytes / 2;
    struct stat first = SettledState(1);
    struct stat second = SettledState(2);
    struct stat third = SettledState(3);
    // The sizes must equal the lengths of the contents kept below, or these would be refused as
    // short reads.
    first.st_size = second.st_size = static_cast<off_t>(half);
    third.st_size = 1;
    cache.KeepContent(first, kHtml, kNow, std::string(half, 'a'));
    cache.KeepContent(second, kHtml, kNow, std::string(half, 'b'));
    std::string found;
    EXPECT_TRUE(cache.FindContent(first, kHtml, &found));
    EXPECT_TRUE(cache.FindContent(second, kHtml, &found));
    // Keeping a file again replaces its content instead of adding to it.
    cache.KeepContent(second, kHtml, kNow, std::string(half, 'c'));
    // Had the second file's new content been added to the old, the total would have passed the
    // limit and the first file would be gone.
    EXPECT_TRUE(cache.FindContent(first, kHtml, &found));
    // A reply that would pass the limit is not kept.
    cache.KeepReply(first, kHtml, false, kNow, Reply("reply"));
    EXPECT_FALSE(cache.FindReply(first, kHtml, false, kNow));
    // One byte too many drops both large files, not just one of them, and the new content is then
    // kept alone. The counts below confirm that nothing else remains.
    cache.KeepContent(third, kHtml, kNow, "d");
    EXPECT_FALSE(cache.FindContent(first, kHtml, &found));
    EXPECT_FALSE(cache.FindContent(second, kHtml, &found));
    ASSERT_TRUE(cache.FindContent(third, kHtml, &found));
    EXPECT_EQ("d", found);
    EXPECT_EQ(1u, cache.EntryCount());
    EXPECT_EQ(1u, cache.ByteCount());
}

TEST(StaticFileCache, EntriesStayWithinTheirCount) {
    StaticFileCache cache;
    // Distinct inodes make distinct files, and the ten beyond kMaxEntries force the cache to make
    // room. The bound is checked after each insertion, not just at the end.
    for (ino_t inode = 1; inode <= StaticFileCache::kMaxEntries + 10; ++inode) {
        cache.KeepContent(SettledState(inode), kHtml, kNow, "hello");
        cache.KeepReply(SettledState(inode), kHtml, true, kNow, Reply("a reply"));
        EXPECT_LE(cache.EntryCount(), StaticFileCache::kMaxEntries);
    }
    std::string found;
    EXPECT_TRUE(cache.FindContent(SettledState(StaticFileCache::kMaxEntries + 10), kHtml, &found));
    // An entry holds 5 bytes of "hello" and 7 of "a reply". The product holds for whatever number
    // of entries remains, so it shows that dropped entries gave back the bytes of both parts.
    EXPECT_EQ(cache.EntryCount() * (5 + 7), cache.ByteCount());
}

}  // namespace
