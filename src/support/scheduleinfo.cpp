/*
 * Holds the scheduled quizzes in a process-wide list and answers lookups on it by time and room,
 * by tournament, division, room and round, or by the next quiz in a room. Lookups hand out
 * pointers to the entries themselves, not copies. A caller can use MarkAll, clear the mark on each
 * entry it still wants and call RemoveMarked to take out the rest; nothing here deletes an entry.
 */
#include "support/scheduleinfo.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "support/registry.h"
#include "weblib/logger.h"

namespace {

Registry<ScheduleInfo>& Schedule() {
    static Registry<ScheduleInfo> registry("ScheduleInfo");
    return registry;
}

std::string Entry(const std::vector<std::string>& list, size_t i) {
    return i < list.size() ? list[i] : std::string();
}

}  // namespace

ScheduleInfo::ScheduleInfo(int64_t roundTime, const std::string& tournament,
                           const std::string& division, const std::string& room,
                           const std::string& round, const std::vector<std::string>& teams,
                           const std::vector<std::string>& officials,
                           const std::vector<std::string>& stats)
    : roundTime_(roundTime),
      tournament_(tournament),
      division_(division),
      room_(room),
      round_(round),
      quizmaster_(Entry(officials, 0)),
      contentJudge_(Entry(officials, 1)),
      scorekeeper_(Entry(officials, 2)),
      stats_(stats) {
    for (size_t i = 0; i < 3; ++i) team_[i] = Entry(teams, i);
}

std::string ScheduleInfo::GetRoundTimeText() const {
    time_t t = static_cast<time_t>(roundTime_);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return "";
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900, so month 0, day 5 and year 124 at 9:07 give
    // 01/05/2024 09:07. The precision in each %2.2d pads with zeros.
    std::snprintf(text, sizeof text, "%2.2d/%2.2d/%4.4d %2.2d:%2.2d", local.tm_mon + 1,
                  local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

bool ScheduleInfo::IsTeamIndex(int i) {
    if (i >= 0 && i < kTeams) return true;
    LogCritical("Illegal team # %d", i);
    return false;
}

std::string ScheduleInfo::GetTeam(int i) const { return IsTeamIndex(i) ? team_[i] : ""; }

void ScheduleInfo::SetTeam(int i, const std::string& name) {
    if (IsTeamIndex(i)) team_[i] = name;
}

void ScheduleInfo::SetTeams(const std::vector<std::string>& teams) {
    for (size_t i = 0; i < teams.size() && i < team_.size(); ++i) team_[i] = teams[i];
}

std::string ScheduleInfo::GetStatsText() const {
    std::string text;
    for (const std::string& name : stats_) {
        // Testing text for empty is enough even when a name is empty, since each entry adds at
        // least its two quotes.
        if (!text.empty()) text += ",";
        text += "\"" + name + "\"";
    }
    return text;
}

void ScheduleInfo::Init() { Schedule(); }

ScheduleInfo* ScheduleInfo::GetAt(int index) { return Schedule().GetAt(index); }

void ScheduleInfo::Add(ScheduleInfo* entry) { Schedule().Add(entry); }

ScheduleInfo* ScheduleInfo::Find(int64_t roundTime, const std::string& room) {
    return Schedule().Find(
        [&](const ScheduleInfo& s) { return s.roundTime_ == roundTime && s.room_ == room; });
}

void ScheduleInfo::Remove(int64_t roundTime, const std::string& room) {
    Schedule().TakeOut(
        [&](const ScheduleInfo& s) { return s.roundTime_ == roundTime && s.room_ == room; });
}

ScheduleInfo* ScheduleInfo::FindByTDRR(const std::string& tournament, const std::string& division,
                                       const std::string& room, const std::string& round) {
    return Schedule().Find([&](const ScheduleInfo& s) {
        return s.tournament_ == tournament && s.division_ == division && s.room_ == room &&
               s.round_ == round;
    });
}

ScheduleInfo* ScheduleInfo::FindNextInRoom(const std::string& room, int64_t time) {
    Registry<ScheduleInfo>& registry = Schedule();
    RegistryLock lock = registry.Lock();
    if (!lock.IsLocked()) return nullptr;
    ScheduleInfo* next = nullptr;
    for (ScheduleInfo* s : registry.Records()) {
        // An entry starting exactly at time is passed over, so a quiz's own time finds the one
        // after it.
        if (s->room_ != room || s->roundTime_ <= time) continue;
        // The strict comparison keeps the earlier listed of two equal times. For starts 300, 200,
        // 200 and time 100, next goes from the 300 to the first 200 and stays there.
        if (next == nullptr || s->roundTime_ < next->roundTime_) next = s;
    }
    return next;
}

void ScheduleInfo::MarkAll() {
    Registry<ScheduleInfo>& registry = Schedule();
    RegistryLock lock = registry.Lock();
    if (!lock.IsLocked()) return;
    // New entries start unmarked, so those added after this call survive RemoveMarked.
    for (ScheduleInfo* s : registry.Records()) s->mark_ = true;
}

void ScheduleInfo::RemoveMarked() {
    Registry<ScheduleInfo>& registry = Schedule();
    // One hold of the lock covers all the removals, so other registry calls never see the list
    // half cleaned. Each TakeOut removes one entry, and the loop ends when no marked one is left.
    RegistryLock lock = registry.Lock();
    if (!lock.IsLocked()) return;
    // The marked entries themselves go, even when an unmarked entry shares their time and room;
    // they are retired, not freed, since another thread may still hold one.
    while (registry.TakeOut([](const ScheduleInfo& s) { return s.mark_; })) {
    }
}

void ScheduleInfo::RetireAll() { Schedule().RetireAll(); }

RHMutex* ScheduleInfo::GetMutex() { return Schedule().Mutex(); }

void ScheduleInfo::SetLockWait(int ms) { Schedule().SetLockWait(ms); }
