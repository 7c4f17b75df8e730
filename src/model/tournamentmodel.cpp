#include "model/tournamentmodel.h"

#include <unistd.h>

#include <cstdlib>

#include "model/genericmodel.h"
#include "model/tournamentofficeview.h"
#include "support/bldginfo.h"
#include "support/database.h"
#include "support/gametables.h"
#include "support/propitems.h"
#include "support/registrytables.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/textcompare.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/staticfiles.h"

TournamentModel* gTournamentModel = nullptr;

namespace {

constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
constexpr char kWebFolder[] = "/web";

bool IsOn(const std::string& value) { return EqualsNoCase(value, "TRUE"); }

int Number(const std::string& value) { return static_cast<int>(std::atol(value.c_str())); }

std::string WorkingFolder() {
    char buffer[1024];
    if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
    return buffer;
}

std::vector<std::string> ReadList(PropItems& props, const char* sizeKey,
                                  const std::string& entryPrefix) {
    std::vector<std::string> names;
    int size = Number(props.Get(sizeKey));
    for (int i = 0; i < size; ++i) names.push_back(props.Get(entryPrefix + std::to_string(i)));
    return names;
}

void WriteList(PropItems& props, const char* sizeKey, const std::string& entryPrefix,
               const std::vector<std::string>& names) {
    props.Set(sizeKey, std::to_string(names.size()), true);
    for (size_t i = 0; i < names.size(); ++i) {
        props.Set(entryPrefix + std::to_string(i), names[i], true);
    }
}

}  // namespace

TournamentModel::TournamentModel() {
    matchModel_ = GenericModel::CreateModel();
    matchModel_->SetServerSide(true);
    gModel = matchModel_.get();

    LoadStatItems();
    LoadBldgRooms();

    GetProperties();
    Settings settings = ReadSettings();
    {
        std::lock_guard<std::mutex> guard(lock_);
        settings_ = settings;
    }
    SetDocumentRoot(settings.webRoot);
    gTournamentModel = this;
}

TournamentModel::~TournamentModel() {
    if (gTournamentModel == this) gTournamentModel = nullptr;
    if (gModel == matchModel_.get()) gModel = nullptr;
}

PropItems* TournamentModel::GetProperties() {
    std::lock_guard<std::mutex> guard(propsLock_);
    if (!props_) props_ = std::make_unique<PropItems>(GetDatabasePath());
    return props_.get();
}

TournamentModel::Settings TournamentModel::ReadSettings() {
    PropItems& props = *GetProperties();
    Settings s;
    s.autoExport = IsOn(props.Get(kPropAutoExport));
    s.exportTimer = Number(props.Get(kPropExportTimer));
    s.exportCountdown = s.exportTimer;
    s.exportQuizData = IsOn(props.Get(kPropExportQuizData));
    s.exportScoreSheets = IsOn(props.Get(kPropExportScoreSheets));
    s.exportDirectory = props.Get(kPropExportDirectory);
    s.exportStats = ReadList(props, kPropExportSize, kPropExportStatPrefix);
    s.selkinImport = IsOn(props.Get(kPropSelkinImport));
    s.selkinDNS = props.Get(kPropSelkinDNS);
    s.autoUpdateWeb = IsOn(props.Get(kPropAutoUpdateWeb));
    s.webRoot = props.Get(kPropWebRoot);
    s.webTimer = Number(props.Get(kPropWebTimer));
    s.webCountdown = s.webTimer;
    s.webStats = ReadList(props, kPropWebSize, kPropWebStatPrefix);
    if (s.webRoot.empty()) s.webRoot = WorkingFolder() + kWebFolder;
    return s;
}

void TournamentModel::LoadQuizzes() {
    GetProperties();
    int highest = GetMaxGameTdrri(GetDatabasePath());
    for (int tdrri = 2; tdrri <= highest; ++tdrri) {
        ShowOfficeStatus(kStatusLoading, FormatText("Loading Quiz (%d/%d)", tdrri, highest));
        std::string tournament, division, room, round, ignore, key4server;
        if (!GetGame(GetDatabasePath(), tdrri, tournament, division, room, round, ignore,
                     key4server)) {
            continue;
        }
        if (TDRRInfo::FindByTDRR(tournament, division, room, round) != nullptr) {
            LogCritical("ILLEGAL: TDRRInfo FOUND TWICE??? %s,%s,%s,%s,%d", tournament.c_str(),
                        division.c_str(), room.c_str(), round.c_str(), tdrri);
            continue;
        }
        // The registry keeps its games until the process ends.
        TDRRInfo::Add(new TDRRInfo(tournament, division, room, round, key4server, tdrri));
    }
}

void TournamentModel::Reset() {}

void TournamentModel::OpenDatabase() {
    // Nothing of the old file may act on the new one: a game number left in a registry would
    // name another game there.
    TDRRInfo::RetireAll();
    StatInfo::RetireAll();
    BldgInfo::RetireAll();
    ScheduleInfo::RetireAll();
    GetProperties()->Rebind(GetDatabasePath());
    Settings settings = ReadSettings();
    {
        std::lock_guard<std::mutex> guard(lock_);
        settings_ = settings;
    }
    LoadStatItems();
    LoadBldgRooms();
}

// ---- settings ----

bool TournamentModel::GetAutoExport() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.autoExport;
}

void TournamentModel::SetAutoExport(bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.autoExport = on;
}

int TournamentModel::GetExportTimer() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.exportTimer;
}

void TournamentModel::SetExportTimer(int minutes) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.exportTimer = minutes;
    settings_.exportCountdown = minutes;
}

int TournamentModel::GetExportCountdown() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.exportCountdown;
}

void TournamentModel::SetExportCountdown(int minutes) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.exportCountdown = minutes;
}

bool TournamentModel::GetExportQuizData() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.exportQuizData;
}

void TournamentModel::SetExportQuizData(bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.exportQuizData = on;
}

bool TournamentModel::GetExportScoreSheets() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.exportScoreSheets;
}

void TournamentModel::SetExportScoreSheets(bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.exportScoreSheets = on;
}

std::string TournamentModel::GetExportDirectory() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.exportDirectory;
}

void TournamentModel::SetExportDirectory(const std::string& folder) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.exportDirectory = folder;
}

std::vector<std::string> TournamentModel::GetExportStats() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.exportStats;
}

void TournamentModel::SetExportStats(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.exportStats = names;
}

bool TournamentModel::GetSelkinImport() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.selkinImport;
}

void TournamentModel::SetSelkinImport(bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.selkinImport = on;
}

std::string TournamentModel::GetSelkinDNS() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.selkinDNS;
}

void TournamentModel::SetSelkinDNS(const std::string& host) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.selkinDNS = host;
}

bool TournamentModel::GetAutoUpdateWeb() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.autoUpdateWeb;
}

void TournamentModel::SetAutoUpdateWeb(bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.autoUpdateWeb = on;
}

int TournamentModel::GetWebTimer() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.webTimer;
}

void TournamentModel::SetWebTimer(int minutes) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.webTimer = minutes;
}

int TournamentModel::GetWebCountdown() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.webCountdown;
}

void TournamentModel::SetWebCountdown(int minutes) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.webCountdown = minutes;
}

std::string TournamentModel::GetWebRoot() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.webRoot;
}

void TournamentModel::SetWebRoot(const std::string& folder) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.webRoot = folder;
}

std::vector<std::string> TournamentModel::GetWebStats() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_.webStats;
}

void TournamentModel::SetWebStats(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> guard(lock_);
    settings_.webStats = names;
}

// ---- savers ----

void TournamentModel::SetFlag(const std::string& key, bool on) {
    GetProperties()->Set(key, on ? kTrue : kFalse, true);
}

void TournamentModel::SetNumber(const std::string& key, int value) {
    GetProperties()->Set(key, std::to_string(value), true);
}

void TournamentModel::SetText(const std::string& key, const std::string& value) {
    GetProperties()->Set(key, value, true);
}

void TournamentModel::SaveExportSettings() {
    Settings s;
    {
        std::lock_guard<std::mutex> guard(lock_);
        s = settings_;
    }
    SetFlag(kPropAutoExport, s.autoExport);
    SetNumber(kPropExportTimer, s.exportTimer);
    SetFlag(kPropExportQuizData, s.exportQuizData);
    SetFlag(kPropExportScoreSheets, s.exportScoreSheets);
    SetText(kPropExportDirectory, s.exportDirectory);
    WriteList(*GetProperties(), kPropExportSize, kPropExportStatPrefix, s.exportStats);
}

void TournamentModel::SaveSelkinSettings() {
    Settings s;
    {
        std::lock_guard<std::mutex> guard(lock_);
        s = settings_;
    }
    SetFlag(kPropSelkinImport, s.selkinImport);
    SetText(kPropSelkinDNS, s.selkinDNS);
}

void TournamentModel::SaveWebSettings() {
    Settings s;
    {
        std::lock_guard<std::mutex> guard(lock_);
        s = settings_;
    }
    SetFlag(kPropAutoUpdateWeb, s.autoUpdateWeb);
    SetNumber(kPropWebTimer, s.webTimer);
    SetText(kPropWebRoot, s.webRoot);
    WriteList(*GetProperties(), kPropWebSize, kPropWebStatPrefix, s.webStats);
}

// ---- buildings ----

bool TournamentModel::GetBldgNotify(const std::string& building) {
    return EqualsNoCase(GetProperties()->Get(FormatText(kPropBldgNotify, building.c_str())), kTrue);
}

void TournamentModel::SetBldgNotify(const std::string& building, bool on) {
    SetFlag(FormatText(kPropBldgNotify, building.c_str()), on);
}

std::string TournamentModel::GetBldgNotifyEmail(const std::string& building) {
    return GetProperties()->Get(FormatText(kPropBldgNotifyEmail, building.c_str()));
}

void TournamentModel::SetBldgNotifyEmail(const std::string& building, const std::string& address) {
    SetText(FormatText(kPropBldgNotifyEmail, building.c_str()), address);
}
