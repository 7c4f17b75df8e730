/*
 * Keeps the tournament's settings in memory and moves them to and from the property store.
 * ReadSettings turns stored texts into a Settings value, Replace installs it, and the getters and
 * setters work on that copy under lock_ until a saver writes it out. The building notifications
 * bypass the copy and use the store directly. The same object owns the match model behind gModel,
 * fills the game registry in LoadQuizzes, and in OpenDatabase empties the registries before
 * anything is read from the new file.
 */
#include "model/tournamentmodel.h"

#include <cstdlib>
#include <string>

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

std::string CurrentWebRoot() {
    TournamentModel* model = gTournamentModel;
    return model != nullptr ? model->GetWebRoot() : std::string();
}

std::string DefaultWebRoot() {
    static constexpr char kWebFolder[] = "web";
    // No separator is added here, so the text from GetDataFolder has to end with one.
    return GetDataFolder() + kWebFolder;
}

namespace {

constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

bool IsOn(const std::string& value) { return EqualsNoCase(value, "TRUE"); }

// Reading stops at the first character that is no digit: "12x" gives 12 and an empty text gives 0.
int Number(const std::string& value) { return static_cast<int>(std::atol(value.c_str())); }

std::vector<std::string> ReadList(PropItems& props, const char* sizeKey,
                                  const std::string& entryPrefix) {
    std::vector<std::string> names;
    // An absent, zero or negative size gives an empty list. With size 3 the entries 0, 1 and 2 are
    // read, and one that is absent still takes its place as an empty name.
    int size = Number(props.Get(sizeKey));
    for (int i = 0; i < size; ++i) names.push_back(props.Get(entryPrefix + std::to_string(i)));
    return names;
}

void WriteList(PropItems& props, const char* sizeKey, const std::string& entryPrefix,
               const std::vector<std::string>& names) {
    // ReadList trusts this count alone, so it must match the entries written below: two names
    // store "2" and the entries 0 and 1.
    props.Set(sizeKey, std::to_string(names.size()), true);
    for (size_t i = 0; i < names.size(); ++i) {
        props.Set(entryPrefix + std::to_string(i), names[i], true);
    }
}

}  // namespace

TournamentModel::TournamentModel() {
    matchModel_ = GenericModel::CreateModel();
    matchModel_->SetServerSide(true);
    // gModel only borrows the model; matchModel_ keeps the ownership.
    gModel = matchModel_.get();

    LoadStatItems();
    LoadBldgRooms();

    GetProperties();
    Settings settings = ReadSettings();
    Replace(settings);
    SetDocumentRoot(settings.webRoot);
    // Set last, when the settings are in place. While no model is set, CurrentWebRoot answers an
    // empty text.
    gTournamentModel = this;
}

TournamentModel::~TournamentModel() {
    if (gTournamentModel == this) gTournamentModel = nullptr;
    // The members are destroyed after this body, so gModel is cleared while the match model still
    // exists. The comparison leaves a pointer that another instance has set since.
    if (gModel == matchModel_.get()) gModel = nullptr;
}

PropItems* TournamentModel::GetProperties() {
    // The lock covers both the test and the making, so two threads making the first call get the
    // same store.
    std::lock_guard<std::mutex> guard(propsLock_);
    if (!props_) props_ = std::make_unique<PropItems>(GetDatabasePath());
    return props_.get();
}

// Fills a local value without holding lock_, so getters on other threads do not wait for the
// store. The caller puts the result in place with one Replace.
TournamentModel::Settings TournamentModel::ReadSettings() {
    PropItems& props = *GetProperties();
    Settings s;
    s.autoExport = IsOn(props.Get(kPropAutoExport));
    s.exportTimer = Number(props.Get(kPropExportTimer));
    // The countdown is not read from the store; it starts at the full period, as the web countdown
    // does below.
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
    // The default goes into the settings, not the store. A later SaveWebSettings writes the web
    // root held then, so the key may no longer be empty afterwards.
    if (s.webRoot.empty()) s.webRoot = DefaultWebRoot();
    return s;
}

void TournamentModel::LoadQuizzes(const std::function<void(int done, int total)>& progress) {
    GetProperties();
    int highest = GetMaxGameTdrri(GetDatabasePath());
    // Games that rooms' score events, stored in this file while it loads, listed first.
    int listedByRooms = 0;
    // Progress is reported before the game is read, so numbers without a game count too. With a
    // highest number of 5 the reports run from (2, 5) to (5, 5); a highest number below 2 reports
    // nothing.
    for (int tdrri = 2; tdrri <= highest; ++tdrri) {
        if (progress) {
            progress(tdrri, highest);
        } else {
            ShowOfficeStatus(kStatusLoading, FormatText("Loading Quiz (%d/%d)", tdrri, highest));
        }
        std::string tournament, division, room, round, ignore, key4server;
        if (!GetGame(GetDatabasePath(), tdrri, tournament, division, room, round, ignore,
                     key4server)) {
            continue;
        }
        bool added = false;
        // The outcome is told by three things: a null result, the added flag, and the game number
        // of the entry returned.
        TDRRInfo* listed =
            TDRRInfo::FindOrAdd(tournament, division, room, round, key4server, tdrri, &added);
        if (listed == nullptr || added) continue;
        // The entry was there before this pass but carries the same number, so it is the same game
        // and not a clash. A different number means that two games share the name, and the entry
        // already listed stays.
        if (listed->GetTdrri() == tdrri) {
            ++listedByRooms;
            continue;
        }
        // Two games of the file under one name: the registry knows one of them only.
        LogCritical("ILLEGAL: TDRRInfo FOUND TWICE??? %s,%s,%s,%s,%d", tournament.c_str(),
                    division.c_str(), room.c_str(), round.c_str(), tdrri);
    }
    if (listedByRooms > 0) {
        LogInfo("Loading quizzes: %d games were listed already by the rooms' score events",
                listedByRooms);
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
    // The store is rebound, not replaced, so pointers handed out by GetProperties stay valid. This
    // must come before ReadSettings, which would otherwise read the old file's values.
    GetProperties()->Rebind(GetDatabasePath());
    Settings settings = ReadSettings();
    // Replaces all settings at once, so changes not saved before are dropped and both countdowns
    // restart from the new file's periods.
    Replace(settings);
    LoadStatItems();
    LoadBldgRooms();
}

// ---- settings ----

bool TournamentModel::GetAutoExport() { return Read(&Settings::autoExport); }
// Read and Write take a pointer to the member, so one pair of templates serves the settings. The
// lock is held for one field at a time; two calls in a row are not one step.
void TournamentModel::SetAutoExport(bool on) { Write(&Settings::autoExport, on); }

int TournamentModel::GetExportTimer() { return Read(&Settings::exportTimer); }
void TournamentModel::SetExportTimer(int minutes) {
    // Both fields change under one lock, so no reader sees the new period with the old countdown.
    // Write cannot be called here, as it takes the same non-recursive lock.
    std::lock_guard<std::mutex> guard(lock_);
    settings_.exportTimer = minutes;
    settings_.exportCountdown = minutes;
}

int TournamentModel::GetExportCountdown() { return Read(&Settings::exportCountdown); }
void TournamentModel::SetExportCountdown(int minutes) {
    Write(&Settings::exportCountdown, minutes);
}

bool TournamentModel::GetExportQuizData() { return Read(&Settings::exportQuizData); }
void TournamentModel::SetExportQuizData(bool on) { Write(&Settings::exportQuizData, on); }

bool TournamentModel::GetExportScoreSheets() { return Read(&Settings::exportScoreSheets); }
void TournamentModel::SetExportScoreSheets(bool on) { Write(&Settings::exportScoreSheets, on); }

std::string TournamentModel::GetExportDirectory() { return Read(&Settings::exportDirectory); }
void TournamentModel::SetExportDirectory(const std::string& folder) {
    Write(&Settings::exportDirectory, folder);
}

std::vector<std::string> TournamentModel::GetExportStats() { return Read(&Settings::exportStats); }
void TournamentModel::SetExportStats(const std::vector<std::string>& names) {
    Write(&Settings::exportStats, names);
}

bool TournamentModel::GetSelkinImport() { return Read(&Settings::selkinImport); }
void TournamentModel::SetSelkinImport(bool on) { Write(&Settings::selkinImport, on); }

std::string TournamentModel::GetSelkinDNS() { return Read(&Settings::selkinDNS); }
void TournamentModel::SetSelkinDNS(const std::string& host) { Write(&Settings::selkinDNS, host); }

bool TournamentModel::GetAutoUpdateWeb() { return Read(&Settings::autoUpdateWeb); }
void TournamentModel::SetAutoUpdateWeb(bool on) { Write(&Settings::autoUpdateWeb, on); }

int TournamentModel::GetWebTimer() { return Read(&Settings::webTimer); }
void TournamentModel::SetWebTimer(int minutes) { Write(&Settings::webTimer, minutes); }

int TournamentModel::GetWebCountdown() { return Read(&Settings::webCountdown); }
void TournamentModel::SetWebCountdown(int minutes) { Write(&Settings::webCountdown, minutes); }

std::string TournamentModel::GetWebRoot() { return Read(&Settings::webRoot); }
void TournamentModel::SetWebRoot(const std::string& folder) { Write(&Settings::webRoot, folder); }

std::vector<std::string> TournamentModel::GetWebStats() { return Read(&Settings::webStats); }
void TournamentModel::SetWebStats(const std::vector<std::string>& names) {
    Write(&Settings::webStats, names);
}

// ---- savers ----

void TournamentModel::SetFlag(const std::string& key, bool on) {
    // Goes to the store only; settings_ keeps its value. The savers therefore write what the
    // setters have already put there.
    GetProperties()->Set(key, on ? kTrue : kFalse, true);
}

void TournamentModel::SetNumber(const std::string& key, int value) {
    GetProperties()->Set(key, std::to_string(value), true);
}

void TournamentModel::SetText(const std::string& key, const std::string& value) {
    GetProperties()->Set(key, value, true);
}

void TournamentModel::SaveExportSettings() {
    // The copy gives one consistent set of values and frees lock_ before the store is written. A
    // setter called during the save changes memory only, and its value waits for the next save.
    Settings s = Copy();
    SetFlag(kPropAutoExport, s.autoExport);
    SetNumber(kPropExportTimer, s.exportTimer);
    SetFlag(kPropExportQuizData, s.exportQuizData);
    SetFlag(kPropExportScoreSheets, s.exportScoreSheets);
    SetText(kPropExportDirectory, s.exportDirectory);
    WriteList(*GetProperties(), kPropExportSize, kPropExportStatPrefix, s.exportStats);
}

void TournamentModel::SaveSelkinSettings() {
    Settings s = Copy();
    SetFlag(kPropSelkinImport, s.selkinImport);
    SetText(kPropSelkinDNS, s.selkinDNS);
}

void TournamentModel::SaveWebSettings() {
    // Neither countdown is written by a saver, only the periods.
    Settings s = Copy();
    SetFlag(kPropAutoUpdateWeb, s.autoUpdateWeb);
    SetNumber(kPropWebTimer, s.webTimer);
    SetText(kPropWebRoot, s.webRoot);
    WriteList(*GetProperties(), kPropWebSize, kPropWebStatPrefix, s.webStats);
}

// ---- buildings ----

bool TournamentModel::GetBldgNotify(const std::string& building) {
    // The building's name is put into the key: "Main" gives "/Bldg/Main/notify". There is no copy
    // in memory, so a change counts from the next call without a saver.
    return EqualsNoCase(GetProperties()->Get(FormatText(kPropBldgNotify, building.c_str())), kTrue);
}

void TournamentModel::SetBldgNotify(const std::string& building, bool on) {
    SetFlag(FormatText(kPropBldgNotify, building.c_str()), on);
}

std::string TournamentModel::GetBldgNotifyEmail(const std::string& building) {
    return GetProperties()->Get(FormatText(kPropBldgNotifyEmail, building.c_str()));
}

void TournamentModel::SetBldgNotifyEmail(const std::string& building, const std::string& address) {
    // An empty address is stored as an empty text, which reads back the same as an absent key.
    SetText(FormatText(kPropBldgNotifyEmail, building.c_str()), address);
}
