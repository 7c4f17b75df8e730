/*
 * Keeps the process-wide list of room machine records and the indexes that go with it, all under
 * one registry lock. A request enters through FindOrAdd, which finds or makes the record, stamps
 * it with a rising number and then trims its kind to the bound. Commands queued on a registry-made
 * record move it from byHeard to held, and TakePendingCommands moves it back. The list, byKey,
 * byHeard and held must change together under one hold of the lock, because Destroy and Clear rely
 * on them when they free records.
 */
#include "support/roominfo.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "support/registry.h"
#include "support/textcompare.h"
#include "support/urlencode.h"

std::atomic<int32_t> gResendCount{0};

namespace {

Registry<RoomInfo>& Rooms() {
    static Registry<RoomInfo> registry("RoomInfo");
    return registry;
}

// Guarded by the registry's lock, kept in step with its list. byKey holds the listed records
// by key (without regard to case), each list in the order the records were added, so that its
// first entry is the one a walk over the registry would have found. byHeard holds the
// registry's own records of each kind by when they were last heard from, the longest ago first,
// but for those with pending commands, which are held (and never dropped) until their machine
// takes them.
struct RoomIndex {
    std::unordered_map<std::string, std::vector<RoomInfo*>> byKey;
    std::map<uint64_t, RoomInfo*> byHeard[3];
    std::unordered_set<RoomInfo*> held;
    // Raised by one for each stamp and never set back, not even by Clear, so no two stamps are
    // equal and one record can't take another's place in byHeard.
    uint64_t lastHeard = 0;
};

// How far a kind of record has proved itself; a record keeps the highest kind it was seen as.
int Rank(RoomInfo::Origin origin) {
    // The rank is separate from the enum's own values, which run kReport 0, kRefusal 1, kProven 2
    // and serve as positions in byHeard. Comparing the enum directly would put a refusal above a
    // report.
    switch (origin) {
        case RoomInfo::Origin::kRefusal:
            return 0;
        case RoomInfo::Origin::kReport:
            return 1;
        case RoomInfo::Origin::kProven:
            return 2;
    }
    return 0;
}

int BoundOf(RoomInfo::Origin origin) {
    switch (origin) {
        case RoomInfo::Origin::kRefusal:
            return RoomInfo::kMaxRefusedRooms;
        case RoomInfo::Origin::kReport:
            return RoomInfo::kMaxReportingRooms;
        case RoomInfo::Origin::kProven:
            return RoomInfo::kMaxProvenRooms;
    }
    return 0;
}

RoomIndex& Index() {
    static RoomIndex* index = new RoomIndex;
    return *index;
}

std::atomic<int64_t> gDroppedRooms{0};

}  // namespace

RoomInfo::RoomInfo(const std::string& key, const std::string& bldgRoom,
                   const std::string& tournament, const std::string& division,
                   const std::string& room, const std::string& round, const std::string& host)
    : key_(key),
      bldgRoom_(bldgRoom),
      tournament_(tournament),
      division_(division),
      room_(room),
      round_(round),
      host_(host) {}

std::string RoomInfo::GetKey() const { return Rooms().ReadField(key_); }

void RoomInfo::SetKey(const std::string& key) {
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return;
    // Taken out under the old key before key_ changes, as the index could not find it afterwards.
    // A record that was not in the index, such as a copy, gets the new key but is not listed. A
    // listed one goes behind the records already under the new key.
    const bool listed = UnlistFromIndex(Index().byKey, NoCaseKey(key_), this);
    key_ = key;
    if (listed) Index().byKey[NoCaseKey(key_)].push_back(this);
}

std::string RoomInfo::GetBldgRoom() const { return Rooms().ReadField(bldgRoom_); }

void RoomInfo::SetBldgRoom(const std::string& bldgRoom) {
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked() || bldgRoom == bldgRoom_) return;
    std::vector<RoomInfo*>& records = Rooms().Records();
    // Searched by address, since several records may share a name. The record leaves the list
    // before its name changes, because the binary search in InsertInOrder needs the rest to be
    // sorted: renaming A to B in A, B, C gives the old B, the renamed record, then C.
    auto at = std::find(records.begin(), records.end(), this);
    const bool listed = at != records.end();
    if (listed) records.erase(at);
    bldgRoom_ = bldgRoom;
    // The list stays in order of the names, with the renamed record after its equals.
    if (listed) InsertInOrder(this);
}

int64_t RoomInfo::GetLastContact() const { return Rooms().ReadField(lastContact_); }
void RoomInfo::SetLastContact(int64_t time) { Rooms().WriteField(lastContact_, time); }
int64_t RoomInfo::GetCheckInTime() const { return Rooms().ReadField(checkInTime_); }
void RoomInfo::SetCheckInTime(int64_t time) { Rooms().WriteField(checkInTime_, time); }
std::string RoomInfo::GetTournament() const { return Rooms().ReadField(tournament_); }
void RoomInfo::SetTournament(const std::string& tournament) {
    Rooms().WriteField(tournament_, tournament);
}
std::string RoomInfo::GetDivision() const { return Rooms().ReadField(division_); }
void RoomInfo::SetDivision(const std::string& division) { Rooms().WriteField(division_, division); }
std::string RoomInfo::GetRoom() const { return Rooms().ReadField(room_); }
void RoomInfo::SetRoom(const std::string& room) { Rooms().WriteField(room_, room); }
std::string RoomInfo::GetRound() const { return Rooms().ReadField(round_); }
void RoomInfo::SetRound(const std::string& round) { Rooms().WriteField(round_, round); }
int32_t RoomInfo::GetQuestion() const { return Rooms().ReadField(question_); }
void RoomInfo::SetQuestion(int32_t question) { Rooms().WriteField(question_, question); }
std::string RoomInfo::GetStatus() const { return Rooms().ReadField(status_); }
void RoomInfo::SetStatus(const std::string& status) { Rooms().WriteField(status_, status); }
std::string RoomInfo::GetHost() const { return Rooms().ReadField(host_); }
std::string RoomInfo::GetVerifiedHost() const { return Rooms().ReadField(verifiedHost_); }
void RoomInfo::SetVerifiedHost(const std::string& address) {
    Rooms().WriteField(verifiedHost_, address);
}
int32_t RoomInfo::GetPendingJobs() const { return Rooms().ReadField(pendingJobs_); }
void RoomInfo::SetPendingJobs(int32_t jobs) { Rooms().WriteField(pendingJobs_, jobs); }
std::string RoomInfo::GetVersion() const { return Rooms().ReadField(version_); }
void RoomInfo::SetVersion(const std::string& version) { Rooms().WriteField(version_, version); }

void RoomInfo::QueueResend(const std::string& tournament, const std::string& division,
                           const std::string& room, const std::string& round) {
    const std::string command = "quizzes?cmd=Resend&tournament=" + UrlEncode(tournament) +
                                "&division=" + UrlEncode(division) + "&room=" + UrlEncode(room) +
                                "&round=" + UrlEncode(round);
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return;
    for (const std::string& pending : pendingCommands_) {
        if (EqualsNoCase(pending, command)) return;
    }
    pendingCommands_.push_back(command);
    // The registry's own record stays until its machine takes the command.
    if (origin_ && pendingCommands_.size() == 1) {
        // Only the first pending command moves the record to held; with later ones it is there
        // already. Out of byHeard it neither counts towards its kind's bound nor can be picked by
        // TrimKind.
        Index().byHeard[static_cast<int>(*origin_)].erase(heard_);
        Index().held.insert(this);
    }
}

std::string RoomInfo::TakePendingCommands() {
    RegistryLock lock = Rooms().Lock();
    // A failed lock looks the same to the caller as nothing pending, but the commands stay queued
    // for a later call.
    if (!lock.IsLocked()) return "";
    std::string commands;
    for (const std::string& pending : pendingCommands_) commands += pending + "\n";
    gResendCount += static_cast<int32_t>(pendingCommands_.size());
    if (origin_ && Index().held.erase(this) > 0) {
        // Listed again by when it was heard from; the next request of its kind trims the kind.
        Index().byHeard[static_cast<int>(*origin_)].emplace(heard_, this);
    }
    pendingCommands_.clear();
    return commands;
}

int RoomInfo::GetPendingCommandCount() const {
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return 0;
    return static_cast<int>(pendingCommands_.size());
}

void RoomInfo::Init() {
    Rooms();
    gResendCount = 0;
    gDroppedRooms = 0;
}

RoomInfo* RoomInfo::GetAt(int index) { return Rooms().GetAt(index); }

std::optional<RoomInfo> RoomInfo::GetCopyAt(int index) {
    // Held from the lookup to the end of the copy, so FindOrAdd on another thread can't destroy
    // the record in between.
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return std::nullopt;
    RoomInfo* record = Rooms().GetAt(index);
    if (record == nullptr) return std::nullopt;
    return *record;
}

void RoomInfo::InsertInOrder(RoomInfo* room) {
    std::vector<RoomInfo*>& records = Rooms().Records();
    // After every equal name: the order repeated neighbour swaps give.
    auto at = std::upper_bound(
        records.begin(), records.end(), room,
        [](const RoomInfo* a, const RoomInfo* b) { return a->bldgRoom_ < b->bldgRoom_; });
    records.insert(at, room);
}

void RoomInfo::Add(RoomInfo* room) {
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return;
    // origin_ is left as it is: a record built by the public constructor has none, so it never
    // enters byHeard or held, and TrimKind and Clear don't delete it.
    InsertInOrder(room);
    Index().byKey[NoCaseKey(room->key_)].push_back(room);
}

RoomInfo* RoomInfo::FindByKey(const std::string& key) {
    const std::string indexKey = NoCaseKey(key);
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return nullptr;
    return FirstInIndex(Index().byKey, indexKey);
}

void RoomInfo::Destroy(RoomInfo* room) {
    std::vector<RoomInfo*>& records = Rooms().Records();
    // The record must be listed and have an origin_; neither is tested here. The index steps below
    // read key_, origin_ and heard_ from the record, so the delete comes last.
    records.erase(std::find(records.begin(), records.end(), room));
    UnlistFromIndex(Index().byKey, NoCaseKey(room->key_), room);
    Index().byHeard[static_cast<int>(*room->origin_)].erase(room->heard_);
    Index().held.erase(room);
    delete room;
}

void RoomInfo::TrimKind(Origin origin) {
    std::map<uint64_t, RoomInfo*>& kind = Index().byHeard[static_cast<int>(origin)];
    // Destroy takes the record out of this same map, which is what ends the loop, and begin is
    // read anew each time. With 21 refusals against a bound of 20, the one with the lowest stamp
    // goes and 20 remain. Held records are not in the map and so don't count.
    while (kind.size() > static_cast<size_t>(BoundOf(origin))) {
        RoomInfo* oldest = kind.begin()->second;
        if (origin != Origin::kRefusal) ++gDroppedRooms;
        Destroy(oldest);
    }
}

RoomInfo* RoomInfo::FindOrAdd(const RoomInfo& fresh, Origin origin, bool* added) {
    // Set before the lock is tried, so a failed lock also reports nothing added.
    if (added != nullptr) *added = false;
    const std::string indexKey = NoCaseKey(fresh.key_);
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return nullptr;
    RoomIndex& index = Index();
    RoomInfo* room = FirstInIndex(index.byKey, indexKey);
    if (room == nullptr) {
        room = new RoomInfo(fresh);
        room->origin_ = origin;
        InsertInOrder(room);
        index.byKey[indexKey].push_back(room);
        if (added != nullptr) *added = true;
    } else if (room->origin_) {
        // Leaves byHeard by its old kind and stamp, before either changes; otherwise the old entry
        // would stay behind and could outlive the record. A refused record later seen as kProven
        // thus moves from the refusal map to the proven one, while a proven one seen as a refusal
        // stays proven.
        index.byHeard[static_cast<int>(*room->origin_)].erase(room->heard_);
        if (Rank(origin) > Rank(*room->origin_)) room->origin_ = origin;
    }
    // A caller's record found by its key is returned with no stamp and no trim.
    if (!room->origin_) return room;
    // A held record gets the new stamp too, so that TakePendingCommands later lists it by this
    // contact rather than an older one.
    room->heard_ = ++index.lastHeard;
    if (index.held.count(room) != 0) return room;
    index.byHeard[static_cast<int>(*room->origin_)].emplace(room->heard_, room);
    // The record just heard from is the newest of its kind and never the one dropped.
    TrimKind(*room->origin_);
    return room;
}

int64_t RoomInfo::GetDroppedCount() { return gDroppedRooms.load(); }

void RoomInfo::QueueResendForRoom(const std::string& tournament, const std::string& division,
                                  const std::string& room, const std::string& round) {
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return;
    // QueueResend takes the lock again on the same thread, so the lock must allow that. It changes
    // byHeard and held but not this list, so the loop's iterators stay valid.
    for (RoomInfo* machine : Rooms().Records()) {
        if (EqualsNoCase(machine->room_, room)) {
            machine->QueueResend(tournament, division, room, round);
        }
    }
}

RoomInfo* RoomInfo::FindByTDRR(const std::string& tournament, const std::string& division,
                               const std::string& room, const std::string& round) {
    return Rooms().Find([&](const RoomInfo& r) {
        return EqualsNoCase(r.tournament_, tournament) && EqualsNoCase(r.division_, division) &&
               EqualsNoCase(r.room_, room) && EqualsNoCase(r.round_, round);
    });
}

std::vector<RoomInfo*> RoomInfo::Clear() {
    std::vector<RoomInfo*> callers;
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return callers;
    RoomIndex& index = Index();
    // A caller's record may be gone already (a test's), so it is never read here: the
    // registry's own are the ones it lists by when they were heard from or holds.
    std::unordered_set<RoomInfo*> own = index.held;
    index.held.clear();
    // Each record FindOrAdd made is either in held or in one of these maps, so both together give
    // all that must be freed.
    for (auto& kind : index.byHeard) {
        for (const auto& [heard, room] : kind) own.insert(room);
        kind.clear();
    }
    for (RoomInfo* room : Rooms().Records()) {
        if (own.count(room) == 0) callers.push_back(room);
    }
    // Freed while the list still points to them; the lock held across both steps keeps other
    // registry calls from walking it before it is emptied.
    for (RoomInfo* room : own) delete room;
    Rooms().Clear();
    index.byKey.clear();
    return callers;
}

RHMutex* RoomInfo::GetMutex() { return Rooms().Mutex(); }

void RoomInfo::SetLockWait(int ms) { Rooms().SetLockWait(ms); }
