#pragma once

// The pattern of the in-memory registries: a process-wide ordered list of pointers to records
// and one re-entrant, timed lock.
//
// Ownership: the list never owns its records. Add stores the pointer; TakeOut, RetireAll and
// Clear take pointers out and never destroy a record (TakeOut and RetireAll keep the pointers
// in a list of retired records that lives as long as the process). Callers make records with new
// and keep them alive as long as they may be in a list (in the program: until the process ends).
//
// Locking: every operation takes the lock for at most the registry's wait (30000 ms unless
// SetLockWait changes it) and releases it on every way out. A failed wait is logged as
// "<ClassName> deadlock" and the operation returns its neutral result (null, false, nothing)
// with the list unchanged. The lock is re-entrant, so an operation of a registry may call
// another one of the same registry. Operations of a record class of their own hold Lock()
// and use Records() inside that scope only.
//
// Thread safety: every member may be called from any thread.

#include <algorithm>
#include <atomic>
#include <source_location>
#include <vector>

#include "support/registrylock.h"
#include "weblib/mutexguard.h"

template <typename Record>
class Registry {
  public:
    static constexpr int kDefaultWaitMs = 30000;

    explicit Registry(const char* className) : className_(className) {}
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    const char* ClassName() const { return className_; }
    RHMutex* Mutex() { return &mutex_; }
    int LockWait() const { return waitMs_.load(); }
    void SetLockWait(int ms) { waitMs_.store(ms); }

    // Takes the lock; check IsLocked() on the result.
    RegistryLock Lock(const std::source_location& where = std::source_location::current()) {
        return RegistryLock(&mutex_, className_, waitMs_.load(), where);
    }

    // The list itself; only while this thread holds Lock().
    std::vector<Record*>& Records() { return records_; }

    // The record at index; null past the end, for a negative index or when the lock failed.
    Record* GetAt(int index, const std::source_location& where = std::source_location::current()) {
        RegistryLock lock = Lock(where);
        if (!lock.IsLocked() || index < 0 || static_cast<size_t>(index) >= records_.size()) {
            return nullptr;
        }
        return records_[static_cast<size_t>(index)];
    }

    // Appends the record; false when the lock failed.
    bool Add(Record* record, const std::source_location& where = std::source_location::current()) {
        RegistryLock lock = Lock(where);
        if (!lock.IsLocked()) return false;
        records_.push_back(record);
        return true;
    }

    // The first record for which match(const Record&) is true, or null.
    template <typename Match>
    Record* Find(Match match, const std::source_location& where = std::source_location::current()) {
        RegistryLock lock = Lock(where);
        if (!lock.IsLocked()) return nullptr;
        for (Record* record : records_) {
            if (match(*record)) return record;
        }
        return nullptr;
    }

    // Takes the first matching record out of the list (keeping it among the retired records,
    // see RetireAll); false when none matched.
    template <typename Match>
    bool TakeOut(Match match, const std::source_location& where = std::source_location::current()) {
        RegistryLock lock = Lock(where);
        if (!lock.IsLocked()) return false;
        for (auto it = records_.begin(); it != records_.end(); ++it) {
            if (match(**it)) {
                retired_->push_back(*it);
                records_.erase(it);
                return true;
            }
        }
        return false;
    }

    // A copy of a field of a listed record, read under the lock; T() when the lock failed.
    template <typename T>
    T ReadField(const T& field,
                const std::source_location& where = std::source_location::current()) {
        RegistryLock lock = Lock(where);
        if (!lock.IsLocked()) return T();
        return field;
    }

    // Stores a field of a listed record under the lock; nothing when the lock failed.
    template <typename T>
    void WriteField(T& field, const T& value,
                    const std::source_location& where = std::source_location::current()) {
        RegistryLock lock = Lock(where);
        if (lock.IsLocked()) field = value;
    }

    // Takes every record out of the list.
    void Clear(const std::source_location& where = std::source_location::current()) {
        RegistryLock lock = Lock(where);
        if (lock.IsLocked()) records_.clear();
    }

    // Takes every record out of the list and keeps it, never destroyed, in a list of retired
    // records: other threads may still hold pointers to records that a loader made with new.
    // Nothing when the lock failed.
    void RetireAll(const std::source_location& where = std::source_location::current()) {
        RegistryLock lock = Lock(where);
        if (!lock.IsLocked()) return;
        retired_->insert(retired_->end(), records_.begin(), records_.end());
        records_.clear();
    }

  private:
    const char* className_;
    RHMutex mutex_;
    std::atomic<int> waitMs_{kDefaultWaitMs};
    std::vector<Record*> records_;
    // Deliberately never freed: the records stay reachable until the process ends.
    std::vector<Record*>* retired_ = new std::vector<Record*>;
};

// The indexes of a registry (guarded by its lock) map a key to the listed records of that key,
// in the order they were added, so that the first of them is the one a walk over the list
// would find.

// The first record of key, or null.
template <typename Map, typename Key>
typename Map::mapped_type::value_type FirstInIndex(const Map& map, const Key& key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.front();
}

// Takes the record out of key's entry (and the entry out when it becomes empty); false when
// it was not there.
template <typename Map, typename Key, typename Record>
bool UnlistFromIndex(Map& map, const Key& key, Record* record) {
    auto found = map.find(key);
    if (found == map.end()) return false;
    auto& records = found->second;
    auto at = std::find(records.begin(), records.end(), record);
    if (at == records.end()) return false;
    records.erase(at);
    if (records.empty()) map.erase(found);
    return true;
}
