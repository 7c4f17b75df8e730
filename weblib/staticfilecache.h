#pragma once

// The small static files the web server has read, kept with the replies built from them, so
// that a page asked for again and again costs one look at the file's status instead of an
// open, a read and a new header block each time.
//
// An entry belongs to one file, named by its device and inode (so every spelling of a path
// that leads to the file shares it), and to one content type (the reply names the type that
// the requested path's extension gives). It holds one state of that file: its size and
// modification and change times (to the nanosecond). A lookup with a different state of the
// file finds nothing, so a file that was rewritten, replaced or renamed over is read again.
// Content is kept only when the file had not changed for a while when it was read
// (kSettledSeconds): file times advance in coarse steps, and a file written twice within one
// step could otherwise keep the same state with new bytes.
//
// Replies are kept per keep-alive choice and for one second of the clock, the second their
// Date header names. A kept reply is shared: every request for the file in that second is
// answered with the same buffer, which stays alive as long as a connection still sends it.
//
// The cache holds at most kMaxEntries entries and kMaxBytes of content and replies; content
// that would pass either bound empties it first, and a reply that would pass kMaxBytes is not
// kept.
//
// Thread safety: every member takes the cache's lock; content is given as a copy, replies as
// shared buffers that never change.

#include <sys/stat.h>

#include <cstddef>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class StaticFileCache {
  public:
    static constexpr time_t kSettledSeconds = 2;
    static constexpr size_t kMaxBytes = 8u << 20;
    static constexpr size_t kMaxEntries = 1024;

    // The reply kept for the file in state info served as contentType (a text of the content
    // type table, compared by address), built in second now with that keep-alive choice; null
    // when there is none.
    std::shared_ptr<const std::string> FindReply(const struct stat& info, const char* contentType,
                                                 bool keepAlive, time_t now);
    // The content kept for the file in state info: true with *content set, or false.
    bool FindContent(const struct stat& info, const char* contentType, std::string* content);

    // Keeps content as the file's in state info (read in second now), unless the file had
    // changed too recently; replaces what was kept for an earlier state.
    void KeepContent(const struct stat& info, const char* contentType, time_t now,
                     const std::string& content);
    // Keeps the reply built in second now for the file in state info, when its content is
    // kept for that state.
    void KeepReply(const struct stat& info, const char* contentType, bool keepAlive, time_t now,
                   std::shared_ptr<const std::string> reply);

    // Forgets everything.
    void Clear();

    // How many entries, and how many bytes of content and replies, the cache holds.
    size_t EntryCount();
    size_t ByteCount();

  private:
    struct Key {
        dev_t device = 0;
        ino_t inode = 0;
        const char* contentType = nullptr;
        bool operator==(const Key& other) const {
            return device == other.device && inode == other.inode &&
                   contentType == other.contentType;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        off_t size = 0;
        struct timespec modified = {};
        struct timespec changed = {};
        std::string content;
        time_t second = 0;  // the second the kept replies were built in
        // Without and with keep-alive; null until built.
        std::shared_ptr<const std::string> replies[2];
    };

    static Key KeyOf(const struct stat& info, const char* contentType);
    static bool SameState(const Entry& entry, const struct stat& info);
    static size_t BytesOf(const Entry& entry);
    Entry* FindEntry(const struct stat& info, const char* contentType);

    std::mutex lock_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    size_t bytes_ = 0;
};
