#include "weblib/staticfilecache.h"

bool StaticFileCache::SameState(const Entry& entry, const struct stat& info) {
    return entry.device == info.st_dev && entry.inode == info.st_ino &&
           entry.size == info.st_size && entry.modified.tv_sec == info.st_mtim.tv_sec &&
           entry.modified.tv_nsec == info.st_mtim.tv_nsec &&
           entry.changed.tv_sec == info.st_ctim.tv_sec &&
           entry.changed.tv_nsec == info.st_ctim.tv_nsec;
}

StaticFileCache::Entry* StaticFileCache::FindEntry(const std::string& key,
                                                   const struct stat& info) {
    auto found = entries_.find(key);
    if (found == entries_.end() || !SameState(found->second, info)) return nullptr;
    return &found->second;
}

bool StaticFileCache::FindReply(const std::string& key, const struct stat& info, bool keepAlive,
                                time_t now, std::string* bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    Entry* entry = FindEntry(key, info);
    if (entry == nullptr || entry->second != now || entry->replies[keepAlive].empty()) {
        return false;
    }
    *bytes = entry->replies[keepAlive];
    return true;
}

bool StaticFileCache::FindContent(const std::string& key, const struct stat& info,
                                  std::string* content) {
    std::lock_guard<std::mutex> hold(lock_);
    Entry* entry = FindEntry(key, info);
    if (entry == nullptr) return false;
    *content = entry->content;
    return true;
}

void StaticFileCache::KeepContent(const std::string& key, const struct stat& info, time_t now,
                                  const std::string& content) {
    // A file changed moments ago may change again within the same step of the file clock.
    if (info.st_ctim.tv_sec > now - kSettledSeconds || info.st_mtim.tv_sec > now ||
        static_cast<off_t>(content.size()) != info.st_size || content.size() > kMaxBytes) {
        return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    auto found = entries_.find(key);
    if (found != entries_.end()) {
        bytes_ -= found->second.content.size();
        entries_.erase(found);
    }
    if (bytes_ + content.size() > kMaxBytes) {
        entries_.clear();
        bytes_ = 0;
    }
    Entry& entry = entries_[key];
    entry.device = info.st_dev;
    entry.inode = info.st_ino;
    entry.size = info.st_size;
    entry.modified = info.st_mtim;
    entry.changed = info.st_ctim;
    entry.content = content;
    bytes_ += content.size();
}

void StaticFileCache::KeepReply(const std::string& key, const struct stat& info, bool keepAlive,
                                time_t now, const std::string& bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    Entry* entry = FindEntry(key, info);
    if (entry == nullptr) return;
    if (entry->second != now) {
        entry->second = now;
        entry->replies[0].clear();
        entry->replies[1].clear();
    }
    entry->replies[keepAlive] = bytes;
}

void StaticFileCache::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
    bytes_ = 0;
}
