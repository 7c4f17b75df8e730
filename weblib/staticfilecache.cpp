/*
 * Looks up file contents and finished replies in one hash map, using a file's stat data both to
 * find the entry and to check that it is still current. KeepContent creates entries, and KeepReply
 * only attaches to an existing current one, so content has to be kept before a reply can be. Both
 * keep bytes_ equal to the sum of BytesOf over the map, which is what the size limit is tested
 * against. The public methods take lock_ themselves, while the private helpers do not.
 */
#include "weblib/staticfilecache.h"

#include <functional>
#include <utility>

size_t StaticFileCache::KeyHash::operator()(const Key& key) const {
    size_t hash = std::hash<unsigned long long>()(static_cast<unsigned long long>(key.inode));
    hash ^= std::hash<unsigned long long>()(static_cast<unsigned long long>(key.device)) +
            0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    // Hashes the pointer, not the text, to agree with Key's operator==; equal type texts at two
    // addresses would make two entries.
    hash ^= std::hash<const void*>()(key.contentType) + 0x9e3779b97f4a7c15ULL + (hash << 6) +
            (hash >> 2);
    return hash;
}

StaticFileCache::Key StaticFileCache::KeyOf(const struct stat& info, const char* contentType) {
    return Key{info.st_dev, info.st_ino, contentType};
}

bool StaticFileCache::SameState(const Entry& entry, const struct stat& info) {
    return entry.size == info.st_size && entry.modified.tv_sec == info.st_mtim.tv_sec &&
           entry.modified.tv_nsec == info.st_mtim.tv_nsec &&
           entry.changed.tv_sec == info.st_ctim.tv_sec &&
           entry.changed.tv_nsec == info.st_ctim.tv_nsec;
}

namespace {

size_t SizeOf(const std::shared_ptr<const std::string>& reply) { return reply ? reply->size() : 0; }

}  // namespace

size_t StaticFileCache::BytesOf(const Entry& entry) {
    return entry.content.size() + SizeOf(entry.replies[0]) + SizeOf(entry.replies[1]);
}

// Call with lock_ held: the pointer leads into entries_ and dies when the entry is erased. An
// outdated entry is reported as missing but stays in the map, still counted in bytes_, until
// KeepContent replaces it or the map is cleared.
StaticFileCache::Entry* StaticFileCache::FindEntry(const struct stat& info,
                                                   const char* contentType) {
    auto found = entries_.find(KeyOf(info, contentType));
    if (found == entries_.end() || !SameState(found->second, info)) return nullptr;
    return &found->second;
}

std::shared_ptr<const std::string> StaticFileCache::FindReply(const struct stat& info,
                                                              const char* contentType,
                                                              bool keepAlive, time_t now) {
    std::lock_guard<std::mutex> hold(lock_);
    Entry* entry = FindEntry(info, contentType);
    if (entry == nullptr || entry->second != now) return nullptr;
    // Null when only the other keep-alive choice was built in this second.
    return entry->replies[keepAlive];
}

bool StaticFileCache::FindContent(const struct stat& info, const char* contentType,
                                  std::string* content) {
    std::lock_guard<std::mutex> hold(lock_);
    Entry* entry = FindEntry(info, contentType);
    if (entry == nullptr) return false;
    *content = entry->content;
    return true;
}

// With now = 100, a change time of 98 is accepted and 99 is refused. The size comparison rejects
// content whose length differs from what stat reported.
void StaticFileCache::KeepContent(const struct stat& info, const char* contentType, time_t now,
                                  const std::string& content) {
    // A file changed moments ago may change again within the same step of the file clock.
    if (info.st_ctim.tv_sec > now - kSettledSeconds || info.st_mtim.tv_sec > now ||
        static_cast<off_t>(content.size()) != info.st_size || content.size() > kMaxBytes) {
        return;
    }
    const Key key = KeyOf(info, contentType);
    std::lock_guard<std::mutex> hold(lock_);
    auto found = entries_.find(key);
    if (found != entries_.end()) {
        // Subtract before erasing, while the entry's sizes can still be read.
        bytes_ -= BytesOf(found->second);
        entries_.erase(found);
    }
    // After clearing, the content fits, since larger content was refused above.
    if (bytes_ + content.size() > kMaxBytes || entries_.size() >= kMaxEntries) {
        entries_.clear();
        bytes_ = 0;
    }
    Entry& entry = entries_[key];
    entry.size = info.st_size;
    entry.modified = info.st_mtim;
    entry.changed = info.st_ctim;
    entry.content = content;
    bytes_ += content.size();
}

void StaticFileCache::KeepReply(const struct stat& info, const char* contentType, bool keepAlive,
                                time_t now, std::shared_ptr<const std::string> reply) {
    std::lock_guard<std::mutex> hold(lock_);
    Entry* entry = FindEntry(info, contentType);
    if (entry == nullptr || !reply) return;
    if (entry->second != now) {
        entry->second = now;
        // Both replies belong to the old second, so they go together, and their sizes must be
        // taken off before the pointers are reset.
        bytes_ -= SizeOf(entry->replies[0]) + SizeOf(entry->replies[1]);
        entry->replies[0].reset();
        entry->replies[1].reset();
    }
    std::shared_ptr<const std::string>& kept = entry->replies[keepAlive];
    // The reply being replaced is left out of the sum. bytes_ already includes it, so the unsigned
    // subtraction cannot wrap.
    if (bytes_ - SizeOf(kept) + reply->size() > kMaxBytes) return;
    bytes_ = bytes_ - SizeOf(kept) + reply->size();
    kept = std::move(reply);
}

void StaticFileCache::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
    bytes_ = 0;
}

size_t StaticFileCache::EntryCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return entries_.size();
}

size_t StaticFileCache::ByteCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return bytes_;
}
