#include "support/tdrrinfo.h"

#include <algorithm>

#include "support/registry.h"
#include "support/textcompare.h"
#include "weblib/logger.h"

namespace {

Registry<TDRRInfo>& Games() {
    static Registry<TDRRInfo> registry("TDRRInfo");
    return registry;
}

bool IsTeamIndex(int i) { return i >= 0 && i < TDRRInfo::kTeams; }

}  // namespace

TDRRInfo::TDRRInfo(const std::string& tournament, const std::string& division,
                   const std::string& room, const std::string& round, const std::string& key4server,
                   int32_t tdrri)
    : tournament_(tournament),
      division_(division),
      room_(room),
      round_(round),
      key4server_(key4server),
      tdrri_(tdrri) {}

std::string TDRRInfo::GetTournament() const { return Games().ReadField(tournament_); }
std::string TDRRInfo::GetDivision() const { return Games().ReadField(division_); }
std::string TDRRInfo::GetRoom() const { return Games().ReadField(room_); }
std::string TDRRInfo::GetRound() const { return Games().ReadField(round_); }
std::string TDRRInfo::GetKey4Server() const { return Games().ReadField(key4server_); }
int32_t TDRRInfo::GetTdrri() const { return Games().ReadField(tdrri_); }
int32_t TDRRInfo::GetQuestion() const { return Games().ReadField(question_); }
std::string TDRRInfo::GetQuestionText() const { return std::to_string(GetQuestion()); }
void TDRRInfo::SetQuestion(int32_t question) { Games().WriteField(question_, question); }
bool TDRRInfo::IsDone() const { return Games().ReadField(done_); }
void TDRRInfo::SetDone(bool done) { Games().WriteField(done_, done); }
bool TDRRInfo::IsDataOk() const { return Games().ReadField(dataOk_); }
void TDRRInfo::SetDataOk(bool ok) { Games().WriteField(dataOk_, ok); }
int32_t TDRRInfo::GetTeamCount() const { return Games().ReadField(teamCount_); }
void TDRRInfo::SetTeamCount(int32_t count) { Games().WriteField(teamCount_, count); }
int64_t TDRRInfo::GetGameTime() const { return Games().ReadField(gameTime_); }
void TDRRInfo::SetGameTime(int64_t time) { Games().WriteField(gameTime_, time); }
bool TDRRInfo::IsSelected() const { return Games().ReadField(selected_); }
void TDRRInfo::SetSelected(bool selected) { Games().WriteField(selected_, selected); }
std::string TDRRInfo::GetInformation() const { return Games().ReadField(information_); }
void TDRRInfo::SetInformation(const std::string& text) { Games().WriteField(information_, text); }

void TDRRInfo::SetTeamName(int i, const std::string& name) {
    if (!IsTeamIndex(i)) {
        LogCritical("Illegal team # %d %s", i, name.c_str());
        return;
    }
    Games().WriteField(teamName_[i], name);
}

void TDRRInfo::SetReplayed(int64_t gameTime, bool counted, const std::vector<std::string>& names,
                           const std::vector<int32_t>& scores) {
    RegistryLock lock = Games().Lock();
    if (!lock.IsLocked()) return;
    gameTime_ = gameTime;
    if (!counted) return;
    teamCount_ = static_cast<int32_t>(names.size());
    for (size_t i = 0; i < names.size() && i < scores.size(); ++i) {
        if (!IsTeamIndex(static_cast<int>(i))) {
            LogCritical("Illegal team # %d %s", static_cast<int>(i), names[i].c_str());
            continue;
        }
        teamName_[i] = names[i];
        teamScore_[i] = scores[i];
    }
}

void TDRRInfo::SetTeamScore(int i, int32_t score) {
    if (!IsTeamIndex(i)) {
        LogCritical("Illegal team # %d %d", i, score);
        return;
    }
    Games().WriteField(teamScore_[i], score);
}

std::string TDRRInfo::GetTeamName(int i) const {
    if (!IsTeamIndex(i)) {
        LogCritical("Illegal team # %d", i);
        return "";
    }
    return Games().ReadField(teamName_[i]);
}

int32_t TDRRInfo::GetTeamScore(int i) const {
    if (!IsTeamIndex(i)) {
        LogCritical("Illegal team # %d", i);
        return 0;
    }
    return Games().ReadField(teamScore_[i]);
}

std::string TDRRInfo::GetColumnText(int column) const {
    switch (column) {
        case 0:
            return GetTournament();
        case 1:
            return GetDivision();
        case 2:
            return GetRoom();
        case 3:
            return GetRound();
        case 4:
            return GetQuestionText();
        case 7:
            return IsSelected() ? "Y" : "";
        default:
            return "";
    }
}

void TDRRInfo::Init() { Games(); }

TDRRInfo* TDRRInfo::GetAt(int index) { return Games().GetAt(index); }

void TDRRInfo::Add(TDRRInfo* game) { Games().Add(game); }

TDRRInfo* TDRRInfo::FindByTdrri(int32_t tdrri) {
    return Games().Find([&](const TDRRInfo& g) { return g.tdrri_ == tdrri; });
}

TDRRInfo* TDRRInfo::FindByTDRR(const std::string& tournament, const std::string& division,
                               const std::string& room, const std::string& round) {
    return Games().Find([&](const TDRRInfo& g) {
        return EqualsNoCase(g.tournament_, tournament) && EqualsNoCase(g.division_, division) &&
               EqualsNoCase(g.room_, room) && EqualsNoCase(g.round_, round);
    });
}

int32_t TDRRInfo::GetMaxTdrri() {
    Registry<TDRRInfo>& registry = Games();
    RegistryLock lock = registry.Lock();
    if (!lock.IsLocked()) return -1;
    const std::vector<TDRRInfo*>& games = registry.Records();
    if (games.empty()) return -1;
    int32_t highest = games.front()->tdrri_;
    for (const TDRRInfo* g : games) highest = std::max(highest, g->tdrri_);
    return highest;
}

void TDRRInfo::RemoveByTdrri(int32_t tdrri) {
    Games().TakeOut([&](const TDRRInfo& g) { return g.tdrri_ == tdrri; });
}

void TDRRInfo::Clear() { Games().Clear(); }

void TDRRInfo::RetireAll() { Games().RetireAll(); }

RHMutex* TDRRInfo::GetMutex() { return Games().Mutex(); }

void TDRRInfo::SetLockWait(int ms) { Games().SetLockWait(ms); }
