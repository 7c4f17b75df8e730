/*
 * Moves quiz schedules between CSV files and the ScheduleInfo registry, and makes such files
 * itself from a generated test tournament or the 2008 spreadsheets. An import copies the chosen
 * file beside the schedule in use, reads the copy into ScheduleRow values, and only then swaps the
 * files and updates the registry, so a failure up to that point leaves both as they were. Reading
 * and storing are separate steps for this reason: ReadScheduleRows touches no registry entry,
 * StoreScheduleRows no file. The writers share one field order and one quoting, which the reader's
 * field numbers have to match. Round times pass through ReadRoundTime and FormatRoundTime as local
 * time.
 */
#include "controller/tournamentschedules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "controller/tournamentrefusedlines.h"
#include "model/tournamentofficeview.h"
#include "support/csvfield.h"
#include "support/database.h"
#include "support/scheduleinfo.h"
#include "support/stdiofile.h"
#include "support/textcompare.h"
#include "support/textlinereader.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

// An import writes the "next" file, and the schedule in use becomes the "prev" file when the new
// one takes its place. All three lie in the data folder, so the swap is done by renaming alone.
constexpr char kScheduleFile[] = "namesched.src";
constexpr char kScheduleNext[] = "namesched.next";
constexpr char kSchedulePrev[] = "namesched.prev";
// The progress display's title and message, and the name of the long office work.
constexpr char kLoadingSchedules[] = "Loading Schedules";
// Fields 11 on name the statistics; at most this many are kept.
constexpr int kFirstStatField = 11;
// Fields 11 to 48 leave room for 38 statistics; what stands in later fields is not read.
constexpr int kLastStatField = 48;

constexpr int kTestTeams = 100;
constexpr int kTestQuizzers = 5;
constexpr int kTestRounds = 250;
constexpr int kTestRooms = 250;

// Reads a decimal number at position at of text, up to the first non-digit.
int NumberAt(const std::string& text, size_t at) {
    // The loop gives up once the value passes 100000, so a long run of digits cannot overflow the
    // int: the largest result is 1000009.
    int value = 0;
    for (size_t i = at; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 100000) break;
    }
    return value;
}

// The days of a month of the Gregorian calendar.
int DaysInMonth(int year, int month) {
    // The month is an index into the table, so callers must have checked that it is 1 to 12. By
    // the leap rule 2024 and 2000 have a 29 February, 1900 has none.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The field 5" mat becomes "5"" mat". Quoting every field, even an empty one, lets commas and
// quotes in names pass through GetCsvField without a special case.
std::string Quoted(const std::string& field) {
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// One row with every field quoted, ended by a line feed.
std::string QuotedRow(const std::vector<std::string>& fields) {
    std::string row;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += ',';
        row += Quoted(fields[i]);
    }
    row += '\n';
    return row;
}

// True means only that stdio accepted the bytes; they may still be in its buffer, so a writer also
// needs the result of CloseWritten.
bool WriteAll(FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// Closes a file that was written; false when anything of it did not reach the disk.
bool CloseWritten(StdioFile& file) {
    // The handle is released first so that the StdioFile does not close it a second time. Each
    // call stands before "&& ok", so the flush and the close run even after an earlier error. The
    // file must be open.
    FILE* f = file.release();
    bool ok = std::ferror(f) == 0;
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// The order is that of the field numbers in ReadScheduleRows: 0 the time, 1 to 4 tournament,
// division, room and round, 5 to 7 the teams, 8 to 10 the officials. These are eleven fields, so
// the first name a caller appends lands in field 11, kFirstStatField.
std::vector<std::string> ScheduleRowFields(const std::string& roundTime,
                                           const std::string& tournament,
                                           const std::string& division, const std::string& room,
                                           const std::string& round, const std::string& team1,
                                           const std::string& team2, const std::string& team3,
                                           const std::string& quizmaster, const std::string& judge,
                                           const std::string& scorekeeper) {
    return {roundTime, tournament, division,   room,  round,      team1,
            team2,     team3,      quizmaster, judge, scorekeeper};
}

// The limit of six digits keeps the atoi calls that follow within the range of int. An empty text
// is no number.
bool IsDigits(const std::string& text) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Digits, one of the separators, digits: the two numbers; false otherwise.
bool SplitNumbers(const std::string& text, const char* separators, int& first, int& second) {
    // The split is at the first separator and both sides must be digits throughout: "3-12" gives 3
    // and 12, while "3-12-4" and "3 - 12" fail. On failure the two outputs keep their values.
    const size_t at = text.find_first_of(separators);
    if (at == std::string::npos) return false;
    const std::string left = text.substr(0, at);
    const std::string right = text.substr(at + 1);
    if (!IsDigits(left) || !IsDigits(right)) return false;
    first = std::atoi(left.c_str());
    second = std::atoi(right.c_str());
    return true;
}

// The division of a 2008 source spreadsheet, chosen by its file name.
std::string Division2008(const std::string& path) {
    static const struct {
        const char* file;
        const char* division;
    } kSources[] = {
        {"dnsched.csv", "District Novice"},
        {"dxsched1.csv", "District Experienced"},
        {"dxsched2.csv", "District Experienced"},
        {"lnsched.csv", "Local Novice"},
        {"lxsched.csv", "Local Experienced"},
        {"rasched.csv", "Regional A"},
        {"rbsched.csv", "Regional B"},
    };
    const std::string folder = GetDataFolder() + "q2008/";
    for (const auto& source : kSources) {
        if (EqualsNoCase(path, folder + source.file)) return source.division;
    }
    return "What??";
}

}  // namespace

// Tells four cases apart so that the reader can refuse a mistyped time yet let other lines pass: a
// valid time, the right form with an impossible date or hour, something that starts like a date,
// and no time at all. "2024-02-30-09:00:00.000000" is kNotInCalendar, "2024-6-1" is kMisshapen and
// "Team 1" is kNone. The roundTime output is nonzero only for kRoundTime.
TournamentSchedules::RoundTimeField TournamentSchedules::ReadRoundTime(const std::string& field,
                                                                       int64_t& roundTime) {
    roundTime = 0;
    // The whole form, as the rooms take it: "-" at 4, 7 and 10, ":" at 13 and 16, "." at 19 and
    // digits everywhere else.
    bool form = field.size() == kRoundTimeLength;
    for (size_t i = 0; form && i < field.size(); ++i) {
        const char c = field[i];
        switch (i) {
            case 4:
            case 7:
            case 10:
                form = c == '-';
                break;
            case 13:
            case 16:
                form = c == ':';
                break;
            case 19:
                form = c == '.';
                break;
            default:
                form = std::isdigit(static_cast<unsigned char>(c)) != 0;
        }
    }
    if (!form) {
        // Four digits and a dash: a date, however it goes on.
        const bool dated = field.size() > 5 && IsDigits(field.substr(0, 4)) && field[4] == '-' &&
                           std::isdigit(static_cast<unsigned char>(field[5])) != 0;
        return dated ? RoundTimeField::kMisshapen : RoundTimeField::kNone;
    }
    // The form is established by now, so each number ends at its separator and has no more digits
    // than its place allows.
    const int year = NumberAt(field, 0);
    const int month = NumberAt(field, 5);
    const int day = NumberAt(field, 8);
    const int hour = NumberAt(field, 11);
    const int minute = NumberAt(field, 14);
    const int second = NumberAt(field, 17);
    // The calendar's days, checked here: mktime would move 30 February into March.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return RoundTimeField::kNotInCalendar;
    }
    struct tm when = {};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    // The seconds are checked above but not kept: 09:30:45 gives the same round time as 09:30:00.
    // Times of one minute therefore compare equal when an entry is looked up.
    when.tm_sec = 0;
    // A negative value lets mktime work out whether daylight saving time applies on that day.
    when.tm_isdst = -1;
    const time_t t = std::mktime(&when);
    // Covers mktime's failure value of -1 and also times at or before the epoch, because 0 stands
    // for "no round time" in the results.
    if (t <= 0) return RoundTimeField::kNotInCalendar;
    roundTime = static_cast<int64_t>(t);
    return RoundTimeField::kRoundTime;
}

// Folds every refusal into 0, which no valid time can yield; callers that need the reason use
// ReadRoundTime.
int64_t TournamentSchedules::ParseRoundTime(const std::string& field) {
    int64_t roundTime = 0;
    ReadRoundTime(field, roundTime);
    return roundTime;
}

// The counterpart of ReadRoundTime: local time in the same form, with the fraction fixed at six
// zeros. A time that cannot be converted gives an empty text, which reads back as no round time.
std::string TournamentSchedules::FormatRoundTime(int64_t roundTime) {
    time_t t = static_cast<time_t>(roundTime);
    struct tm local = {};
    if (localtime_r(&t, &local) == nullptr) return "";
    return FormatText("%4.4d-%2.2d-%2.2d-%2.2d:%2.2d:%2.2d.000000", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

bool TournamentSchedules::ImportScheduleCsv(const std::string& path, ScheduleImport* outcome,
                                            ScheduleLineCounts* counts) {
    ScheduleImport ignored;
    ScheduleImport& result = outcome != nullptr ? *outcome : ignored;
    // This outcome holds for every early return that sets no other, including a failed
    // installation near the end.
    result = ScheduleImport::kNotRead;
    ScheduleLineCounts uncounted;
    ScheduleLineCounts& seen = counts != nullptr ? *counts : uncounted;
    seen = ScheduleLineCounts();
    const std::string folder = GetDataFolder();
    const std::string next = folder + kScheduleNext;
    const std::string current = folder + kScheduleFile;
    const std::string previous = folder + kSchedulePrev;

    StdioFile target(std::fopen(next.c_str(), "wb"));
    if (!target) {
        LogError("Unable to write schedule file %s", next.c_str());
        return false;
    }
    StdioFile source(std::fopen(path.c_str(), "rb"));
    if (!source) {
        LogError("Unable to read schedule file %s", path.c_str());
        target.reset();
        std::remove(next.c_str());
        return false;
    }
    int copied = 0;
    bool written = true;
    std::string piece;
    while (written && TextLineReader::ReadPiece(source.get(), kScheduleLineLength, piece)) {
        written = WriteAll(target.get(), piece);
        // Counted with the same piece length as the reader uses, so the two counts can be compared
        // after the copy has been read back.
        ++copied;
    }
    source.reset();
    // CloseWritten comes first in the condition so that the file is closed even when a write has
    // already failed. Data still buffered reaches the file here, before it is opened again for
    // reading.
    written = CloseWritten(target) && written;
    if (!written) {
        // A short copy must never replace the schedule in use.
        LogError("Unable to write schedule file %s", next.c_str());
        std::remove(next.c_str());
        return false;
    }

    // The copy is read whole before anything is replaced: the rooms download "namesched.src"
    // and the registry serves the office, so neither may take a file that is cut short or
    // holds no schedule.
    std::vector<ScheduleRow> rows;
    const int loaded = ReadScheduleRowsAsOfficeWork(next, path, rows, seen.refused);
    // The counts are filled in before the checks, so the caller has them for an import that is
    // turned down as well.
    seen.lines = loaded;
    if (loaded != copied) {
        LogError("Invalid/bad load of schedule file %d %d", loaded, copied);
        std::remove(next.c_str());
        result = ScheduleImport::kIncomplete;
        return false;
    }
    if (rows.empty()) {
        LogError("Schedule file %s holds no schedule line (%d lines); the schedule in use stays",
                 path.c_str(), loaded);
        std::remove(next.c_str());
        result = ScheduleImport::kNoSchedule;
        return false;
    }

    // The old file is moved aside before the new one takes its name, so it can be moved back if
    // that last rename fails. The first two results are not tested because on a first import there
    // is no file to remove or to move.
    std::remove(previous.c_str());
    std::rename(current.c_str(), previous.c_str());
    if (std::rename(next.c_str(), current.c_str()) != 0) {
        LogError("Unable to install schedule file %s", current.c_str());
        std::rename(previous.c_str(), current.c_str());
        return false;
    }
    // Entries that the new file names again are updated in place and lose their mark in
    // StoreScheduleRows; those still marked afterwards are the ones the new file no longer has.
    // The three calls must stay in this order.
    ScheduleInfo::MarkAll();
    StoreScheduleRows(rows);
    ScheduleInfo::RemoveMarked();
    result = ScheduleImport::kImported;
    return true;
}

// Appends to rows without clearing it, and returns the number of lines read, not of rows found:
// name-list lines and refused lines count too. A file that cannot be opened gives 0 lines and 0
// refused. The shownPath names the file the user chose in the log, since path may be the working
// copy.
int TournamentSchedules::ReadScheduleRows(const std::string& path, const std::string& shownPath,
                                          std::vector<ScheduleRow>& rows, int& refused,
                                          const std::function<void(int, int)>& report) {
    refused = 0;
    StdioFile file(std::fopen(path.c_str(), "rb"));
    if (!file) return 0;
    const int count = TextLineReader::CountPieces(file.get(), kScheduleLineLength);

    ProgressSink& progress = CurrentProgressSink();
    progress.BeginOffice(kLoadingSchedules, kLoadingSchedules, count);
    TournamentRefusedLines refusals("Schedule file " + shownPath);
    int line = 0;
    std::string piece;
    while (TextLineReader::ReadPiece(file.get(), kScheduleLineLength, piece)) {
        ++line;
        const std::string text = TextLineReader::StripLineEnd(piece);
        int64_t roundTime = 0;
        const RoundTimeField first = ReadRoundTime(GetCsvField(text, 0, ',', '"'), roundTime);
        if (first == RoundTimeField::kRoundTime) {
            auto field = [&](int i) { return GetCsvField(text, i, ',', '"'); };
            ScheduleRow row;
            row.roundTime = roundTime;
            row.tournament = field(1);
            row.division = field(2);
            row.room = field(3);
            row.round = field(4);
            row.teams = {field(5), field(6), field(7)};
            row.officials = {field(8), field(9), field(10)};
            // Empty fields are skipped, so gaps close up: "Prelims", "", "Finals" in fields 11 to
            // 13 gives two names.
            for (int i = kFirstStatField; i <= kLastStatField; ++i) {
                std::string name = field(i);
                if (!name.empty()) row.stats.push_back(name);
            }
            rows.push_back(std::move(row));
        } else if (first == RoundTimeField::kNotInCalendar) {
            // The rooms would take it for another day, the server for none.
            refusals.Refuse(line, "field 0 is no date and time of the calendar", text);
        } else if (first == RoundTimeField::kMisshapen ||
                   CountCsvFields(text, ',', '"') >= kScheduleRowFields) {
            // A mistyped time would make the row a team of the name lists that the rooms read.
            refusals.Refuse(line, "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000", text);
        }
        // Called before the progress display can stop the loop, so the caller hears of the last
        // line as well. That line has been taken into rows already and is part of the count
        // returned.
        if (report) report(line, count);
        if (!progress.Update(
                line, FormatText("Loading Schedules from %s (%d/%d)", path.c_str(), line, count))) {
            break;
        }
    }
    file.reset();
    progress.End();
    refused = refusals.Count();
    refusals.LogCount(refused, line);
    return line;
}

// The work writes its results into this function's locals and arguments by reference, so it must
// have finished when RunOfficeWork returns.
int TournamentSchedules::ReadScheduleRowsAsOfficeWork(const std::string& path,
                                                      const std::string& shownPath,
                                                      std::vector<ScheduleRow>& rows,
                                                      int& refused) {
    int lines = 0;
    RunOfficeWork(kLoadingSchedules, [&](const OfficeView::OfficeProgress& report) {
        lines = ReadScheduleRows(path, shownPath, rows, refused, report);
    });
    return lines;
}

// Adds and updates but removes nothing; dropping old entries takes the marking around it in
// ImportScheduleCsv.
void TournamentSchedules::StoreScheduleRows(const std::vector<ScheduleRow>& rows) {
    DbBracket db(__FILE__, __LINE__);
    for (const ScheduleRow& row : rows) {
        // Round time and room together identify an entry, which is why neither is set again below.
        // All other values are overwritten, including those the row leaves empty.
        if (ScheduleInfo* entry = ScheduleInfo::Find(row.roundTime, row.room)) {
            entry->SetTournament(row.tournament);
            entry->SetDivision(row.division);
            entry->SetRound(row.round);
            entry->SetQuizmaster(row.officials[0]);
            entry->SetContentJudge(row.officials[1]);
            entry->SetScorekeeper(row.officials[2]);
            entry->SetTeams(row.teams);
            entry->SetStats(row.stats);
            entry->SetMark(false);
        } else {
            ScheduleInfo::Add(new ScheduleInfo(row.roundTime, row.tournament, row.division,
                                               row.room, row.round, row.teams, row.officials,
                                               row.stats));
        }
    }
    // The bracket orders the load against the other users of the database; nothing was
    // written in it, so its close has nothing to report.
    static_cast<void>(db.Close());
}

// Unlike an import, this merges the file into the registry: entries it does not mention stay, and
// a reading stopped midway still stores the rows it had reached.
int TournamentSchedules::LoadSchedules(const std::string& path) {
    std::vector<ScheduleRow> rows;
    int refused = 0;
    const int lines = ReadScheduleRowsAsOfficeWork(path, path, rows, refused);
    StoreScheduleRows(rows);
    return lines;
}

int TournamentSchedules::ExportScheduleCsv(const std::string& path) {
    StdioFile file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        LogError("Unable to write schedule file %s", path.c_str());
        return -1;
    }
    bool written = true;
    for (int i = 0;; ++i) {
        ScheduleInfo* entry = ScheduleInfo::GetAt(i);
        if (entry == nullptr) break;
        // The entry's statistics follow from field 11 on, so the row can be read back by
        // ReadScheduleRows.
        std::vector<std::string> row = ScheduleRowFields(
            FormatRoundTime(entry->GetRoundTime()), entry->GetTournament(), entry->GetDivision(),
            entry->GetRoom(), entry->GetRound(), entry->GetTeam(0), entry->GetTeam(1),
            entry->GetTeam(2), entry->GetQuizmaster(), entry->GetContentJudge(),
            entry->GetScorekeeper());
        for (const std::string& stat : entry->GetStats()) row.push_back(stat);
        // The write stands before "&& written", so later rows are still tried after a failure,
        // while one failure keeps the result false to the end.
        written = WriteAll(file.get(), QuotedRow(row)) && written;
    }
    // The close has to be the first operand: with the operands swapped, a failed write would skip
    // it.
    if (!CloseWritten(file) || !written) {
        LogError("Unable to write schedule file %s", path.c_str());
        return -1;
    }
    return 0;
}

// Writes straight into the schedule file in the data folder, without the copy and swap of an
// import, and leaves the registry alone. The file starts with 500 name lines (100 teams of 5),
// followed by the quizzes.
void TournamentSchedules::GenerateTestTournament() {
    const std::string path = GetDataFolder() + kScheduleFile;
    StdioFile file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        LogError("Unable to write schedule file %s", path.c_str());
        return;
    }
    bool written = true;
    for (int t = 0; t < kTestTeams; ++t) {
        for (int q = 0; q < kTestQuizzers; ++q) {
            written = WriteAll(file.get(), QuotedRow({FormatText("Team %d", t),
                                                      FormatText("Quizzer %d-%d", t, q)})) &&
                      written;
        }
    }

    // Every pair meets once; each goes into the first round in which neither team plays yet,
    // in that round's first free room.
    struct Pair {
        int a = -1;
        int b = -1;
    };
    std::vector<std::vector<Pair>> table(kTestRounds);
    std::vector<std::vector<bool>> plays(kTestRounds, std::vector<bool>(kTestTeams, false));
    std::vector<std::vector<bool>> met(kTestTeams, std::vector<bool>(kTestTeams, false));
    for (int a = 0; a < kTestTeams; ++a) {
        for (int b = 0; b < kTestTeams; ++b) {
            // The inner loop visits each pair in both orders; met, set for both, drops the second.
            if (a == b || met[a][b]) continue;
            bool placed = false;
            for (int r = 0; r < kTestRounds && !placed; ++r) {
                // Team 0 meets team 1 in round 0 and team 2 in round 1; teams 1 and 2 then have to
                // wait for round 2, as one of them is busy in each earlier round. 100 teams make
                // at most 50 quizzes a round, well under the room limit.
                if (plays[r][a] || plays[r][b] || table[r].size() >= kTestRooms) continue;
                table[r].push_back({a, b});
                plays[r][a] = plays[r][b] = true;
                met[a][b] = met[b][a] = true;
                placed = true;
            }
            if (!placed) LogInfo("Unable to add quiz");
        }
    }

    // Starts at 7:30 on 1 June 2006 (tm_mon counts from 0). The loop adds half an hour before it
    // writes, so round 0 is at 8:00.
    struct tm clock = {};
    clock.tm_year = 2006 - 1900;
    clock.tm_mon = 5;
    clock.tm_mday = 1;
    clock.tm_hour = 7;
    clock.tm_min = 30;
    clock.tm_isdst = -1;
    for (int r = 0; r < kTestRounds; ++r) {
        clock.tm_min += 30;
        clock.tm_isdst = -1;
        // Carries the minutes over: 7:60 becomes 8:00. Without it the hour test below would never
        // see the evening.
        std::mktime(&clock);
        // The last round of a day is at 20:30. Round 26 would fall at 21:00 and moves to 7:30 the
        // next day, with mktime carrying the day into the next month where needed.
        if (clock.tm_hour >= 21) {
            clock.tm_mday += 1;
            clock.tm_hour = 7;
            clock.tm_min = 30;
            clock.tm_isdst = -1;
            std::mktime(&clock);
        }
        const std::string roundTime =
            FormatText("%4.4d-%2.2d-%2.2d-%2.2d:%2.2d:%2.2d.000000", clock.tm_year + 1900,
                       clock.tm_mon + 1, clock.tm_mday, clock.tm_hour, clock.tm_min, clock.tm_sec);
        for (size_t k = 0; k < table[r].size(); ++k) {
            const Pair& pair = table[r][k];
            // The position within the round is the room number, so no two quizzes of one round
            // share a room.
            const int room = static_cast<int>(k);
            std::vector<std::string> row = ScheduleRowFields(
                roundTime, "TestTournament 2006", "BigDivision", FormatText("Room %d", room),
                FormatText("Round %d", r), FormatText("Team %d", pair.a),
                FormatText("Team %d", pair.b), "", FormatText("QM %d", room),
                FormatText("CJ %d", room), FormatText("SK %d", room));
            row.push_back("Prelims");
            written = WriteAll(file.get(), QuotedRow(row)) && written;
        }
    }
    if (!CloseWritten(file) || !written) LogError("Unable to write schedule file %s", path.c_str());
}

// Reads a grid in which day and time head the columns and the room stands in the line, left of its
// quizzes. Quizzes are cells holding two team numbers, such as "3-12". The rows are appended to
// "output" in the data folder, so several spreadsheets can be gathered there one after another. A
// quiz that lacks any of its parts is logged and left out without changing the result.
int TournamentSchedules::ConvertScheduleCsv2008(const std::string& path) {
    StdioFile source(std::fopen(path.c_str(), "rb"));
    if (!source) return -1;
    const std::string outputPath = GetDataFolder() + "output";
    StdioFile output(std::fopen(outputPath.c_str(), "ab"));
    if (!output) {
        LogError("Unable to write schedule file %s", outputPath.c_str());
        return -1;
    }
    const std::string division = Division2008(path);
    constexpr int kColumns = 100;
    constexpr int kMaxTeam = 99;

    // Sized one larger than kMaxTeam so that a team number is its own index; entry 0 stays empty.
    std::vector<std::string> teamNames(kMaxTeam + 1);
    std::vector<std::string> lines;
    std::string piece;
    // A first pass gathers the team names from lines that start with a number, since a team may be
    // listed below the quizzes that refer to it. The lines are kept for the second pass.
    while (TextLineReader::ReadPiece(source.get(), kScheduleLineLength, piece)) {
        lines.push_back(TextLineReader::StripLineEnd(piece));
        const std::string& line = lines.back();
        const std::string number = GetCsvField(line, 0, ',', '"');
        if (!IsDigits(number)) continue;
        const int n = std::atoi(number.c_str());
        if (n >= 1 && n <= kMaxTeam) teamNames[n] = GetCsvField(line, 1, ',', '"');
    }
    source.reset();

    // Day and time are kept per column across lines, so a heading applies to every line below it
    // until another replaces it. The room name starts afresh with each line.
    std::vector<std::string> dayName(kColumns);
    std::vector<std::string> timeText(kColumns);
    bool written = true;
    for (const std::string& line : lines) {
        std::string roomName;
        for (int c = 0; c < kColumns; ++c) {
            const std::string field = GetCsvField(line, c, ',', '"');
            if (field.empty() || EqualsNoCase(field, "Bye")) continue;
            if (EqualsNoCase(field, "Wed") || EqualsNoCase(field, "Thur") ||
                EqualsNoCase(field, "Fri") || EqualsNoCase(field, "Sat")) {
                dayName[c] = field;
                continue;
            }
            int first = 0;
            int second = 0;
            // Tested before the team numbers, as only the separator tells the two apart. "8:30" is
            // stored as "08:30", the two-digit form that a round time needs.
            if (SplitNumbers(field, ":", first, second)) {
                timeText[c] = FormatText("%2.2d:%2.2d", first, second);
                continue;
            }
            if (SplitNumbers(field, "-,", first, second) && first >= 1 && second >= 1) {
                // Day 1 stands for a column without a known day heading; the range test below then
                // refuses the quiz.
                int day = 1;
                std::string prefix = "Tue ";
                static const struct {
                    const char* name;
                    int day;
                    const char* prefix;
                } kDays[] = {{"Wed", 2, "Wed "},
                             {"Thur", 3, "Thu "},
                             {"Fri", 4, "Fri "},
                             {"Sat", 5, "Sat "}};
                for (const auto& d : kDays) {
                    if (EqualsNoCase(dayName[c], d.name)) {
                        day = d.day;
                        prefix = d.prefix;
                    }
                }
                const std::string round = prefix + timeText[c];
                // The upper limits are tested before the names are looked up, which keeps the
                // indexes in range; the lower limit was tested with the split.
                const bool known = first <= kMaxTeam && second <= kMaxTeam &&
                                   !teamNames[first].empty() && !teamNames[second].empty();
                if (day >= 2 && day <= 5 && timeText[c].size() == 5 && !division.empty() &&
                    !roomName.empty() && !round.empty() && known) {
                    // Under "Wed" and "8:30", the cell "3-12" gives the time
                    // "2008-07-02-08:30:00.000000" and the round "Wed 08:30". The two teams take
                    // the first and third places and the second stays empty.
                    std::vector<std::string> row = ScheduleRowFields(
                        FormatText("2008-07-%2.2d-%s:00.000000", day, timeText[c].c_str()), "Q2008",
                        division, roomName, round, teamNames[first], "", teamNames[second], "QM",
                        "SK", "CJ");
                    row.push_back(division);
                    written = WriteAll(output.get(), QuotedRow(row)) && written;
                } else {
                    LogError("Unable to create schedule\n%s", line.c_str());
                }
                continue;
            }
            // Text that is neither heading, time nor quiz names the room for the cells to its
            // right; a later such text in the line replaces it.
            roomName = field;
        }
    }
    if (!CloseWritten(output) || !written) {
        LogError("Unable to write schedule file %s", outputPath.c_str());
        return -1;
    }
    return 0;
}
