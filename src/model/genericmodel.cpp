/*
 * Keeps the state of one room's quiz and records it as scoring events. Names are stored by team
 * and seat, while scores hang on records found by name, so a quizzer who changes seats within a
 * team keeps the count. A recorded event goes into the table in memory, then to the database
 * through the spool, and then to the server when the controller reports to one. A new quiz gets
 * its games row before the model is reset and its first events are added; a load finds the room's
 * game and then reads its events back. Texts that pass through ReadText and WriteText share one
 * mutex.
 */
#include "model/genericmodel.h"

#include <wx/defs.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "controller/genericcontroller.h"
#include "model/eventspool.h"
#include "model/nazarenemodel.h"
#include "model/roomview.h"
#include "model/scoreeventrequest.h"
#include "model/wesleyanmodel.h"
#include "support/database.h"
#include "support/gamerevisions.h"
#include "support/gametables.h"
#include "support/jobhandler.h"
#include "support/jobinfo.h"
#include "support/myipaddress.h"
#include "support/quiztimestamp.h"
#include "support/sqlstatement.h"
#include "support/textcompare.h"
#include "support/usernotifier.h"
#include "weblib/config.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"
#include "weblib/misc.h"
#include "weblib/programglobals.h"

GenericModel* gModel = nullptr;

namespace {

// Without a configuration object each key reads as empty, so callers handle a missing
// configuration and a missing value in the same way.
std::string ConfigValue(const char* key) { return gConfig ? gConfig->Get(key) : std::string(); }

// The configuration is saved after each value, so a setting is stored as soon as it is changed.
// Without a configuration object the value lives only in the model.
void SaveConfigValue(const char* key, const std::string& value) {
    if (gConfig == nullptr) return;
    gConfig->Set(key, value);
    gConfig->Save();
}

// Narrows the half-open range from begin to end from both sides. "  Red " has size 6; begin stops
// at 2 and end at 5, so substr(2, 3) gives "Red". For a blank text begin runs up to end and the
// result is empty. The casts are needed because isspace is undefined for negative char values.
std::string TrimWhiteSpace(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// Team names that stand for any team of a final round share one name list.
const char* const kPlaceholderPrefixes[] = {"Top 12", "Top 16", "Top 20"};
// The length of each prefix above. An entry of another length would never match, since NameListKey
// compares exactly this many characters.
constexpr size_t kPlaceholderPrefixLength = 6;

// Returns the table's own spelling for a placeholder, so "TOP 16 seed 3" and "top 16" both give
// "Top 16" and reach the same list. Whatever follows the first six characters is ignored. Other
// names, and names shorter than six characters, come back unchanged.
std::string NameListKey(const std::string& teamName) {
    if (teamName.size() < kPlaceholderPrefixLength) return teamName;
    std::string prefix = teamName.substr(0, kPlaceholderPrefixLength);
    for (const char* placeholder : kPlaceholderPrefixes) {
        if (EqualsNoCase(prefix, placeholder)) return placeholder;
    }
    return teamName;
}

const char kWriteEventTitle[] = "Writing Scoring Event to Disk";
// Seconds between two tries of a score-event request.
constexpr int kScoreEventRetrySeconds = 61;
constexpr int kErrorBox = wxOK | wxICON_ERROR | wxCENTRE;

// "<words>\n<SQLite's message>", or the words alone when SQLite gave none.
std::string FailureText(const std::string& message, const char* words) {
    if (message.empty()) return words;
    return std::string(words) + "\n" + message;
}

// The ways a write can end: the bracket did not open, the row is stored, the statement failed, or
// the statement ran but its commit failed. Only kWritten means that the row is in the file.
enum class WriteResult { kNotOpen, kWritten, kRefused, kNotCommitted };

// Runs one writing statement in a bracket of its own. The bracket is closed before this
// returns, so that a message box about a refusal never holds the database lock. SQLite's
// message of a refusal goes to message. A statement that ran but whose commit failed (the
// bracket logged it) wrote nothing: kNotCommitted.
// `run` runs the statement on gDatabase and says whether it succeeded, with SQLite's message.
WriteResult WriteRow(const char* what, const std::function<bool(std::string&)>& run,
                     std::string& message) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Unable to open db %s", GetDatabasePath().c_str());
        return WriteResult::kNotOpen;
    }
    // The statement's outcome is kept before the bracket is closed, and it is tested first below.
    // A failed statement is thus reported with SQLite's message and not taken for a failed commit.
    const bool written = run(message);
    bool committed = db.Close();
    // A null argument flushes every open output stream of the C library, so buffered log lines are
    // written out with the row they belong to.
    std::fflush(nullptr);
    if (!written) return WriteResult::kRefused;
    if (committed) return WriteResult::kWritten;
    LogError("Unable to write db %s\nthe commit failed, the row was not stored", what);
    return WriteResult::kNotCommitted;
}

// A room's own game carries no ignore mark.
const char kNoIgnoreMark[] = "";

// Runs one score-event row on the bracket's connection; the server's rows without their
// statement in the log.
WriteResult WriteEventRow(const EventSpool::Row& row, bool serverSide, std::string& message) {
    // WriteRow calls the function before it returns, so capturing the row and the flag by
    // reference is enough. The outcome travels in the returned flag and the message.
    return WriteRow(
        row.kind == EventSpool::Kind::kInsert ? "insert into quiz" : "update quiz",
        [&](std::string& failure) {
            int code = SQLITE_OK;
            return EventSpool::RunRow(gDatabase, row, code, failure, false, serverSide);
        },
        message);
}

// Invented team names and the names of famous scientists, mathematicians and explorers, for
// demonstrations.
const char* const kDemoTeamNames[] = {
    "Thunder Hawks", "Silver Foxes",  "Red Comets",     "Blue Herons",  "Golden Eagles",
    "Night Owls",    "River Otters",  "Mountain Goats", "Storm Riders", "Prairie Wolves",
    "Iron Lions",    "Swift Falcons", "Lake Pirates",   "Desert Rams",  "Coastal Gulls",
    "Forest Bears",  "Canyon Lynx",   "Harbor Seals",   "Valley Stags", "Summit Ravens",
    "Maple Badgers",
};

const char* const kDemoQuizzerNames[] = {
    "Isaac Newton",
    "Albert Einstein",
    "Marie Curie",
    "Galileo Galilei",
    "Johannes Kepler",
    "Nicolaus Copernicus",
    "Charles Darwin",
    "Michael Faraday",
    "James Clerk Maxwell",
    "Niels Bohr",
    "Max Planck",
    "Werner Heisenberg",
    "Erwin Schrodinger",
    "Paul Dirac",
    "Enrico Fermi",
    "Richard Feynman",
    "Louis Pasteur",
    "Gregor Mendel",
    "Antoine Lavoisier",
    "Robert Boyle",
    "Blaise Pascal",
    "Rene Descartes",
    "Leonhard Euler",
    "Carl Gauss",
    "Bernhard Riemann",
    "Euclid",
    "Archimedes",
    "Pythagoras",
    "Ada Lovelace",
    "Alan Turing",
    "John von Neumann",
    "Emmy Noether",
    "David Hilbert",
    "Srinivasa Ramanujan",
    "Pierre de Fermat",
    "Joseph Fourier",
    "Pierre Laplace",
    "Joseph Lagrange",
    "Gottfried Leibniz",
    "Henri Poincare",
    "Kurt Godel",
    "Georg Cantor",
    "Evariste Galois",
    "Sofia Kovalevskaya",
    "Christopher Columbus",
    "Ferdinand Magellan",
    "Vasco da Gama",
    "Marco Polo",
    "James Cook",
    "Roald Amundsen",
    "Ernest Shackleton",
    "Robert Falcon Scott",
    "Meriwether Lewis",
    "William Clark",
    "Henry Hudson",
    "Zheng He",
    "Ibn Battuta",
    "Leif Erikson",
    "Amerigo Vespucci",
    "Hernando de Soto",
    "David Livingstone",
    "Edmund Hillary",
    "Tenzing Norgay",
    "Neil Armstrong",
    "Yuri Gagarin",
    "Jacques Cousteau",
    "Alexander von Humboldt",
    "Dmitri Mendeleev",
    "Nikola Tesla",
    "Thomas Edison",
    "Alexander Fleming",
    "Edwin Hubble",
    "Lise Meitner",
    "Rosalind Franklin",
    "Tycho Brahe",
    "Christiaan Huygens",
    "Robert Hooke",
    "Antonie van Leeuwenhoek",
    "Carl Linnaeus",
    "Alfred Wegener",
    "Rachel Carson",
};

// Titles of the message boxes.
const char kLineupTitle[] = "Lineup";
const char kDatabaseBusyText[] =
    "the database is busy: another program or the tournament server is writing to it";
const char kNoGameText[] =
    "Nothing was recorded: this room has no quiz yet.\n"
    "Enter the teams with Line Ups; that starts a new quiz.";

// The texts of the rule options in their "OP" events.
const char kOptionQuizOut[] = "QuizOut";
const char kOptionErrorOut[] = "ErrorOut";
const char kOptionFoulOut[] = "FoulOut";
const char kOptionQuizzerDeduct[] = "QuizzerDeduct";
const char kOptionTeamDeduct[] = "TeamDeduct";
// The quiz type recorded with the first rules-method event.
const char kQuizTypeNazarene[] = "NZ";

// A linear search keeps the lists in the order in which names were added. An empty text matches an
// empty entry, so a list holds at most one blank when it is filled through this check.
bool ContainsNoCase(const std::vector<std::string>& list, const std::string& text) {
    for (const std::string& entry : list) {
        if (EqualsNoCase(entry, text)) return true;
    }
    return false;
}

}  // namespace

// ResetQuizData runs again at each new quiz and leaves the machine's settings alone, which is why
// the two are separate steps.
GenericModel::GenericModel() {
    ReadMachineSettings();
    ResetQuizData();
}

GenericModel::~GenericModel() = default;

// Copies the settings from the configuration straight into the fields. The setters for the delays
// and the practice bonus are avoided because they would write the same values back to the
// configuration.
void GenericModel::ReadMachineSettings() {
    WriteText(ipName_, ConfigValue(kConfigTournamentIpName));
    // Has to follow the write above, because the host is read back from the field.
    SetJobServerHost(GetIpName());
    WriteText(tournamentKey_, ConfigValue(kConfigTournamentKey));
    WriteText(bldgRoom_, ConfigValue(kConfigTournamentBldgRoom));
    // The room key marks the games this machine's room window starts; the start-up load
    // looks for them before any controller exists.
    WriteText(key4Server_, ConfigValue(kConfigTournamentKey4Server));

    std::string delay = ConfigValue(kConfigClockDelay);
    // An empty setting keeps the member's initial value. A text that does not start with a number
    // gives 0 from atoi. The unit is tenths of a second, so "150" means 15 seconds.
    if (!delay.empty()) clockDelay_ = std::atoi(delay.c_str());
    delay = ConfigValue(kConfigBonusClockDelay);
    if (!delay.empty()) bonusClockDelay_ = std::atoi(delay.c_str());
    // Only the word for random bonuses selects them; any other text, and a missing setting, falls
    // back to the opposing kind.
    WriteText(practiceBonusType_,
              EqualsNoCase(ConfigValue(kConfigPracticeBonusType), kPracticeBonusRandomly)
                  ? kPracticeBonusRandomly
                  : kPracticeBonusOpposing);
}

// Drops the records, names, seat sets and captains and goes back to the tournament rules. The
// game's identity, its events and the rule options are not touched here: NewQuiz replaces the
// first two itself and carries the options over.
void GenericModel::ResetQuizData() {
    // Every record was made through its map entry.
    for (const auto& [key, slot] : teamRecordSlots_) teamRecords_[slot].reset();
    for (const auto& [key, slot] : quizzerRecordSlots_) quizzerRecords_[slot].reset();
    teamRecordSlots_.clear();
    quizzerRecordSlots_.clear();
    // The caches hold plain pointers into the records just freed, so each one must be cleared. A
    // null pointer alone marks an entry as stale; the names left beside it do no harm because the
    // pointer is tested first.
    for (TeamRecordCache& cached : teamRecordCache_) cached.record = nullptr;
    for (auto& seats : quizzerRecordCache_) {
        for (QuizzerRecordCache& cached : seats) cached.record = nullptr;
    }
    for (int team = 0; team < kMaxTeams; ++team) {
        teamNames_[team].clear();
        for (std::string& name : quizzerNames_[team]) name.clear();
        // A team starts on the seat set that has its own number, and -1 below means that no
        // captain or co-captain has been named.
        seatSets_[team] = team;
        captains_[team] = -1;
        coCaptains_[team] = -1;
    }
    WriteText(rulesMethod_, kRulesTournament);
}

// ---- index checks and record lookup ----

bool GenericModel::IsTeam(int team, const char* operation) {
    // The shared guard for the tables indexed by team. The operation's name goes into the log so
    // that a bad index can be traced to the accessor that got it; callers then return a neutral
    // value or do nothing.
    if (team >= 0 && team < kMaxTeams) return true;
    LogError("Illegal team %d in %s", team, operation);
    return false;
}

bool GenericModel::IsSeat(int team, int seat, const char* operation) {
    if (team >= 0 && team < kMaxTeams && seat >= 0 && seat < kMaxSeats) return true;
    LogError("Illegal team/seat %d %d in %s", team, seat, operation);
    return false;
}

// Looks the name up without regard to case and otherwise makes a record in the first free slot.
// Even a read of an unknown name therefore creates a record. The pointer stays valid until
// ResetQuizData, because records are not moved or dropped before that. Null means that all slots
// are taken.
TeamRecord* GenericModel::FindTeamRecord(const std::string& teamName) {
    std::string key = NoCaseKey(teamName);
    auto found = teamRecordSlots_.find(key);
    if (found != teamRecordSlots_.end()) return teamRecords_[found->second].get();
    for (size_t slot = 0; slot < std::size(teamRecords_); ++slot) {
        if (teamRecords_[slot]) continue;
        teamRecords_[slot] = std::make_unique<TeamRecord>(teamName);
        teamRecordSlots_.emplace(std::move(key), slot);
        return teamRecords_[slot].get();
    }
    return nullptr;
}

// Like FindTeamRecord, it makes the record on first use and returns null when no slot is free.
// Team "Red" with "Ann" gives a key starting with "3:", while "RedA" with "nn" starts with "4:",
// so the two stay apart although the joined letters are the same.
QuizzerRecord* GenericModel::FindQuizzerRecord(const std::string& teamName,
                                               const std::string& name) {
    // The team and the name, each without regard to case; the team's length goes first, so
    // that no other pair of texts makes the same key.
    std::string key = std::to_string(teamName.size()) + ':' + NoCaseKey(teamName) + NoCaseKey(name);
    auto found = quizzerRecordSlots_.find(key);
    if (found != quizzerRecordSlots_.end()) return quizzerRecords_[found->second].get();
    for (size_t slot = 0; slot < std::size(quizzerRecords_); ++slot) {
        if (quizzerRecords_[slot]) continue;
        quizzerRecords_[slot] = std::make_unique<QuizzerRecord>(teamName, name);
        quizzerRecordSlots_.emplace(std::move(key), slot);
        return quizzerRecords_[slot].get();
    }
    return nullptr;
}

// The stored name, untrimmed: accessors called before the first GetTeamName find the record
// made for the name as it was set.
TeamRecord* GenericModel::TeamRecordOf(int team, const char* operation) {
    // The cache spares the key and the map look-up while the name at this index is unchanged.
    // After a rename the comparison fails and the record of the new name is found or made; the old
    // one keeps its scores under the old name. Teams with equal names share one record, as do all
    // teams whose name is still empty.
    if (!IsTeam(team, operation)) return nullptr;
    TeamRecordCache& cached = teamRecordCache_[team];
    if (cached.record != nullptr && cached.team == teamNames_[team]) return cached.record;
    TeamRecord* record = FindTeamRecord(teamNames_[team]);
    cached.team = teamNames_[team];
    cached.record = record;
    return record;
}

QuizzerRecord* GenericModel::QuizzerRecordOf(int team, int seat, const char* operation) {
    if (!IsSeat(team, seat, operation)) return nullptr;
    QuizzerRecordCache& cached = quizzerRecordCache_[team][seat];
    // Both names are compared, because a change of either one leads to another record. When a
    // substitute's name is put on a seat, the next call here misses and switches to the
    // substitute's own counts.
    if (cached.record != nullptr && cached.team == teamNames_[team] &&
        cached.name == quizzerNames_[team][seat]) {
        return cached.record;
    }
    QuizzerRecord* record = FindQuizzerRecord(teamNames_[team], quizzerNames_[team][seat]);
    cached.team = teamNames_[team];
    cached.name = quizzerNames_[team][seat];
    cached.record = record;
    return record;
}

// The copy for the caller is made while the lock is held, so a thread that writes the field at the
// same time cannot leave it half read.
std::string GenericModel::ReadText(const std::string& field) {
    std::lock_guard<std::mutex> lock(textMutex_);
    return field;
}

// The mutex is not recursive. A getter used as the argument is fine, since it has released the
// lock before this function starts, but no getter that uses ReadText may be called while the lock
// is held.
void GenericModel::WriteText(std::string& field, const std::string& value) {
    std::lock_guard<std::mutex> lock(textMutex_);
    field = value;
}

// ---- game identity ----

int64_t GenericModel::GetQuizStartTime() { return quizStartTime_; }
void GenericModel::SetQuizStartTime(int64_t when) { quizStartTime_ = when; }
int GenericModel::GetTdrri() { return tdrri_; }
void GenericModel::SetTdrri(int tdrri) { tdrri_ = tdrri; }
// Numbers below the first tournament game, such as the 0 set before a load and the -1 set after a
// failure, mean that the room has no game.
bool GenericModel::HasGame() { return tdrri_ >= kFirstTournamentGame; }
// The base class loads nothing and answers with the number that also marks a failed load.
// ReadGames and ReadGame do the actual reading for a rule set.
int GenericModel::LoadGames() { return -1; }
int GenericModel::LoadGame() { return -1; }

std::string GenericModel::GetTournament() { return ReadText(tournament_); }

// The program name is rebuilt after the write, because RenameProgram reads the tournament and the
// room back through their getters.
void GenericModel::SetTournament(const std::string& tournament) {
    WriteText(tournament_, tournament);
    RenameProgram();
}

std::string GenericModel::GetDivision() { return ReadText(division_); }
void GenericModel::SetDivision(const std::string& division) { WriteText(division_, division); }
std::string GenericModel::GetIpName() { return ReadText(ipName_); }
void GenericModel::SetIpName(const std::string& ipName) { WriteText(ipName_, ipName); }
std::string GenericModel::GetTournamentKey() { return ReadText(tournamentKey_); }
void GenericModel::SetTournamentKey(const std::string& key) { WriteText(tournamentKey_, key); }
std::string GenericModel::GetRoom() { return ReadText(room_); }

void GenericModel::SetRoom(const std::string& room) {
    WriteText(room_, room);
    RenameProgram();
}

std::string GenericModel::GetRound() { return ReadText(round_); }
void GenericModel::SetRound(const std::string& round) { WriteText(round_, round); }

// The server starts as "RHServer "; only a program started under another name shows the game.
void GenericModel::RenameProgram() {
    // A name shorter than eight characters is compared whole, since substr simply stops at the end
    // of the text. The comparison ignores case.
    if (EqualsNoCase(gProgramName.substr(0, 8), "RHServer")) return;
    char name[kLogEntryLimit];
    // A long tournament or room name is cut to fit the buffer, with room left for the closing
    // zero.
    std::snprintf(name, sizeof name, "RallyHall Tournament %s Room %s ", GetTournament().c_str(),
                  GetRoom().c_str());
    gProgramName = name;
}

void GenericModel::SpareHook() {}

void GenericModel::NotifyView() {
    // The view is touched on the main thread alone; calls from other threads return without doing
    // anything.
    if (!IsMainThread()) return;
    // The pointer is loaded once, so the test and the call work on the same value even if another
    // thread changes the global in between.
    if (RoomView* view = gRoomView.load()) view->RefreshNames();
}

void GenericModel::LoadEvents(int tdrri) {}

int GenericModel::GetHighestTdrri() { return highestTdrri_; }
void GenericModel::SetHighestTdrri(int tdrri) { highestTdrri_ = tdrri; }
std::string GenericModel::GetKey4Server() { return ReadText(key4Server_); }
std::string GenericModel::GetUntakenGameNotice() { return ReadText(untakenGame_); }
void GenericModel::SetKey4Server(const std::string& key) { WriteText(key4Server_, key); }
std::string GenericModel::GetBldgRoom() { return ReadText(bldgRoom_); }
void GenericModel::SetBldgRoom(const std::string& bldgRoom) { WriteText(bldgRoom_, bldgRoom); }
int GenericModel::GetCurrentQuestion() { return currentQuestion_; }
void GenericModel::SetCurrentQuestion(int question) { currentQuestion_ = question; }
bool GenericModel::IsJumpArmed() { return jumpArmed_; }
void GenericModel::SetServerSide(bool serverSide) { serverSide_ = serverSide; }
bool GenericModel::IsServerSide() { return serverSide_; }

// ---- teams and seats ----

std::string GenericModel::GetTeamName(int team) {
    if (!IsTeam(team, "GetTeamName")) return std::string();
    // The trimmed text is stored back, so this getter changes state. Since records are found by
    // the stored name, "Lions " leads to one record before this call and "Lions" to another after
    // it.
    teamNames_[team] = TrimWhiteSpace(teamNames_[team]);
    return teamNames_[team];
}

// The name is stored as given and also offered to the list of known names. Scores are not carried
// over: the next accessor looks for the record of the new name.
void GenericModel::SetTeamName(int team, const std::string& name) {
    if (!IsTeam(team, "SetTeamName")) return;
    teamNames_[team] = name;
    AddTeamName(name);
}

int GenericModel::GetTeamCount() { return teamCount_; }
void GenericModel::SetTeamCount(int count) { teamCount_ = count; }

void GenericModel::SetTeamSeatSet(int team, int seatSet) {
    if (IsTeam(team, "SetTeamSeatSet")) seatSets_[team] = seatSet;
}

int GenericModel::GetTeamSeatSet(int team) {
    return IsTeam(team, "GetTeamSeatSet") ? seatSets_[team] : 0;
}

int GenericModel::GetSeatsPerTeam() { return seatsPerTeam_; }
void GenericModel::SetSeatsPerTeam(int seats) { seatsPerTeam_ = seats; }

std::string GenericModel::GetQuizzerName(int team, int seat) {
    if (!IsSeat(team, seat, "GetQuizzerName")) return std::string();
    for (const auto& names : quizzerNames_) {
        for (const std::string& name : names) {
            if (!name.empty()) return quizzerNames_[team][seat];
        }
    }
    const char* colour = team == 0 ? "Red" : team == 1 ? "Yellow" : "Green";
    return std::string(colour) + " #" + std::to_string(seat + 1);
}

// Setting a name also adds it to the team's name list and, up to the first question, settles the
// starting seats. GetTeamName is used for the list and the comparisons so that they work with the
// trimmed team name.
void GenericModel::SetQuizzerName(int team, int seat, const std::string& name) {
    if (!IsSeat(team, seat, "SetQuizzerName")) return;
    quizzerNames_[team][seat] = name;
    std::string teamName = GetTeamName(team);
    AddNameListQuizzer(teamName, name);
    // Before the quiz has gone past its first question the seat is where the quizzer started.
    if (GetCurrentQuestion() > 1) return;
    // Goes through the records that exist and makes none. If Ann's record has start seat 2 and Bob
    // is now set on seat 2, Bob's record, if there is one, gets 2 and Ann's goes back to -1. A
    // seat therefore has at most one starter in each team.
    for (const auto& [key, slot] : quizzerRecordSlots_) {
        std::unique_ptr<QuizzerRecord>& record = quizzerRecords_[slot];
        if (!record || record->GetName().empty() ||
            !EqualsNoCase(record->GetTeamName(), teamName)) {
            continue;
        }
        if (EqualsNoCase(record->GetName(), name)) {
            record->SetStartSeat(seat);
        } else if (record->GetStartSeat() == seat) {
            record->SetStartSeat(-1);
        }
    }
}

// The quizzer and team accessors from here on follow one pattern. The look-up checks the numbers,
// logs a bad one under the given operation name and may return null; a getter then answers 0 or
// another neutral value, and a setter does nothing.
int GenericModel::GetQuizzerCorrect(int team, int seat) {
    QuizzerRecord* record = QuizzerRecordOf(team, seat, "GetQuizzerCorrect");
    return record ? record->GetCorrect() : 0;
}

void GenericModel::SetQuizzerCorrect(int team, int seat, int value) {
    if (QuizzerRecord* record = QuizzerRecordOf(team, seat, "SetQuizzerCorrect")) {
        record->SetCorrect(value);
    }
}

int GenericModel::GetQuizzerErrors(int team, int seat) {
    QuizzerRecord* record = QuizzerRecordOf(team, seat, "GetQuizzerErrors");
    return record ? record->GetErrors() : 0;
}

void GenericModel::SetQuizzerErrors(int team, int seat, int value) {
    if (QuizzerRecord* record = QuizzerRecordOf(team, seat, "SetQuizzerErrors")) {
        record->SetErrors(value);
    }
}

int GenericModel::GetQuizzerErrorsAlt(int team, int seat) {
    QuizzerRecord* record = QuizzerRecordOf(team, seat, "GetQuizzerErrorsAlt");
    return record ? record->GetErrorsAlt() : 0;
}

void GenericModel::SetQuizzerErrorsAlt(int team, int seat, int value) {
    if (QuizzerRecord* record = QuizzerRecordOf(team, seat, "SetQuizzerErrorsAlt")) {
        record->SetErrorsAlt(value);
    }
}

int GenericModel::GetQuizzerFouls(int team, int seat) {
    QuizzerRecord* record = QuizzerRecordOf(team, seat, "GetQuizzerFouls");
    return record ? record->GetFouls() : 0;
}

void GenericModel::SetQuizzerFouls(int team, int seat, int value) {
    if (QuizzerRecord* record = QuizzerRecordOf(team, seat, "SetQuizzerFouls")) {
        record->SetFouls(value);
    }
}

int GenericModel::GetQuizzerPoints(int team, int seat) {
    QuizzerRecord* record = QuizzerRecordOf(team, seat, "GetQuizzerPoints");
    if (record == nullptr) return 0;
    int correct = record->GetCorrect();
    int errors = record->GetErrors();
    int quizOut = GetQuizOut();
    int deduct = GetQuizzerDeduct();
    // Each correct answer is worth 20 points. The points are worked out afresh from the counts on
    // each call, so a changed option takes effect at once.
    int points = 20 * correct;
    // The bonus needs both the full number of correct answers and no error at all. With a quiz-out
    // of 4, four correct and no error give 80 + 10 = 90, while one error leaves 80 before any
    // deduction.
    if (correct >= quizOut && errors < 1) points += 10;
    // The error that reaches the limit already costs 10 points, hence the + 1. With a limit of 2
    // and three errors the deduction is 10 * (3 - 2 + 1) = 20. Nothing stops the result at zero,
    // so it can be negative.
    if (errors >= deduct) points -= 10 * (errors - deduct + 1);
    return points;
}

// This pair keeps nothing: a value set here is dropped, and the getter answers 0.
void GenericModel::SetQuizzerSpare(int team, int seat, int value) {}
int GenericModel::GetQuizzerSpare(int team, int seat) { return 0; }

void GenericModel::SetQuizzerCounterA(int team, int seat, int value) {
    if (QuizzerRecord* record = QuizzerRecordOf(team, seat, "SetQuizzerCounterA")) {
        record->SetCounterA(value);
    }
}

int GenericModel::GetQuizzerCounterA(int team, int seat) {
    QuizzerRecord* record = QuizzerRecordOf(team, seat, "GetQuizzerCounterA");
    return record ? record->GetCounterA() : 0;
}

void GenericModel::SetQuizzerCounterB(int team, int seat, int value) {
    if (QuizzerRecord* record = QuizzerRecordOf(team, seat, "SetQuizzerCounterB")) {
        record->SetCounterB(value);
    }
}

int GenericModel::GetQuizzerCounterB(int team, int seat) {
    QuizzerRecord* record = QuizzerRecordOf(team, seat, "GetQuizzerCounterB");
    return record ? record->GetCounterB() : 0;
}

int GenericModel::GetTeamScore(int team) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamScore");
    return record ? record->GetScore() : 0;
}

void GenericModel::SetTeamScore(int team, int value) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamScore")) record->SetScore(value);
}

int64_t GenericModel::GetTeamOvertimeValue(int team) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamOvertimeValue");
    return record ? record->GetOvertimeValue() : 0;
}

void GenericModel::SetTeamOvertimeValue(int team, int64_t value) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamOvertimeValue")) {
        record->SetOvertimeValue(value);
    }
}

int GenericModel::GetTeamCorrect(int team) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamCorrect");
    return record ? record->GetCorrect() : 0;
}

void GenericModel::SetTeamCorrect(int team, int value) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamCorrect")) record->SetCorrect(value);
}

int GenericModel::GetTeamErrors(int team) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamErrors");
    return record ? record->GetErrors() : 0;
}

void GenericModel::SetTeamErrors(int team, int value) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamErrors")) record->SetErrors(value);
}

int GenericModel::GetTeamFouls(int team) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamFouls");
    return record ? record->GetFouls() : 0;
}

void GenericModel::SetTeamFouls(int team, int value) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamFouls")) record->SetFouls(value);
}

std::string GenericModel::GetTeamRunningScore(int team, int question) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamRunningScore");
    return record ? record->GetRunningScore(question) : "0";
}

// The number is turned into text and stored by the text version, so both forms end up in the same
// cell of the record.
void GenericModel::SetTeamRunningScore(int team, int question, int score) {
    SetTeamRunningScoreText(team, question, std::to_string(score));
}

void GenericModel::SetTeamRunningScoreText(int team, int question, const std::string& text) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamRunningScoreText")) {
        record->SetRunningScore(question, text);
    }
}

std::string GenericModel::GetTeamPoints(int team, int question) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamPoints");
    return record ? record->GetPoints(question) : "0";
}

void GenericModel::SetTeamPoints(int team, int question, const std::string& text) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamPoints")) {
        record->SetPoints(question, text);
    }
}

void GenericModel::AddTeamPoints(int team, int question, const std::string& text) {
    TeamRecord* record = TeamRecordOf(team, "AddTeamPoints");
    if (record == nullptr) return;
    // The cell holds text, so both values are read as numbers, added and written back: "20" in the
    // cell and "-10" given make "10". A blank or a text without a leading number counts as 0.
    long sum = std::atol(text.c_str()) + std::atol(record->GetPoints(question).c_str());
    record->SetPoints(question, std::to_string(static_cast<int>(sum)));
}

std::string GenericModel::GetQuizzerCell(int team, int seat, int question) {
    QuizzerRecord* record = QuizzerRecordOf(team, seat, "GetQuizzerCell");
    return record ? record->GetCell(question) : std::string();
}

void GenericModel::SetQuizzerCell(int team, int seat, int question, const std::string& text) {
    if (QuizzerRecord* record = QuizzerRecordOf(team, seat, "SetQuizzerCell")) {
        record->SetCell(question, text);
    }
}

int GenericModel::CountQuizzersWithCorrect(int team) {
    // The configured number of seats is capped at the size of the tables, so a larger setting
    // cannot lead to seats that do not exist.
    int seats = std::min(GetSeatsPerTeam(), static_cast<int>(kMaxSeats));
    int count = 0;
    for (int seat = 0; seat < seats; ++seat) {
        if (GetQuizzerCorrect(team, seat) > 0) ++count;
    }
    return count;
}

int GenericModel::GetTeamOverruledChallenges(int team) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamOverruledChallenges");
    return record ? record->GetOverruledChallenges() : 0;
}

void GenericModel::SetTeamOverruledChallenges(int team, int value) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamOverruledChallenges")) {
        record->SetOverruledChallenges(value);
    }
}

std::string GenericModel::GetCaption(int index) { return std::string(); }
// Does nothing in the base class; a jump report has no effect unless a rule set handles it.
void GenericModel::OnJumpReport(const JumpReport& report) {}
void GenericModel::SetJumpArmed(bool armed) { jumpArmed_ = armed; }
void GenericModel::SpareTextHook(const std::string& a, const std::string& b, const std::string& c) {
}

void GenericModel::ClearJumped() {
    for (auto& seats : jumped_) {
        for (unsigned char& flag : seats) flag = 0;
    }
}

void GenericModel::SetJumped(int team, int seat, unsigned char value) {
    if (IsSeat(team, seat, "SetJumped")) jumped_[team][seat] = value;
}

unsigned char GenericModel::HasJumped(int team, int seat) {
    return IsSeat(team, seat, "HasJumped") ? jumped_[team][seat] : 0;
}

// Counts just the flags equal to 1. SetJumped stores the value it is given, so a seat with another
// non-zero value reads as set through HasJumped but is not counted here.
int GenericModel::CountJumped(int team) {
    if (!IsTeam(team, "CountJumped")) return 0;
    int count = 0;
    for (unsigned char flag : jumped_[team]) {
        if (flag == 1) ++count;
    }
    return count;
}

// Only the team is checked. The seat is stored as given, which allows -1 to take the captain away
// again.
void GenericModel::SetCaptain(int team, int seat) {
    if (IsTeam(team, "SetCaptain")) captains_[team] = seat;
}

void GenericModel::SetCoCaptain(int team, int seat) {
    if (IsTeam(team, "SetCoCaptain")) coCaptains_[team] = seat;
}

int GenericModel::GetCaptain(int team) { return IsTeam(team, "GetCaptain") ? captains_[team] : -1; }

int GenericModel::GetCoCaptain(int team) {
    return IsTeam(team, "GetCoCaptain") ? coCaptains_[team] : -1;
}

void GenericModel::SetTeamTimeOuts(int team, int value) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamTimeOuts")) record->SetTimeOuts(value);
}

int GenericModel::GetTeamTimeOuts(int team) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamTimeOuts");
    return record ? record->GetTimeOuts() : 0;
}

void GenericModel::SetTeamInitials(int team, const std::string& initials) {
    if (TeamRecord* record = TeamRecordOf(team, "SetTeamInitials")) record->SetInitials(initials);
}

std::string GenericModel::GetTeamInitials(int team) {
    TeamRecord* record = TeamRecordOf(team, "GetTeamInitials");
    return record ? record->GetInitials() : std::string();
}

void GenericModel::SetQuizMasterInitials(const std::string& initials) {
    quizMasterInitials_ = initials;
}

void GenericModel::SetContentJudgeInitials(const std::string& initials) {
    contentJudgeInitials_ = initials;
}

void GenericModel::SetScoreKeeperInitials(const std::string& initials) {
    scoreKeeperInitials_ = initials;
}

std::string GenericModel::GetQuizMasterInitials() { return quizMasterInitials_; }
std::string GenericModel::GetContentJudgeInitials() { return contentJudgeInitials_; }
std::string GenericModel::GetScoreKeeperInitials() { return scoreKeeperInitials_; }

// Counts the named records of the team and not its seats, so a quizzer who was replaced still
// counts. The record of the empty name, which accessors make for an unnamed seat, is left out.
int GenericModel::CountTeamQuizzers(int team) {
    if (!IsTeam(team, "CountTeamQuizzers")) return 0;
    std::string teamName = GetTeamName(team);
    int count = 0;
    for (const auto& [key, slot] : quizzerRecordSlots_) {
        const QuizzerRecord* record = quizzerRecords_[slot].get();
        if (record && !record->GetName().empty() && EqualsNoCase(record->GetTeamName(), teamName)) {
            ++count;
        }
    }
    return count;
}

// Counts the names that have a record and not the teams in the match. After a rename the old name
// and the new one can both be counted, and so can the empty name.
int GenericModel::CountTeamRecords() { return static_cast<int>(teamRecordSlots_.size()); }

// ---- rule options ----

int GenericModel::GetQuizOut() { return quizOut_; }
int GenericModel::GetErrorOut() { return errorOut_; }
int GenericModel::GetFoulOut() { return foulOut_; }
int GenericModel::GetTeamDeduct() { return teamDeduct_; }
int GenericModel::GetQuizzerDeduct() { return quizzerDeduct_; }
int GenericModel::GetClockDelay() { return clockDelay_; }
int GenericModel::GetBonusClockDelay() { return bonusClockDelay_; }
// The Apply functions only store the value. The matching Set functions further down also record an
// event when the value changes, so they are for a change made during the quiz.
void GenericModel::ApplyQuizOut(int value) { quizOut_ = value; }
void GenericModel::ApplyErrorOut(int value) { errorOut_ = value; }
void GenericModel::ApplyFoulOut(int value) { foulOut_ = value; }
void GenericModel::ApplyQuizzerDeduct(int value) { quizzerDeduct_ = value; }
void GenericModel::ApplyTeamDeduct(int value) { teamDeduct_ = value; }

// Goes back to the defaults without recording anything. NewQuiz compares with the same defaults to
// decide which options need an event.
void GenericModel::ResetRuleOptions() {
    quizOut_ = kDefaultQuizOut;
    errorOut_ = kDefaultErrorOut;
    foulOut_ = kDefaultFoulOut;
    quizzerDeduct_ = kDefaultQuizzerDeduct;
    teamDeduct_ = kDefaultTeamDeduct;
}

// The value is in tenths of a second and is saved at once; ReadMachineSettings picks it up when
// the next model is made.
void GenericModel::SetClockDelay(int tenths) {
    clockDelay_ = tenths;
    SaveConfigValue(kConfigClockDelay, std::to_string(tenths));
}

void GenericModel::SetBonusClockDelay(int tenths) {
    bonusClockDelay_ = tenths;
    SaveConfigValue(kConfigBonusClockDelay, std::to_string(tenths));
}

std::string GenericModel::GetPracticeBonusType() { return ReadText(practiceBonusType_); }

void GenericModel::SetPracticeBonusType(const std::string& type) {
    WriteText(practiceBonusType_, type);
    SaveConfigValue(kConfigPracticeBonusType, type);
}

std::string GenericModel::GetRulesMethod() { return ReadText(rulesMethod_); }
// Stores the method and nothing more, while SetRulesMethod also brings the events into line and
// has the quiz rescored.
void GenericModel::ApplyRulesMethod(const std::string& method) { WriteText(rulesMethod_, method); }

// ---- name lists ----

void GenericModel::AddNameListQuizzer(const std::string& teamName, const std::string& quizzerName) {
    // The brackets create an empty list the first time a key is seen. A name already in it is not
    // added again, so the spelling that came first stays.
    std::vector<std::string>& list = nameList_[NameListKey(teamName)];
    if (!ContainsNoCase(list, quizzerName)) list.push_back(quizzerName);
}

std::vector<std::string> GenericModel::GetNameListQuizzers(const std::string& teamName) {
    std::vector<std::string> list;
    auto found = nameList_.find(NameListKey(teamName));
    if (found != nameList_.end()) list = found->second;
    // The result has at least one entry: an unknown or empty team gives a single blank, so callers
    // may use the first element without a test.
    if (list.empty()) list.emplace_back();
    return list;
}

void GenericModel::ClearNameList() { nameList_.clear(); }

void GenericModel::AddTeamName(const std::string& teamName) {
    // The blank entry goes in before the first name and so stays at the front. After that, adding
    // an empty name finds the blank and changes nothing.
    if (knownTeamNames_.empty()) knownTeamNames_.emplace_back();
    if (!ContainsNoCase(knownTeamNames_, teamName)) knownTeamNames_.push_back(teamName);
}

std::vector<std::string> GenericModel::GetTeamNameList() {
    std::vector<std::string> list = knownTeamNames_;
    // Covers the time before the first name and after ClearTeamNameList, when even the blank entry
    // is missing. The blank goes into the copy, not into the stored list.
    if (list.empty()) list.emplace_back();
    return list;
}

void GenericModel::ClearTeamNameList() { knownTeamNames_.clear(); }

std::string GenericModel::SharedTeamName(const std::string& teamName) {
    return NameListKey(teamName);
}

// ---- events and their rows ----

std::string GenericModel::SeatName(int team, int seat) {
    // Checked without a log entry, because an event's numbers need not name a seat: a sign-off can
    // carry a team number of its own, and an option event carries the option's value. Such events
    // simply get no name. The colour names of GetQuizzerName are not used, so they do not get into
    // the stored events.
    if (team < 0 || team >= kMaxTeams || seat < 0 || seat >= kMaxSeats) return std::string();
    return quizzerNames_[team][seat];
}

// The one way in for new events of the room. It returns the slot in the table, or -1 when there is
// no game or the table did not take the event; in both of those cases nothing is written or sent.
int GenericModel::AddEvent(int question, const std::string& name, int team, int quizzer,
                           const std::string& eventCode) {
    // An event under an index that no game owns would be a match the database does not hold:
    // the audit, the standings and the next new quiz would all read it wrongly.
    if (!HasGame()) {
        TellNoGame(eventCode);
        return -1;
    }
    int slot = events_.addEvent(question, name, team, quizzer, eventCode);
    if (slot < 0) return -1;
    // A recorded event allows the box about the missing quiz to appear again if events are refused
    // later.
    toldNoGame_ = false;
    events_.dump();
    // The event is read back from the table because the table built it from the values given. The
    // spool and the server request then both work from this same copy.
    std::optional<ScoreEvent> event = events_.getEventCopy(slot);
    if (!event) return slot;
    // The spool writes the row now or, while the database is busy, keeps it for later: the
    // window never waits on the file for more than a moment.
    spool_.Write({EventSpool::Kind::kInsert, GetTdrri(), *event, true, {}});
    // Sent whether the spool wrote the row or merely kept it, so a busy database does not delay
    // the server. The event is already in the table by now, which matters because the request
    // carries the digest of the table.
    if (ReportsToServer()) SendScoreEvent(*event);
    return slot;
}

// Each refused event is logged, but the box appears once and then stays away until an event has
// been recorded. Otherwise each further press of a scoring button would bring up another box.
void GenericModel::TellNoGame(const std::string& eventCode) {
    LogError("No quiz to record %s in (game %d): refused", eventCode.c_str(), GetTdrri());
    if (toldNoGame_) return;
    toldNoGame_ = true;
    NotifyUser(kNoGameText, kLineupTitle, kErrorBox, wxOK);
}

bool GenericModel::ReportsToServer() {
    // The pointer is read once, so the null test and the calls after it concern the same
    // controller.
    GenericController* controller = gController;
    return controller != nullptr && controller->IsUseServer() &&
           controller->CanReportTo(GetIpName());
}

void GenericModel::SendScoreEvent(ScoreEvent event) {
    // A model on the server's side receives the rooms' events and does not report them onward.
    if (IsServerSide()) return;
    ScoreEventIdentity identity = ScoreEventIdentityOf(*this);
    if (identity.key4Server.empty()) {
        LogError("bad key4server %s", identity.key4Server.c_str());
    }
    std::string key = ScoreEventRequest::SharedKey();
    // A new random text for each request. It goes into the address and into the expected answer,
    // which ties an answer to this one request.
    std::string nonce = RandomDigitString();
    std::string url = ScoreEventRequest::BuildUrl(identity, event, events_.computeDigest(),
                                                  GetMyIpAddress(identity.host), nonce, key);
    auto job = std::make_unique<JobInfo>();
    // Parameter 0 is the address and parameter 1 the answer that fits it. The answer is worked out
    // here, while the nonce and the key are at hand, so the job can compare texts without knowing
    // either.
    job->SetParm(0, url);
    job->SetParm(1, ScoreEventRequest::ExpectedAnswer(nonce, key));
    // The identity and tournament keys stay out of the log.
    LogInfo("Job Parm: %d->%s", 0, MaskSecretsForLog(url).c_str());
    job->SetWait(kScoreEventRetrySeconds);
    job->SetOrdered(true);
    // The queue owns the job from here on.
    job.release()->Submit(true);
}

int GenericModel::AddEventAt(int question, int team, int seat, const std::string& eventCode) {
    // A question number below 1 is logged and then replaced by 1, so the event is still recorded
    // and not lost.
    if (question < 1) {
        LogError("Illegal question # %d", question);
        question = 1;
    }
    return AddEvent(question, SeatName(team, seat), team, seat, eventCode);
}

// The quizzer argument need not be a seat: SetOption and NewQuiz pass the value of an option in
// it.
int GenericModel::AddNamedEvent(const std::string& name, int team, int quizzer,
                                const std::string& eventCode) {
    return AddEvent(GetCurrentQuestion(), name, team, quizzer, eventCode);
}

int GenericModel::AddSeatEvent(int team, int seat, const std::string& eventCode) {
    return AddEvent(GetCurrentQuestion(), SeatName(team, seat), team, seat, eventCode);
}

int GenericModel::GetEventCount() { return events_.getCount(); }
// Gives access to the stored event itself, and SetRulesMethod changes names through it. The Peek
// functions return const pointers for callers that only read.
ScoreEvent* GenericModel::GetEvent(int slot) { return events_.getEvent(slot); }
const ScoreEvent* GenericModel::PeekEvent(int slot) { return events_.peekEvent(slot); }

std::vector<const ScoreEvent*> GenericModel::PeekEvents() { return events_.peekEvents(); }
void GenericModel::ClearEvents() { events_.clear(); }

bool GenericModel::InsertEvent(const ScoreEvent& event) { return InsertEvent(GetTdrri(), event); }

bool GenericModel::InsertEvent(int tdrri, const ScoreEvent& event) {
    return InsertEvent(tdrri, event, true);
}

// Writes the row directly, without the spool, and leaves the table in memory alone. Callers learn
// from the result whether the row is in the file, whatever showErrors says; that flag only decides
// about the box.
bool GenericModel::InsertEvent(int tdrri, const ScoreEvent& event, bool showErrors) {
    std::string message;
    WriteResult result = WriteEventRow({EventSpool::Kind::kInsert, tdrri, event, showErrors, {}},
                                       IsServerSide(), message);
    // Called after the write's bracket has been closed, so whoever reloads the game because of it
    // can already see a committed row.
    GameRevisions::NoteChanged(tdrri);
    // A locked file is a passing state of a busy server; it is logged, never put in a box.
    if (result == WriteResult::kRefused && showErrors &&
        !EqualsNoCase(message, "database is locked")) {
        NotifyUser(FailureText(message, "Error while writing database."), kWriteEventTitle,
                   kErrorBox, wxOK);
    }
    return result == WriteResult::kWritten;
}

bool GenericModel::UpdateEvent(ScoreEvent& event) { return UpdateEvent(GetTdrri(), event); }

bool GenericModel::UpdateEvent(int tdrri, ScoreEvent& event) {
    return UpdateEvent(tdrri, event, true);
}

bool GenericModel::UpdateEvent(int tdrri, ScoreEvent& event, bool showErrors) {
    // The table holds the room's own quiz, so its digest fits just the events of that game. It is
    // set before the request is sent and before the row is copied, so both carry it. The caller's
    // event is changed too.
    if (tdrri == GetTdrri() && !IsServerSide()) event.setMd5(events_.computeDigest());
    if (ReportsToServer()) SendScoreEvent(event);
    EventSpool::Row row{EventSpool::Kind::kUpdate, tdrri, event, showErrors, {}};
    // The room's own rewrites follow its inserts through the spool, in order, and never hold
    // the window; the server's thread writes the rooms' events directly.
    if (IsMainThread()) return spool_.Write(std::move(row));
    std::string message;
    WriteResult result = WriteEventRow(row, IsServerSide(), message);
    GameRevisions::NoteChanged(tdrri);
    if (result == WriteResult::kRefused && showErrors) {
        NotifyUser(FailureText(message, "Error while updating database."), kWriteEventTitle,
                   kErrorBox, wxOK);
    }
    return result == WriteResult::kWritten;
}

void GenericModel::InsertGame() {
    std::string message;
    WriteResult result = WriteRow(
        "insert into games",
        [this](std::string& failure) {
            return InsertGamesRow(GetTdrri(), GetTournament(), GetDivision(), GetRoom(), GetRound(),
                                  kNoIgnoreMark, GetKey4Server(), failure);
        },
        message);
    // Both results mean that the games row is not in the file. With -1 the model has no game, so
    // AddEvent refuses events that would otherwise belong to a game without a row.
    if (result == WriteResult::kRefused || result == WriteResult::kNotCommitted) {
        SetTdrri(-1);
        NotifyUser(FailureText(message, "Error while writing database."), kWriteEventTitle,
                   kErrorBox, wxOK);
    }
}

// ---- rule options and rules method ----

void GenericModel::SetOption(std::atomic<int>& option, const char* name, int value) {
    // An unchanged value records nothing. A change to 5 of the quiz-out becomes an event named
    // "QuizOut" with team 0 and 5 in the quizzer field. The comparison has to come before the
    // assignment, or no change would ever be seen.
    if (value != option) AddNamedEvent(name, 0, value, kEventOption);
    option = value;
}

void GenericModel::SetQuizOut(int value) { SetOption(quizOut_, kOptionQuizOut, value); }
void GenericModel::SetErrorOut(int value) { SetOption(errorOut_, kOptionErrorOut, value); }
void GenericModel::SetFoulOut(int value) { SetOption(foulOut_, kOptionFoulOut, value); }

void GenericModel::SetQuizzerDeduct(int value) {
    SetOption(quizzerDeduct_, kOptionQuizzerDeduct, value);
}

void GenericModel::SetTeamDeduct(int value) { SetOption(teamDeduct_, kOptionTeamDeduct, value); }

// A quiz that already has a rules event gets the new method written into it, so changing the
// method several times does not pile up events. Only when there is none are the rules event and
// the quiz type added.
void GenericModel::SetRulesMethod(const std::string& method) {
    WriteText(rulesMethod_, method);
    bool found = false;
    // Goes through all slots and not just the first GetEventCount of them; a slot without an event
    // gives null and is passed over.
    for (int slot = 0; slot < ScoreTable::kSlotCount; ++slot) {
        ScoreEvent* event = events_.getEvent(slot);
        if (event != nullptr && SameEventCode(event->getEventCode(), kEventRulesMethod)) {
            event->setName(method);
            found = true;
        }
    }
    if (!found) {
        AddNamedEvent(method, 0, 0, kEventRulesMethod);
        AddNamedEvent(kQuizTypeNazarene, 0, 0, kEventQuizType);
    }
    // Comes last, so that the rescoring sees the new method both in the field and in the events.
    if (GenericController* controller = gController) controller->RescoreAndShow(0);
}

// ---- audit ----

std::string GenericModel::GetAuditReport() { return ReadText(auditReport_); }

// Stops at the first fault and leaves its text for GetAuditReport. The checks run from the single
// questions to the whole: one outcome for each of the questions 1 to 20, no bonus beside a correct
// toss-up, a rules event, no gap in the event numbers, and last the digest.
bool GenericModel::AuditQuiz() {
    // Per question number: counts of the resolving codes and the highest event number + 1.
    constexpr int kQuestions = 250;
    struct QuestionCounts {
        int correct = 0, errors = 0, noJumps = 0, bonusCorrect = 0, bonusErrors = 0;
        int events = 0;
    };
    std::vector<QuestionCounts> counts(kQuestions);
    // Cleared at the start, so a quiz that passes leaves an empty report and not the text of an
    // earlier audit.
    WriteText(auditReport_, "");
    int highestQuestion = 0;
    int eventCount = 0;
    bool rulesMethodFound = false;

    // Read in place: a quiz of a hundred events is audited for every game of the standings.
    for (const ScoreEvent* stored : events_.peekEvents()) {
        const ScoreEvent& event = *stored;
        int question = event.getQuestion();
        highestQuestion = std::max(highestQuestion, question);
        ++eventCount;
        if (question < 0 || question >= kQuestions) continue;  // the table stores none
        QuestionCounts& c = counts[question];
        const std::string& code = event.getEventCode();
        if (SameEventCode(code, kEventTossUpCorrect)) ++c.correct;
        if (SameEventCode(code, kEventTossUpError)) ++c.errors;
        if (SameEventCode(code, kEventNoJump)) ++c.noJumps;
        if (SameEventCode(code, kEventBonusCorrect)) ++c.bonusCorrect;
        if (SameEventCode(code, kEventBonusError)) ++c.bonusErrors;
        if (SameEventCode(code, kEventRulesMethod)) rulesMethodFound = true;
        // Event numbers start at 0 within a question, so the highest one plus 1 is the number of
        // events the question should have.
        c.events = std::max(c.events, event.getEventNumber() + 1);
    }

    auto fail = [this](const std::string& report) {
        WriteText(auditReport_, report);
        return false;
    };
    // Only these twenty questions must have an outcome. Later ones, which a quiz need not reach,
    // count just in the check of the event numbers below.
    for (int p = 1; p <= 20; ++p) {
        const QuestionCounts& q = counts[p];
        int c = q.correct, e = q.errors, j = q.noJumps;
        // Exactly one outcome is allowed. The tests for two of a kind come first, so the pairs
        // below are reached with no count above 1, and the last line only when all three are 0.
        // One correct and one error, for example, give a sum of 2 and end at "A correct and an
        // error?".
        if (c + e + j != 1) {
            if (c >= 2) return fail(FormatText("Question %d: %d toss ups correct", p, c));
            if (e >= 2) return fail(FormatText("Question %d: %d toss up errors", p, e));
            if (j >= 2) return fail(FormatText("Question %d: %d no jumps", p, j));
            if (c + e >= 2) return fail(FormatText("Question %d: A correct and an error?", p));
            if (c + j >= 2) return fail(FormatText("Question %d: Toss up & a no jump?", p));
            if (e + j >= 2) return fail(FormatText("Question %d: An error & a no jump?", p));
            return fail(FormatText("Question %d: No correct toss up/errors or nojump", p));
        }
        // A correct toss-up leaves no bonus to answer, so either bonus result beside it is a
        // contradiction. A bonus after a toss-up error passes.
        if (c > 0 && q.bonusCorrect > 0) {
            return fail(FormatText("Question %d: Bonus Correct & Toss up correct", p));
        }
        if (c > 0 && q.bonusErrors > 0) {
            return fail(FormatText("Question %d: Bonus Error & Toss up Correct", p));
        }
    }
    if (!rulesMethodFound) return fail("Rule Mode not found");
    int numbered = 0;
    for (int question = 0; question <= highestQuestion && question < kQuestions; ++question) {
        // Adds up what the numbering promises, question 0 included. Events numbered 0, 1 and 3
        // promise 4 while 3 were counted, so the totals differ and an event is missing.
        numbered += counts[question].events;
    }
    if (numbered != eventCount) return fail("Missing an event");
    if (!events_.latestDigestIsTables()) return fail("Invalid md5");
    return true;
}

// ---- new quiz and factory ----

bool GenericModel::NewQuiz(const std::string& rulesMethod, const std::string& tournament,
                           const std::string& division, const std::string& room,
                           const std::string& round) {
    // The games row comes first: the model moves to the new game only once the game exists,
    // so that no event is ever recorded under an index without its row.
    int tdrri = -1;
    std::string failure;
    {
        // The wait is limited because the operator's window is waiting too. The bracket ends with
        // this block, so the database is free again before a box about a failure is shown.
        DbBracket db(__FILE__, __LINE__, kWindowDatabaseWaitMs);
        if (!db.IsOpen()) {
            failure = kDatabaseBusyText;
        } else {
            // Another writer cannot take the index between the look-up and the insert: both
            // run in this transaction.
            int next = NextGameNumber();
            // Takes the higher of the file's next number and the one after the highest this model
            // has seen. If the file offers 105 and 110 has been seen, the quiz gets 111, so a
            // known number is not used twice.
            next = std::max(next, GetHighestTdrri() + 1);
            std::string message;
            bool stored = false;
            // A number below the first tournament game is not used. Nothing is inserted then and
            // the message stays empty, which leads to the text about the unreadable games table.
            if (next >= kFirstTournamentGame) {
                stored = InsertGamesRow(next, tournament, division, room, round, kNoIgnoreMark,
                                        GetKey4Server(), message);
            }
            if (!stored) {
                failure = message.empty() ? std::string("the games table cannot be read") : message;
            } else if (!db.Close()) {
                failure = "the database did not store it";
            } else {
                // Reached only after Close has confirmed the commit, so a number here stands for a
                // row that is really in the file.
                tdrri = next;
            }
        }
    }
    std::fflush(nullptr);
    // Up to here the model has not been touched, so after a failure the room still has its former
    // game, names and events.
    if (tdrri < 0) {
        LogError("New quiz %s %s %s %s not started: %s", tournament.c_str(), division.c_str(),
                 room.c_str(), round.c_str(), failure.c_str());
        NotifyUser("Error while writing database.\n" + failure +
                       "\nThe new quiz was not started; nothing was recorded.",
                   kWriteEventTitle, kErrorBox, wxOK);
        return false;
    }

    // The old names and records go first, together with the events below. Records are found by
    // name, so without this a team that plays again would start with its former score.
    ResetQuizData();
    WriteText(tournament_, tournament);
    WriteText(division_, division);
    WriteText(room_, room);
    WriteText(round_, round);
    ClearEvents();
    // Set before the first events are added, because AddNamedEvent records them under the current
    // question.
    SetCurrentQuestion(1);
    SetTdrri(tdrri);
    SetHighestTdrri(tdrri);
    // Needs the steps above. The old events must be gone, or the method would be written into one
    // of them and no new event made; and the new number must be set, or AddEvent would refuse or
    // record under the former game.
    SetRulesMethod(rulesMethod);
    struct Option {
        const char* name;
        int value;
        int defaultValue;
    } options[] = {
        {kOptionQuizOut, GetQuizOut(), kDefaultQuizOut},
        {kOptionErrorOut, GetErrorOut(), kDefaultErrorOut},
        {kOptionFoulOut, GetFoulOut(), kDefaultFoulOut},
        {kOptionQuizzerDeduct, GetQuizzerDeduct(), kDefaultQuizzerDeduct},
        {kOptionTeamDeduct, GetTeamDeduct(), kDefaultTeamDeduct},
    };
    // The options carry over from the quiz before, so each one that differs from its default is
    // recorded for the new game. The Set functions would not do here: they see no change of value
    // and would record nothing.
    for (const Option& option : options) {
        if (option.value != option.defaultValue) {
            AddNamedEvent(option.name, 0, option.value, kEventOption);
        }
    }
    return true;
}

// Picks the rule set by its configured name, ignoring case, with Nazarene when no line is set. An
// unknown name also gives Nazarene, and that choice is saved so that the next start finds a known
// name.
std::unique_ptr<GenericModel> GenericModel::CreateModel() {
    std::string ruleSet = GetConfigLine(kConfigLineMainView).value_or(kRuleSetNazarene);
    if (EqualsNoCase(ruleSet, kRuleSetNazarene)) return std::make_unique<NazareneModel>();
    if (EqualsNoCase(ruleSet, kRuleSetWesleyan)) return std::make_unique<WesleyanModel>();
    SaveConfigValue(kConfigMainView, kRuleSetNazarene);
    return std::make_unique<NazareneModel>();
}

// Draws until it hits a name that no team has. The loop ends only if such a name exists, so the
// list must stay longer than kMaxTeams.
std::string GenericModel::RandomTeamName() {
    constexpr int kCount = sizeof kDemoTeamNames / sizeof kDemoTeamNames[0];
    for (;;) {
        std::string pick = kDemoTeamNames[std::rand() % kCount];
        bool taken = false;
        for (const std::string& name : teamNames_) taken = taken || EqualsNoCase(pick, name);
        if (!taken) return pick;
    }
}

// Works like RandomTeamName but checks the seats of all teams, so the list must hold more names
// than there are seats in the whole match.
std::string GenericModel::RandomQuizzerName() {
    constexpr int kCount = sizeof kDemoQuizzerNames / sizeof kDemoQuizzerNames[0];
    for (;;) {
        std::string pick = kDemoQuizzerNames[std::rand() % kCount];
        bool taken = false;
        for (const auto& seats : quizzerNames_) {
            for (const std::string& name : seats) taken = taken || EqualsNoCase(pick, name);
        }
        if (!taken) return pick;
    }
}

// ---- the rule sets' loaders ----

void GenericModel::LoadNewestQuiz() {
    SetTeamCount(3);
    SetSeatsPerTeam(kMaxSeats);
    ClearEvents();
    ResetRuleOptions();
    // ReadGames takes a game only when its number is above the current one, so starting from 0
    // lets each game of this room count. A number left from before would hide older games.
    SetTdrri(0);
    // Without a game of its own the room keeps no name of a game it had before.
    WriteText(tournament_, "");
    WriteText(division_, "");
    WriteText(room_, "");
    WriteText(round_, "");
    WriteText(untakenGame_, "");
    // The returned number is not used: what counts is the number left in the model, which HasGame
    // tests next.
    LoadGames();
    // Rows stored under an index that no game of this room owns are no quiz of its own.
    if (HasGame()) LoadEvents(GetTdrri());
    // ReadEvents puts rows still kept by the spool after those from the file, whatever their
    // question, so the order is restored once everything is in.
    events_.sort();
}

namespace {

// Logs a failed query and shows it to the operator.
void ReportReadFailure(const SqlStatement& query) {
    const std::string& message = query.ErrorMessage();
    if (message.empty()) {
        LogError("Unable to read db %s", query.Text());
        NotifyUser("Error while reading database.", kLineupTitle, kErrorBox, wxOK);
    } else {
        LogError("Unable to read db %s\n%s", query.Text(), message.c_str());
        NotifyUser("Error while reading database.\n" + message, kLineupTitle, kErrorBox, wxOK);
    }
}

}  // namespace

// Goes through all games in ascending order and takes over each one of this room that is newer
// than the current, so the newest remains at the end. It returns the number then in the model, 0
// when the database did not open, or -1 when the query failed.
int GenericModel::ReadGames() {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Unable to open db %s", GetDatabasePath().c_str());
        return 0;
    }
    bool failed = false;
    std::string newestOther;
    int newestOtherTdrri = 0;
    {
        SqlStatement games("select * from games order by tdrri asc", nullptr);
        const std::string ownKey = GetKey4Server();
        while (games.Next()) {
            int tdrri = games.GetInt("tdrri");
            // Only a game this room started: the server stores every room's games here, and
            // an empty key is no room's (every room that never made a key has it).
            const bool own = tdrri >= kFirstTournamentGame && !ownKey.empty() &&
                             games.GetText("key4server") == ownKey;
            // Suppose this room has 101 and 104 and another room has 107. The model takes 101,
            // then 104, and 107 is merely remembered as the newest of the others.
            if (own && tdrri > GetTdrri()) {
                SetTournament(games.GetText("tournament"));
                SetDivision(games.GetText("division"));
                SetRoom(games.GetText("room"));
                SetRound(games.GetText("round"));
                SetTdrri(tdrri);
            } else if (!own && tdrri >= kFirstTournamentGame && tdrri > newestOtherTdrri) {
                newestOtherTdrri = tdrri;
                // Names are shown as they are: rooms and rounds are often named "Room 10" and
                // "Round 6" already.
                newestOther = games.GetText("room") + ", " + games.GetText("round");
            }
            // Counts the games of all rooms, because they share one series of numbers in the file
            // and NewQuiz numbers its game from this value.
            if (tdrri > GetHighestTdrri()) SetHighestTdrri(tdrri);
        }
        failed = games.Failed();
        // Called while the statement still exists, since the text and the message of the failure
        // come from it.
        if (failed) ReportReadFailure(games);
    }
    // A query that broke off may have left an older game of the room as the current one, so the
    // number is withdrawn and the room has no game.
    if (failed) SetTdrri(-1);
    // The notice is for a room that found no game of its own although the file holds another's. It
    // tells the operator why a game in the file is not shown.
    if (!failed && !HasGame() && newestOtherTdrri > 0) {
        LogInfo("The newest game of the file (%d) is another room's; this room takes none",
                newestOtherTdrri);
        WriteText(untakenGame_, "Not this room's game: " + newestOther);
    }
    return GetTdrri();
}

// Reads the texts of the game whose number the model already has. If no row carries the number,
// texts and number stay as they are and the number is returned; a failed query sets and returns
// -1.
int GenericModel::ReadGame() {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Unable to open db %s", GetDatabasePath().c_str());
        return -1;
    }
    bool failed = false;
    {
        SqlStatement game("select * from games where tdrri=?", nullptr);
        game.Bind(1, GetTdrri());
        while (game.Next()) {
            SetTournament(game.GetText("tournament"));
            SetDivision(game.GetText("division"));
            SetRoom(game.GetText("room"));
            SetRound(game.GetText("round"));
            SetTdrri(game.GetInt("tdrri"));
        }
        failed = game.Failed();
        if (failed) ReportReadFailure(game);
    }
    if (failed) SetTdrri(-1);
    return GetTdrri();
}

// Team and seat numbers of a stored event index the model's tables when the quiz is scored.
bool GenericModel::FitsMatch(const ScoreEvent& event) {
    const std::string code = event.getEventCode();
    int team = event.getTeam();
    bool teamInRange = team >= 0 && team < kMaxTeams;
    // The sign-offs of the officials use team numbers of their own, which are accepted for this
    // code only. With any other code the same number would index the team tables.
    if (SameEventCode(code, kEventSignOff)) {
        teamInRange = teamInRange || team == kSignOffQuizMaster || team == kSignOffContentJudge ||
                      team == kSignOffScoreKeeper;
    }
    // Codes whose quizzer field is a seat (or, for "TN", a seat set) of the team.
    static const char* const kSeatCodes[] = {
        kEventTossUpCorrect, kEventTossUpError, kEventBonusCorrect, kEventBonusError,
        kEventQuizOut,       kEventErrorOut,    kEventFoulOut,      kEventFoul,
        kEventSubstitution,  kEventSetCaptain,  kEventSetCoCaptain, kEventQuizzerName,
        kEventArrived,       kEventLeft,        kEventTeamName,
    };
    // Stays true for codes outside the list, because their quizzer field is not a seat. An option
    // event with 12 in that field is valid even if a team has fewer seats.
    bool seatInRange = true;
    for (const char* seatCode : kSeatCodes) {
        if (SameEventCode(code, seatCode)) {
            seatInRange = event.getQuizzer() >= 0 && event.getQuizzer() < kMaxSeats;
        }
    }
    return teamInRange && seatInRange;
}

// An event whose numbers lie outside the match is not loaded.
bool GenericModel::IsStoredEventInRange(const ScoreEvent& event) {
    if (FitsMatch(event)) return true;
    LogError("Illegal team/seat in stored event, not loaded: %s",
             CutForLog(event.toString()).c_str());
    return false;
}

// Reads the rows of one game, lays the rows still kept by the spool over them and hands the result
// to the table in one go. It does not empty the table first; LoadNewestQuiz does that before it
// loads.
void GenericModel::ReadEvents(int tdrri) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Unable to open db %s", GetDatabasePath().c_str());
        return;
    }
    SqlStatement rows("select * from quiz where tdrri = ? order by question asc,eventnum asc",
                      nullptr);
    rows.Bind(1, tdrri);
    // A quiz is read for every game of the standings: the columns are found once.
    const int questionColumn = rows.Column("question");
    const int eventNumberColumn = rows.Column("eventnum");
    const int nameColumn = rows.Column("name");
    const int teamColumn = rows.Column("team");
    const int quizzerColumn = rows.Column("quizzer");
    const int codeColumn = rows.Column("event");
    const int parm1Column = rows.Column("parm1");
    const int parm2Column = rows.Column("parm2");
    const int timestampColumn = rows.Column("ts");
    const int digestColumn = rows.Column("md5digest");
    std::vector<ScoreEvent> events;
    events.reserve(128);
    while (rows.Next()) {
        int question = rows.GetIntAt(questionColumn);
        // Questions count from 1 here, so a row with 0 or less is passed over without a log entry.
        if (question <= 0) continue;
        ScoreEvent event(
            question, rows.GetIntAt(eventNumberColumn), rows.GetTextAt(nameColumn),
            rows.GetIntAt(teamColumn), rows.GetIntAt(quizzerColumn), rows.GetTextAt(codeColumn),
            rows.GetTextAt(parm1Column), rows.GetTextAt(parm2Column),
            ParseQuizTimestamp(rows.GetTextViewAt(timestampColumn)), rows.GetTextAt(digestColumn));
        if (IsStoredEventInRange(event)) events.push_back(std::move(event));
    }
    // Rows the spool still keeps are part of the quiz all the same.
    for (const EventSpool::Row& kept : spool_.KeptRows(tdrri)) {
        // Within a game the question and the event number together identify an event. A kept row
        // has not reached the file yet, so where both exist it replaces the one from the file.
        auto same = std::find_if(events.begin(), events.end(), [&](const ScoreEvent& e) {
            return e.getQuestion() == kept.event.getQuestion() &&
                   e.getEventNumber() == kept.event.getEventNumber();
        });
        if (same != events.end()) {
            *same = kept.event;
        } else if (kept.kind == EventSpool::Kind::kInsert && kept.event.getQuestion() > 0) {
            events.push_back(kept.event);
        }
    }
    events_.insertEvents(std::move(events));
    // The events read before a failure are already in the table, and the operator is told that the
    // reading broke off.
    if (rows.Failed()) ReportReadFailure(rows);
}

bool GenericModel::WriteKeptEvents(int waitMs) { return spool_.Flush(waitMs); }

size_t GenericModel::CountKeptEvents() { return spool_.KeptCount(); }

void GenericModel::MoveKeptEvents(const std::string& from, const std::string& to) {
    spool_.MoveRows(from, to);
}

EventSpool::Restored GenericModel::KeepEventsIn(const std::string& path, int waitMs) {
    // The path has to be set first, because the restore takes no path of its own and works on the
    // file named here.
    spool_.SetKeptFile(path);
    return spool_.RestoreKeptFile(waitMs);
}

std::string GenericModel::KeptEventsFile() { return spool_.KeptFile(); }

std::string GenericModel::KeptEventsFileFailure() { return spool_.KeptFileFailure(); }

std::string GenericModel::KeptEventsRefusal() { return spool_.DatabaseRefusal(); }
