#pragma once

// The small static files the web server has read, kept with the replies built from them, so
// that a page asked for again and again costs one look at the file's status instead of an
// open, a read and a new header block each time.
//
// An entry belongs to one key (the caller's name for the file) and one state of that file: its
// device, inode, size and modification and change times (to the nanosecond). A lookup with a
// different state of the file finds nothing, so a file that was rewritten, replaced or renamed over
// is read again. Content is kept only when the file had not changed for a while when it was read
// (kSettledSeconds): file times advance in coarse steps, and a file written twice within
// one step could otherwise keep the same state with new bytes.
//
// Replies are kept per keep-alive choice and for one second of the clock, the second their
// Date header names.
//
// The cache holds at most kMaxBytes of content; adding beyond that empties it first.
//
// Thread safety: every member takes the cache's lock; results are copies.

#include <sys/stat.h>

#include <cstddef>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>

class StaticFileCache {
  public:
    static constexpr time_t kSettledSeconds = 2;
    static constexpr size_t kMaxBytes = 8u << 20;

    // The reply kept for the file in state info, built in second now with that keep-alive
    // choice: true with *bytes set, or false.
    bool FindReply(const std::string& key, const struct stat& info, bool keepAlive, time_t now,
                   std::string* bytes);
    // The content kept for the file in state info: true with *content set, or false.
    bool FindContent(const std::string& key, const struct stat& info, std::string* content);

    // Keeps content as the file's in state info (read in second now), unless the file had
    // changed too recently; replaces what was kept for an earlier state.
    void KeepContent(const std::string& key, const struct stat& info, time_t now,
                     const std::string& content);
    // Keeps the reply built in second now for the file in state info, when its content is
    // kept for that state.
    void KeepReply(const std::string& key, const struct stat& info, bool keepAlive, time_t now,
                   const std::string& bytes);

    // Forgets everything.
    void Clear();

  private:
    struct Entry {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified = {};
        struct timespec changed = {};
        std::string content;
        time_t second = 0;       // the second the kept replies were built in
        std::string replies[2];  // without and with keep-alive; "" until built
    };

    static bool SameState(const Entry& entry, const struct stat& info);
    Entry* FindEntry(const std::string& key, const struct stat& info);

    std::mutex lock_;
    std::unordered_map<std::string, Entry> entries_;
    size_t bytes_ = 0;
};
