/*
 * Loads the name-list file into the model's lists and the schedule registry, reading it twice. The
 * first pass computes the digest and counts the pieces; a digest equal to the caller's ends the
 * import there. The second pass empties the model's lists, then trims each piece and sends it by
 * its first field either to the schedule or to the name lists. The caller's digest changes only
 * after a full second pass, so it vouches for a finished import.
 */
#include "controller/namelistimport.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "model/genericmodel.h"
#include "support/csvfield.h"
#include "support/exportimportutils.h"
#include "support/scheduleinfo.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/md5.h"
#include "weblib/misc.h"

namespace {

// Lines are read in pieces of at most this many characters; a longer line counts as several.
constexpr int kLinePiece = 32764;
constexpr size_t kStampLength = 26;
constexpr char kSeparator = ',';
constexpr char kQuote = '"';

// Zero-based field positions in a schedule row. The gap after kFirstTeam holds the other two
// teams, at 6 and 7.
enum ScheduleField {
    kRoundTime = 0,
    kTournament = 1,
    kDivision = 2,
    kRoom = 3,
    kRound = 4,
    kFirstTeam = 5,
    kQuizmaster = 8,
    kContentJudge = 9,
    kScorekeeper = 10,
    kFirstStat = 11,
};

std::string Field(const std::string& line, int index) {
    return GetCsvField(line, index, kSeparator, kQuote);
}

// Blanks, tabs and the line end at both ends of a line.
std::string TrimLine(const char* text) {
    std::string line(text);
    const char* blanks = " \t\r\n";
    size_t begin = line.find_first_not_of(blanks);
    if (begin == std::string::npos) return std::string();
    size_t end = line.find_last_not_of(blanks);
    return line.substr(begin, end - begin + 1);
}

// Round time and room together identify an entry, so a row read again updates the entry instead of
// adding a second one.
void ImportScheduleRow(const std::string& line, int64_t roundTime) {
    std::vector<std::string> teams;
    for (int i = 0; i < 3; ++i) teams.push_back(Field(line, kFirstTeam + i));
    std::vector<std::string> stats;
    // The row sets no count of statistics, so the loop relies on Field giving an empty string past
    // the last one.
    for (int i = kFirstStat;; ++i) {
        std::string stat = Field(line, i);
        if (stat.empty()) break;
        stats.push_back(stat);
    }
    std::string room = Field(line, kRoom);
    ScheduleInfo* entry = ScheduleInfo::Find(roundTime, room);
    if (entry == nullptr) {
        ScheduleInfo::Add(new ScheduleInfo(
            roundTime, Field(line, kTournament), Field(line, kDivision), room, Field(line, kRound),
            teams,
            {Field(line, kQuizmaster), Field(line, kContentJudge), Field(line, kScorekeeper)},
            stats));
        return;
    }
    // Round time and room are not set here, since the entry was found by them.
    entry->SetTournament(Field(line, kTournament));
    entry->SetDivision(Field(line, kDivision));
    entry->SetRound(Field(line, kRound));
    entry->SetQuizmaster(Field(line, kQuizmaster));
    entry->SetContentJudge(Field(line, kContentJudge));
    entry->SetScorekeeper(Field(line, kScorekeeper));
    entry->SetTeams(teams);
    entry->SetStats(stats);
}

void ImportRow(GenericModel& model, const std::string& line) {
    std::string first = Field(line, 0);
    if (IsRoundTimeStamp(first)) {
        int64_t roundTime = RoundTimeOfStamp(first);
        // A stamp that yields no usable time drops the row. It must not fall through to the name
        // rows, or the stamp would become a team name.
        if (roundTime > 0) ImportScheduleRow(line, roundTime);
        return;
    }
    model.AddTeamName(first);
    model.AddNameListQuizzer(first, Field(line, 1));
}

}  // namespace

bool IsRoundTimeStamp(const std::string& field) {
    // The length is compared first, which keeps the fixed indexes inside the string.
    // "2024-03-09-14:30:00.000000" passes; its digits are not examined here.
    return field.size() == kStampLength && field[4] == '-' && field[7] == '-' && field[10] == '-' &&
           field[13] == ':' && field[16] == ':' && field[19] == '.';
}

int64_t RoundTimeOfStamp(const std::string& field) {
    if (!IsRoundTimeStamp(field)) return 0;
    std::tm when{};
    // Each atoi starts at a fixed offset and stops at the next separator. "2024-03-09-14:30" gives
    // year 124, month 2 (counted from 0), day 9, hour 14 and minute 30.
    when.tm_year = std::atoi(field.c_str()) - 1900;
    when.tm_mon = std::atoi(field.c_str() + 5) - 1;
    when.tm_mday = std::atoi(field.c_str() + 8);
    when.tm_hour = std::atoi(field.c_str() + 11);
    when.tm_min = std::atoi(field.c_str() + 14);
    // Dropping the seconds gives all stamps within one minute the same time, and so the same
    // schedule key.
    when.tm_sec = 0;
    // A negative value makes mktime work out itself whether daylight-saving time applies on that
    // date.
    when.tm_isdst = -1;
    time_t made = std::mktime(&when);
    return made == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(made);
}

bool ImportNameList(GenericModel& model, const std::string& dataFolder, std::string* digest) {
    const std::string path = dataFolder + kNameListFileName;
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        LogInfo("Unable to open namelist.0 file %d\n%s", errno, path.c_str());
        return false;
    }

    std::vector<char> piece(kLinePiece + 1);
    MD5Context context;
    MD5Init(&context);
    int pieces = 0;
    while (std::fgets(piece.data(), static_cast<int>(piece.size()), file) != nullptr) {
        // The pieces are hashed untrimmed, line ends included, so even a change in blanks alone
        // leads to a new import.
        MD5Update(&context, piece.data(), std::strlen(piece.data()));
        ++pieces;
    }
    unsigned char sum[16];
    MD5Final(sum, &context);
    const std::string fileDigest = DigestHex(sum);
    // This return comes before the lists are cleared and before the progress window opens, so an
    // unchanged file disturbs neither.
    if (strcasecmp(fileDigest.c_str(), digest->c_str()) == 0) {
        std::fclose(file);
        return true;
    }

    // The second pass uses the same buffer size, so it meets the same pieces and the number runs
    // up to the counted maximum.
    std::rewind(file);
    ProgressSink& progress = CurrentProgressSink();
    progress.Begin("Importing Name Lists", "Importing Name Lists file", pieces);
    model.ClearNameList();
    model.ClearTeamNameList();
    bool cancelled = false;
    int number = 0;
    while (std::fgets(piece.data(), static_cast<int>(piece.size()), file) != nullptr) {
        ++number;
        char text[96];
        std::snprintf(text, sizeof text, "Retrieving NameList and Schedules (%d/%d)", number,
                      pieces);
        // Asked before the row is handled, so the piece on which the cancel arrives is not
        // imported.
        if (!progress.Update(number, text)) {
            cancelled = true;
            break;
        }
        std::string line = TrimLine(piece.data());
        if (!line.empty()) ImportRow(model, line);
    }
    std::fclose(file);
    progress.End();
    if (!cancelled) *digest = fileDigest;
    return true;
}
