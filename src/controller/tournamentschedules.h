#pragma once

// The tournament's schedule file and the schedule registry.
//
// The schedule file ("namesched.src" in the data folder) is plain text, one record per line,
// fields separated by commas and optionally in double quotes (read with GetCsvField; the
// writers quote every field). A line whose field 0 is a round time is a schedule row:
//
//   round time ("YYYY-MM-DD-hh:mm:ss.000000", local time), tournament, division, room, round,
//   team 1, team 2, team 3, quizmaster, content judge, scorekeeper, statistic names...
//
// The round time is taken only in the whole form that the rooms take (kRoundTimeLength
// characters) and only when it names a day and time of the calendar. A line meant as a
// schedule row that the rooms would not take as the server does is refused: it is neither
// stored nor taken for a name row. Such a line has a schedule row's fields (kScheduleRowFields
// or more) but no round time in field 0 (a mistyped time), or, whatever its fields, a field 0
// that begins as a date ("2026-06-01 8:00") but is not a round time, or a round time that no
// calendar has ("2026-02-30-08:00:00.000000"). The first kLoggedRefusals of a file are logged
// as WARNINGs with their numbers, the reason and their texts, and the file's count of them at
// its end. Every other line is a name row (team, quizzer), which the server ignores and the
// room machines read for their name lists. Lines are read at most
// kScheduleLineLength characters at a time; a longer line is read in pieces, each counted as a
// line.
//
// The schedule registry (ScheduleInfo) is keyed by round time and room. Loading a file
// updates the entries it names and adds the others; an import, which replaces the file only
// when the new one was read to its end and holds a schedule row, also sweeps out the entries
// that the new file no longer holds.
//
// Main thread only. A schedule file is read as long office work (RunOfficeWork: off the window
// thread when the tournament window is there), with a cancellable progress display of the
// office (CurrentProgressSink on the reading thread); the registry is written on the main thread
// once the file has been read. Files are written to the data folder (GetDataFolder); the
// one-season converter reads the data folder's "q2008" folder and appends to its "output" file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controller/tournamentrefusedlines.h"

// The longest piece of a line that one read takes; copying and loading a file use the same.
inline constexpr size_t kScheduleLineLength = 32764;
// The fields of a schedule row up to its scorekeeper: a line with as many is meant as one.
inline constexpr int kScheduleRowFields = 11;
// The round time's characters: "YYYY-MM-DD-hh:mm:ss.000000".
inline constexpr size_t kRoundTimeLength = 26;

// What the lines of a schedule file came to.
struct ScheduleLineCounts {
    int lines = 0;    // lines read
    int refused = 0;  // of those, lines refused (a schedule row without a round time)
};

// How an import of a schedule file ended.
enum class ScheduleImport {
    kImported,    // the file is the schedule in use
    kNotRead,     // the source could not be read, or its copy not written or installed
    kIncomplete,  // the copy was not read to its end (the load was cancelled)
    kNoSchedule,  // the file holds no schedule row
};

class TournamentSchedules {
  public:
    // Copies path to "namesched.next" and reads the copy whole (cancellable progress display);
    // only a copy read to its end that holds at least one schedule row replaces the schedule:
    // then "namesched.src" becomes "namesched.prev", the copy becomes "namesched.src", its rows
    // go into the registry and the entries that the file no longer holds are swept out. True
    // when imported. Otherwise the files and the registry stay as they were (the copy is
    // removed) and the error is logged; outcome, when given, tells which failure it was.
    // Refused lines (see above) are logged under path's name and do not stop the import;
    // counts, when given, receives the file's lines and refused lines.
    static bool ImportScheduleCsv(const std::string& path, ScheduleImport* outcome = nullptr,
                                  ScheduleLineCounts* counts = nullptr);

    // Reads the schedule rows of the file into the registry under a database bracket, with a
    // cancellable progress display (the rows read before a cancel are stored). Returns the
    // number of lines processed (0 when the file cannot be opened).
    static int LoadSchedules(const std::string& path);

    // The most refused lines of one file that are logged one by one.
    static constexpr int kLoggedRefusals = TournamentRefusedLines::kLogged;

    // Writes every registry entry as a schedule row (every field quoted) to path. 0 when
    // written, -1 when the file could not be written.
    static int ExportScheduleCsv(const std::string& path);

    // Writes "namesched.src" afresh with a test tournament: 100 teams of 5 quizzers, every
    // pair of teams meeting once, no team twice in a round, rounds every 30 minutes from
    // 08:00 on 2006-06-01 (07:30 to 20:30 each day). The registry is not reloaded.
    static void GenerateTestTournament();

    // Appends the schedule rows of one source spreadsheet of the 2008 season (the data
    // folder's "q2008" folder) to the data folder's "output" file. 0 when done, -1 when the
    // source or the output cannot be opened.
    static int ConvertScheduleCsv2008(const std::string& path);

    // The round time of a schedule row's field 0, seconds since 1970 (local time); 0 when the
    // field is not a round time: not the whole form, or no day and time of the calendar (month
    // 1 to 12, the month's days, hour 0 to 23, minute and second 0 to 59), or no positive
    // time. Seconds are taken as 0.
    static int64_t ParseRoundTime(const std::string& field);

    // The round time written as the schedule file has it,
    // "%4.4d-%2.2d-%2.2d-%2.2d:%2.2d:%2.2d.000000" in local time.
    static std::string FormatRoundTime(int64_t roundTime);

  private:
    // What field 0 of a line is.
    enum class RoundTimeField {
        kRoundTime,      // a round time
        kNotInCalendar,  // the form, but no day and time of the calendar
        kMisshapen,      // begins as a date (four digits, "-", a digit) but is not the form
        kNone,           // anything else
    };
    static RoundTimeField ReadRoundTime(const std::string& field, int64_t& roundTime);

    // One schedule row of a file.
    struct ScheduleRow {
        int64_t roundTime = 0;
        std::string tournament, division, room, round;
        std::vector<std::string> teams;      // three
        std::vector<std::string> officials;  // quizmaster, content judge, scorekeeper
        std::vector<std::string> stats;
    };
    // The file's schedule rows, with the progress display, each line reported (line, lines)
    // to report when given; the number of lines read (fewer than the file's when cancelled; 0
    // when the file cannot be opened). Refused lines are counted in refused and logged under
    // the name shownPath. Any thread.
    static int ReadScheduleRows(const std::string& path, const std::string& shownPath,
                                std::vector<ScheduleRow>& rows, int& refused,
                                const std::function<void(int, int)>& report);
    // ReadScheduleRows as long office work ("Loading Schedules"). Main thread.
    static int ReadScheduleRowsAsOfficeWork(const std::string& path, const std::string& shownPath,
                                            std::vector<ScheduleRow>& rows, int& refused);
    // Updates or adds the registry entry of every row (an updated entry loses its mark).
    static void StoreScheduleRows(const std::vector<ScheduleRow>& rows);
};
