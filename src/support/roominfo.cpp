#include "support/roominfo.h"

#include <algorithm>

#include "support/registry.h"
#include "support/textcompare.h"
#include "support/urlencode.h"

std::atomic<int32_t> gResendCount{0};

namespace {

Registry<RoomInfo>& Rooms() {
    static Registry<RoomInfo> registry("RoomInfo");
    return registry;
}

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
void RoomInfo::SetKey(const std::string& key) { Rooms().WriteField(key_, key); }
std::string RoomInfo::GetBldgRoom() const { return Rooms().ReadField(bldgRoom_); }
void RoomInfo::SetBldgRoom(const std::string& bldgRoom) { Rooms().WriteField(bldgRoom_, bldgRoom); }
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
}

std::string RoomInfo::TakePendingCommands() {
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return "";
    std::string commands;
    for (const std::string& pending : pendingCommands_) commands += pending + "\n";
    gResendCount += static_cast<int32_t>(pendingCommands_.size());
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
}

RoomInfo* RoomInfo::GetAt(int index) { return Rooms().GetAt(index); }

std::optional<RoomInfo> RoomInfo::GetCopyAt(int index) {
    RegistryLock lock = Rooms().Lock();
    if (!lock.IsLocked()) return std::nullopt;
    RoomInfo* record = Rooms().GetAt(index);
    if (record == nullptr) return std::nullopt;
    return *record;
}

void RoomInfo::Add(RoomInfo* room) {
    Registry<RoomInfo>& registry = Rooms();
    RegistryLock lock = registry.Lock();
    if (!lock.IsLocked()) return;
    std::vector<RoomInfo*>& records = registry.Records();
    records.push_back(room);
    // A stable sort gives the order of repeated neighbour swaps: equal names keep their order.
    std::stable_sort(records.begin(), records.end(), [](const RoomInfo* a, const RoomInfo* b) {
        return a->bldgRoom_ < b->bldgRoom_;
    });
}

RoomInfo* RoomInfo::FindByKey(const std::string& key) {
    return Rooms().Find([&](const RoomInfo& r) { return EqualsNoCase(r.key_, key); });
}

RoomInfo* RoomInfo::FindByTDRR(const std::string& tournament, const std::string& division,
                               const std::string& room, const std::string& round) {
    return Rooms().Find([&](const RoomInfo& r) {
        return EqualsNoCase(r.tournament_, tournament) && EqualsNoCase(r.division_, division) &&
               EqualsNoCase(r.room_, room) && EqualsNoCase(r.round_, round);
    });
}

void RoomInfo::Clear() { Rooms().Clear(); }

RHMutex* RoomInfo::GetMutex() { return Rooms().Mutex(); }

void RoomInfo::SetLockWait(int ms) { Rooms().SetLockWait(ms); }
