/*
 * Turns tournament statistics and stored games into files: team and quizzer reports as HTML, CSV
 * or plain text, score sheets as CSV, and an automatic export of quiz data. A statistics report is
 * built as one string while the statistics mutex is held and written to disk after its release.
 * The score sheets collect their game numbers under that mutex, then replay game after game in a
 * separate model. The automatic export is a run kept between calls: it is begun once, then
 * continued in time-limited steps until it ends itself. Failures to write are logged and also
 * shown to the office.
 */
#include "controller/tournamentreports.h"

#include <wx/defs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_set>
#include <utility>

#include "controller/tournamentreplay.h"
#include "controller/tournamenttiming.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/gametables.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/textcompare.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/pageframe.h"

namespace {

constexpr int kErrorBox = wxOK | wxICON_ERROR;
constexpr char kReportTitle[] = "Export Statistics";
constexpr char kScoreSheetTitle[] = "Export Scoresheet CSV";
constexpr char kAutoExportTitle[] = "Automatic Export";
// The automatic export takes the events up to a day after its time.
constexpr time_t kAutoExportDaySeconds = 86400;
// The least time between two showings of the automatic export's progress.
constexpr int kStatusIntervalMs = 100;
// Score-sheet columns: the questions of a quizzer's cells, the running-score columns and the
// questions of a team's points.
constexpr int kCellQuestions = 21;
// Running-score columns are counted from 0, so they go from 0 to 20, while the cells and the
// points go by question number from 1.
constexpr int kRunningColumns = 21;
constexpr int kPointsQuestions = 20;
// Equal to kCellQuestions, so it is the last cell of a quizzer's line that gets the special
// treatment in ScoreSheetLines.
constexpr int kOvertimeQuestion = 21;
constexpr int kSeats = GenericModel::kMaxSeats;

// A CSV field: enclosed in double quotes, a double quote inside doubled.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The text goes in as it stands, so a caller with a name or other free text must pass it through
// EscapeHtml first; the numbers need no escaping.
std::string Cell(const std::string& align, const std::string& text) {
    return "<td align=" + align + ">" + text + "</td>";
}

// The quizzes that a quizzer's points are divided by: those of the first team entry of that
// name, 1 when there is none.
int32_t QuizzesOfTeam(StatInfo& statistic, const std::string& team) {
    // The search ignores letter case and the first match wins. The fallback of 1 leaves the score
    // undivided for a quizzer whose team has no entry.
    for (int i = 0; i < statistic.GetTeamCount(); ++i) {
        if (EqualsNoCase(statistic.GetTeamName(i), team)) return statistic.GetTeamQuizzesAt(i);
    }
    return 1;
}

float AverageOf(int32_t score, int32_t quizzes) {
    // A team entry with no quizzes yet gives an average of 0 instead of a division by zero. The
    // casts keep the fraction: 45 points in 2 quizzes give 22.5, where integer division would give
    // 22.
    if (quizzes == 0) return 0.0f;
    return static_cast<float>(score) / static_cast<float>(quizzes);
}

// Writes one row per team in the order the statistic holds them; the place is simply the position
// plus 1, so teams with equal results still get different places. The caller must hold the
// statistics mutex, as ExportReport does. The plain text form differs from CSV only in leaving the
// team name unquoted.
std::string TeamReport(StatInfo& statistic, int format) {
    std::string text;
    if (format == TournamentReports::kHtml) {
        text +=
            "<table><th>Place</th><th>Team</th><th># Quizzes</th><th>Wins</th><th>Loses</th>"
            "<th>Olympic Pts</th><th>Mod. Olympic Pts</th><th>Total Pts</th>\n";
    }
    for (int i = 0; i < statistic.GetTeamCount(); ++i) {
        // The order here is the column order of the HTML heading after Place and Team, so the two
        // must be changed together.
        const int32_t values[] = {
            statistic.GetTeamQuizzesAt(i),       statistic.GetTeamWinsAt(i),
            statistic.GetTeamLossesAt(i),        statistic.GetTeamOlympicPtsAt(i),
            statistic.GetTeamModOlympicPtsAt(i), statistic.GetTeamTotalPtsAt(i)};
        const std::string team = statistic.GetTeamName(i);
        if (format == TournamentReports::kHtml) {
            text += FormatText("<tr><td>%3d</td>", i + 1) + Cell("left", EscapeHtml(team));
            for (int v = 0; v < 6; ++v) text += Cell("right", FormatText("%4d", values[v]));
            text += "</tr>\n";
            continue;
        }
        text += FormatText("%3d,", i + 1);
        text += (format == TournamentReports::kCsv ? Quoted(team) : team) + ",";
        // The first five values carry a comma and the sixth ends the line, so a row has no empty
        // field at its end.
        for (int v = 0; v < 5; ++v) text += FormatText("%4d,", values[v]);
        text += FormatText("%4d\n", values[5]);
    }
    if (format == TournamentReports::kHtml) text += "</table>";
    return text;
}

// Writes one row per named quizzer, again in the statistic's order and under the caller's lock.
// Name and team are quoted in both the CSV and the plain text form.
std::string IndividualReport(StatInfo& statistic, int format) {
    std::string text;
    if (format == TournamentReports::kHtml) {
        text +=
            "<table><th>Place</th><th>Name</th><th>Team</th><th>Rounds</th><th>Score</th>"
            "<th>Avg</th><th>Correct</th><th>Errors</th><th>Bonus Pts</th>"
            "<th>Bonus Attempts</th><th>Errs 16+/5+</th><th>Generals</th><th>Memory</th>"
            "<th>According</th><th>Context</th>\n";
    }
    for (int i = 0; i < statistic.GetIndividualCount(); ++i) {
        const std::string name = statistic.GetIndividualName(i);
        // An entry without a name is left out but keeps its position: if the second of three
        // entries is nameless, the rows show places 1 and 3.
        if (name.empty()) continue;
        const std::string team = statistic.GetIndividualTeam(i);
        const int32_t score = statistic.GetIndividualScoreAt(i);
        // The divisor is the number of quizzes of the quizzer's team, not of the rounds the
        // quizzer took part in: 120 points in 4 rounds for a team with 6 quizzes give 20.00, not
        // 30.00.
        const float average = AverageOf(score, QuizzesOfTeam(statistic, team));
        const int32_t counts[] = {
            statistic.GetIndividualCorrectAt(i),    statistic.GetIndividualErrorsAt(i),
            statistic.GetIndividualBonusPtsAt(i),   statistic.GetIndividualBonusAttemptsAt(i),
            statistic.GetIndividualErrs16PlusAt(i), statistic.GetIndividualGeneralsAt(i),
            statistic.GetIndividualMemoryAt(i),     statistic.GetIndividualAccordingAt(i),
            statistic.GetIndividualContextAt(i)};
        const int32_t special = statistic.GetIndividualSpecialAt(i);
        if (format == TournamentReports::kHtml) {
            text += FormatText("<tr><td>%3d</td>", i + 1) + Cell("left", EscapeHtml(name)) +
                    Cell("left", EscapeHtml(team)) +
                    Cell("right", FormatText("%d", statistic.GetIndividualRoundsAt(i))) +
                    Cell("right", FormatText("%4d", score)) +
                    Cell("right", FormatText("%.2f", average));
            for (int32_t count : counts) text += Cell("right", FormatText("%4d", count));
            text += Cell("right", FormatText("%4d", special)) + "</tr>\n";
            continue;
        }
        text += FormatText("%3d,", i + 1) + Quoted(name) + "," + Quoted(team) + ",";
        text += FormatText("%d,%d,", statistic.GetIndividualRoundsAt(i), score);
        text += format == TournamentReports::kCsv ? FormatText("%.2f,", average)
                                                  : FormatText("%2f,", average);
        for (int32_t count : counts) text += FormatText("%d,", count);
        text += FormatText("%d\n", special);
    }
    if (format == TournamentReports::kHtml) text += "</table>";
    return text;
}

// Writes one row per named quizzer, with a group of round, score and errors for each of that
// quizzer's rounds, so rows differ in length. The statistics mutex must be held throughout, since
// the game registry is read here as well as the statistic.
std::string IndividualRoundReport(StatInfo& statistic, int format) {
    // Many quizzers share the same games, so a round's text is looked up in the registry once per
    // game and remembered. A game that is not registered is remembered with an empty text. The
    // lambda may return a reference because inserting into a std::map leaves references to its
    // other entries valid.
    std::map<int32_t, std::string> roundTexts;
    auto roundText = [&roundTexts](int32_t tdrri) -> const std::string& {
        auto found = roundTexts.find(tdrri);
        if (found != roundTexts.end()) return found->second;
        TDRRInfo* game = TDRRInfo::FindByTdrri(tdrri);
        return roundTexts[tdrri] = game != nullptr ? game->GetRound() : std::string();
    };
    std::string text;
    if (format == TournamentReports::kHtml) {
        // The heading must be written before the rows, so a first pass finds the largest number of
        // rounds and the heading repeats its group that many times. A quizzer with fewer rounds
        // just gets a shorter row.
        int32_t mostRounds = 0;
        for (int i = 0; i < statistic.GetIndividualCount(); ++i) {
            mostRounds = std::max(mostRounds, statistic.GetIndividualRoundsAt(i));
        }
        text += "<table><th>Place</th><th>Name</th><th>Team</th>";
        for (int32_t r = 0; r < mostRounds; ++r) text += "<th>Round</th><th>Score</th><th>Errors";
        text += "\n";
    }
    for (int i = 0; i < statistic.GetIndividualCount(); ++i) {
        const std::string name = statistic.GetIndividualName(i);
        if (name.empty()) continue;
        const std::string team = statistic.GetIndividualTeam(i);
        const int32_t rounds = statistic.GetIndividualRoundsAt(i);
        if (format == TournamentReports::kHtml) {
            text += FormatText("<tr><td>%3d</td>", i + 1) + Cell("left", EscapeHtml(name)) +
                    Cell("left", EscapeHtml(team));
        } else {
            text += FormatText("%3d,", i + 1) + Quoted(name) + "," + Quoted(team) + ",";
        }
        for (int32_t r = 0; r < rounds; ++r) {
            const std::string& round = roundText(statistic.GetIndividualRoundTdrriAt(i, r));
            const int32_t points = statistic.GetIndividualRoundScoreAt(i, r);
            const int32_t errors = statistic.GetIndividualRoundErrorsAt(i, r);
            if (format == TournamentReports::kHtml) {
                text += Cell("right", EscapeHtml(round)) +
                        Cell("right", FormatText("%4d", points)) +
                        Cell("right", FormatText("%4d", errors));
            } else {
                // Each group ends with a comma, so a CSV or plain text row also has a comma before
                // its line end.
                text += Quoted(round) + "," + FormatText("%d,%d,", points, errors);
            }
        }
        text += format == TournamentReports::kHtml ? "</tr>" : "\n";
    }
    if (format == TournamentReports::kHtml) text += "</table>";
    return text;
}

// The path with its extension (after the last dot of the last component) replaced.
std::string WithExtension(const std::string& path, const std::string& extension) {
    // A dot before the last slash belongs to a folder name and must not be cut at. With the
    // extension tmp, /out/x.csv becomes /out/x.tmp, while /a.b/report has its only dot in the
    // folder and becomes /a.b/report.tmp.
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + "." + extension;
    }
    return path.substr(0, dot + 1) + extension;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // Avoids a doubled slash when the folder already ends in one. An empty folder would give a
    // path in the root directory; BeginAutoExport turns an empty folder away before it gets here.
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// A line of quoted fields.
std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += Quoted(fields[i]);
    }
    return line + "\n";
}

}  // namespace

TournamentReports::TournamentReports(RHMutex* statisticsMutex)
    : statisticsMutex_(statisticsMutex) {}

// Waits at most lockWaitMs_ for the mutex the guard was made with; a result of 0 means it was
// obtained. On false the caller must leave without touching the statistics or the game registry.
bool TournamentReports::Lock(MutexGuard& guard) {
    if (guard.Lock(lockWaitMs_, __FILE__, __LINE__) == 0) return true;
    LogError("StatInfo deadlock");
    return false;
}

void TournamentReports::ShowStatus(const std::string& text) {
    // The status callback is optional; without one the text is dropped.
    if (status_) status_(kExportStatusField, text);
}

// Returns 0 when the whole text reached the file and -1 otherwise, after logging the error and
// telling the office. An existing file at the path is emptied on opening, so a failure part way
// does not bring its old content back.
int TournamentReports::WriteReport(const std::string& path, const std::string& text) {
    // Cleared so that a failure is not explained with an error number left over from an earlier
    // call.
    errno = 0;
    FILE* file = std::fopen(path.c_str(), "w");
    bool written = file != nullptr;
    if (written) {
        written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // The file is closed even after a short write, which is why fclose stands before the &&
        // and not after it. Its result counts too, because buffered text may only reach the disk,
        // and fail to, at this point.
        written = std::fclose(file) == 0 && written;
    }
    if (written) return 0;
    // Copied at once, since logging and the message box may change errno before the text for it is
    // made.
    const int error = errno;
    LogError("Unable to write file %d\n%s", error, path.c_str());
    NotifyOffice(FormatText("Unable to write file %s\n%s", path.c_str(), std::strerror(error)),
                 kReportTitle, kErrorBox, wxOK);
    return -1;
}

// The common path of the three statistics exports, which differ only in the writer they pass.
// Returns -1 when the lock is not obtained, when no statistic has that name, or when the file
// cannot be written; of these, the unknown name is neither logged nor shown here.
int TournamentReports::ExportReport(const std::string& name, const std::string& path, int format,
                                    ReportWriter write) {
    std::string text;
    {
        MutexGuard guard(statisticsMutex_, 0);
        if (!Lock(guard)) return -1;
        StatInfo* statistic = StatInfo::FindByName(name);
        if (statistic == nullptr) return -1;
        text = write(*statistic, format);
    }
    return WriteReport(path, text);
}

int TournamentReports::ExportTeamStats(const std::string& name, const std::string& path,
                                       int format) {
    return ExportReport(name, path, format, TeamReport);
}

int TournamentReports::ExportIndividualStats(const std::string& name, const std::string& path,
                                             int format) {
    return ExportReport(name, path, format, IndividualReport);
}

int TournamentReports::ExportIndividualRoundStats(const std::string& name, const std::string& path,
                                                  int format) {
    return ExportReport(name, path, format, IndividualRoundReport);
}

// Builds the lines of the game that the replay has loaded, so Load must have succeeded first. For
// each named team come a Q line per named quizzer, then one TS line with the running scores,
// totals and place, then one TB line with the points per question. All start with the line type,
// the four game names and the team, so a reader can tell them apart by the first field.
std::string TournamentReports::ScoreSheetLines(TournamentReplay& replay) {
    GenericModel& model = replay.Model();
    const std::vector<std::string> game = {model.GetTournament(), model.GetDivision(),
                                           model.GetRoom(), model.GetRound()};
    // Keeps the team index within the model's limits whatever count the loaded game reports.
    const int teams = std::clamp(model.GetTeamCount(), 0, GenericModel::kMaxTeams);
    std::string lines;
    for (int team = 0; team < teams; ++team) {
        const std::string teamName = model.GetTeamName(team);
        if (teamName.empty()) continue;
        for (int seat = 0; seat < kSeats; ++seat) {
            const std::string quizzer = model.GetQuizzerName(team, seat);
            if (quizzer.empty()) continue;
            std::vector<std::string> fields = {"Q"};
            fields.insert(fields.end(), game.begin(), game.end());
            fields.push_back(teamName);
            fields.push_back(quizzer);
            // The seat is written as the model counts it, from 0.
            fields.push_back(FormatText("%d", seat));
            fields.push_back(FormatText("%d", model.GetQuizzerFouls(team, seat)));
            for (int question = 1; question <= kCellQuestions; ++question) {
                std::string cell = model.GetQuizzerCell(team, seat, question);
                // Only the cell of question 21 is rewritten: a 20 there is exported as C, while a
                // 20 under questions 1 to 20 stays as it is.
                if (question == kOvertimeQuestion && EqualsNoCase(cell, "20")) cell = "C";
                fields.push_back(cell);
            }
            fields.push_back(FormatText("%d", model.GetQuizzerCorrect(team, seat)));
            fields.push_back(FormatText("%d", model.GetQuizzerErrors(team, seat)));
            fields.push_back(FormatText("%d", model.GetQuizzerPoints(team, seat)));
            lines += CsvLine(fields);
        }
        std::vector<std::string> running = {"TS"};
        running.insert(running.end(), game.begin(), game.end());
        running.push_back(teamName);
        for (int column = 0; column < kRunningColumns; ++column) {
            running.push_back(model.GetTeamRunningScore(team, column));
        }
        running.push_back(FormatText("%3d", model.GetTeamCorrect(team)));
        running.push_back(FormatText("%3d", model.GetTeamErrors(team)));
        running.push_back(FormatText("%3d", model.GetTeamScore(team)));
        // The place is 0 when the team has none, and under rules other than the Nazarene ones,
        // where the replay gives no places.
        running.push_back(FormatText("%d", replay.GetOvertimePlace(team)));
        lines += CsvLine(running);

        std::vector<std::string> points = {"TB"};
        points.insert(points.end(), game.begin(), game.end());
        points.push_back(teamName);
        for (int question = 1; question <= kPointsQuestions; ++question) {
            points.push_back(model.GetTeamPoints(team, question));
        }
        lines += CsvLine(points);
    }
    return lines;
}

// Exports the games of the named statistics, or all registered games when no name is given.
// Returns true only once the finished file has its csv name. It runs on the main thread because of
// the replay's model, and the lock is held only while the game numbers are gathered, not during
// the replays and their database reads.
bool TournamentReports::ExportScoreSheetsCsv(
    const std::vector<std::string>& statistics, const std::string& path,
    const std::function<void(int done, int total)>& progress) {
    std::vector<int32_t> games;
    {
        MutexGuard guard(statisticsMutex_, 0);
        if (!Lock(guard)) return false;
        if (statistics.empty()) {
            for (int i = 0;; ++i) {
                TDRRInfo* game = TDRRInfo::GetAt(i);
                if (game == nullptr) break;
                // Tournament games are numbered from 2, so lower numbers are passed over.
                if (game->GetTdrri() >= 2) games.push_back(game->GetTdrri());
            }
            // Sorting gives the file a steady order by game number, and is also what lets
            // std::unique find repeated numbers, as it only removes neighbours.
            std::sort(games.begin(), games.end());
            games.erase(std::unique(games.begin(), games.end()), games.end());
        } else {
            std::unordered_set<int32_t> listed;
            for (const std::string& name : statistics) {
                StatInfo* statistic = StatInfo::FindByName(name);
                // An unknown name is skipped and the others are still exported. If no name is
                // known, the result is a file without lines.
                if (statistic == nullptr) continue;
                for (int32_t tdrri : statistic->GetGames()) {
                    // A game may belong to several statistics but is exported once, at its first
                    // appearance: games 5, 3 in the first and 3, 8 in the second give 5, 3, 8.
                    if (listed.insert(tdrri).second) games.push_back(tdrri);
                }
            }
        }
    }

    // The lines go into a tmp file beside the target, and the csv name is used only after
    // everything was written and closed. A failed export thus does not leave a half-written csv
    // file.
    const std::string tmpPath = WithExtension(path, "tmp");
    const std::string csvPath = WithExtension(path, "csv");
    errno = 0;
    FILE* file = std::fopen(tmpPath.c_str(), "w");
    if (file == nullptr) {
        const int error = errno;
        LogError("Unable to open csv file %d %s", error, tmpPath.c_str());
        NotifyOffice(FormatText("Unable to open csv file %d %s", error, std::strerror(error)),
                     kScoreSheetTitle, kErrorBox, wxOK);
        return false;
    }
    bool written = true;
    {
        // One replay serves all the games, as Load empties the model each time; making a new one
        // per game would build a whole model for each.
        TournamentReplay replay;
        const int count = static_cast<int>(games.size());
        for (int i = 0; i < count; ++i) {
            // A progress callback replaces the status line here. The count is of games listed, so
            // it also moves on for games that are then skipped.
            if (progress) {
                progress(i + 1, count);
            } else {
                ShowStatus(FormatText("Exporting %d/%d", i + 1, count));
            }
            // Games without events and quizzes that do not pass the rule set's completeness check
            // add no lines. Load must come first, since AuditQuiz looks at whatever the model
            // holds.
            if (!replay.Load(games[i]) || !replay.AuditQuiz()) continue;
            const std::string lines = ScoreSheetLines(replay);
            // The write stands before the && so that later games are still written after a
            // failure, while written, once false, stays false.
            written = std::fwrite(lines.data(), 1, lines.size(), file) == lines.size() && written;
        }
    }
    written = std::fclose(file) == 0 && written;
    if (!written) {
        const int error = errno;
        LogError("Unable to write csv file %d %s", error, tmpPath.c_str());
        NotifyOffice(FormatText("Unable to write csv file %d %s", error, std::strerror(error)),
                     kScoreSheetTitle, kErrorBox, wxOK);
        return false;
    }
    if (std::rename(tmpPath.c_str(), csvPath.c_str()) != 0) {
        const int error = errno;
        LogError("Unable to rename file %d %s %s", error, tmpPath.c_str(), csvPath.c_str());
        NotifyOffice(FormatText("Unable to rename %s to %s\n%s", tmpPath.c_str(), csvPath.c_str(),
                                std::strerror(error)),
                     kScoreSheetTitle, kErrorBox, wxOK);
        return false;
    }
    // Off the window thread the status is the caller's to show.
    if (!progress) {
        ShowStatus(FormatText("Exporting %d scoresheets", static_cast<int>(games.size())));
    }
    return true;
}

std::string TournamentReports::AutoExportPath(const std::string& folder, time_t now) {
    TimestampRecord stamp;
    TimeToTimestamp(stamp, now);
    // The zero-padded fields make the names sort by time: a stamp of 5 March 2024, 14:07:09 gives
    // QuizData20240305140709.csv.
    return JoinPath(
        folder, FormatText("QuizData%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d.csv", stamp.year, stamp.month,
                           stamp.day, stamp.hour, stamp.minute, stamp.second));
}

// Starts a run and fixes its limits, but exports nothing yet; ContinueAutoExport does that.
// Returns false, with no run left, when there is no folder or the file cannot be made.
bool TournamentReports::BeginAutoExport(const std::string& folder, time_t now) {
    // A run still under way is dropped first, without the closing log entry and status that
    // EndAutoExport would give.
    autoExport_.reset();
    if (folder.empty()) {
        LogError("No export folder for the automatic export");
        NotifyOffice("The automatic export has no export folder.", kAutoExportTitle, kErrorBox,
                     wxOK);
        return false;
    }
    const std::string path = AutoExportPath(folder, now);
    // The export appends game by game; the file is made first, so that an unwritable folder is
    // reported before any game is read.
    errno = 0;
    // Append mode creates a missing file and leaves the content of an existing one alone.
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr || std::fclose(file) != 0) {
        const int error = errno;
        LogError("Unable to write file %d\n%s", error, path.c_str());
        NotifyOffice(FormatText("Unable to write file %s\n%s", path.c_str(), std::strerror(error)),
                     kAutoExportTitle, kErrorBox, wxOK);
        return false;
    }
    AutoExportRun run;
    run.database = GetDatabasePath();
    run.path = path;
    run.start = now - kAutoExportWindowSeconds;
    run.end = now + kAutoExportDaySeconds;
    run.next = kFirstTournamentGame;
    // The highest number is read once, so games added during the run are not part of it and the
    // end does not move.
    run.highest = GetMaxGameTdrri(run.database);
    run.shown = std::chrono::steady_clock::now();
    autoExport_ = run;
    LogInfo("Automatic export into %s of games %d to %d", path.c_str(), kFirstTournamentGame,
            run.highest);
    // The 0 keeps a negative highest number out of the display.
    ShowStatus(FormatText("Exporting Quizzes (%d/%d)", 0, std::max(run.highest, 0)));
    return true;
}

// Exports games for about stepMs and returns true while there is more to do, so the caller repeats
// it until it returns false. False alone does not tell success from a cut-short run, nor from
// there being no run; autoExportWhole_ holds how the last ended run came out.
bool TournamentReports::ContinueAutoExport(int stepMs) {
    if (!autoExport_) return false;
    // This refers into autoExport_, which EndAutoExport resets, so run must not be used after that
    // call; each branch that ends the run returns at once.
    AutoExportRun& run = *autoExport_;
    // The games are numbered in the file the export began with.
    if (GetDatabasePath() != run.database) {
        EndAutoExport("another tournament file was opened");
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    // The time is checked after a game, so each call deals with at least one, even with a stepMs
    // of 0. The check at the top covers a run with no games at all, where the first number is
    // already above the highest.
    do {
        if (run.next > run.highest) break;
        const GameExport result =
            ExportQuizGame(run.database, run.path, run.next, run.start, run.end);
        if (result == GameExport::kNotWritten) {
            // A failed write ends the run instead of moving on, so the file does not continue past
            // a gap. The reason is put together from run.next before the call resets the run.
            EndAutoExport("the file did not take the quiz data of game " +
                          std::to_string(run.next));
            return false;
        }
        // Only exported games are counted, but the run also steps past a game that gave nothing to
        // export.
        if (result == GameExport::kExported) ++run.exported;
        ++run.next;
    } while (Clock::now() - started < std::chrono::milliseconds(stepMs));
    if (run.next > run.highest) {
        EndAutoExport("");
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (now - run.shown >= std::chrono::milliseconds(kStatusIntervalMs)) {
        run.shown = now;
        // next is the game still to come, so next - 1 is the last one dealt with: after games 2 to
        // 4 of 10, next is 5 and the status shows 4/10.
        ShowStatus(FormatText("Exporting Quizzes (%d/%d)", run.next - 1, run.highest));
    }
    return true;
}

// An empty reason means the run went through all its games; any other text marks it as cut short
// and appears in the log and the status. Without a run the call does nothing and leaves the last
// outcome as it was.
void TournamentReports::EndAutoExport(const std::string& why) {
    if (!autoExport_) return;
    // Copied because the reset on the next line destroys the original, while the log entries and
    // the status still need its numbers.
    const AutoExportRun run = *autoExport_;
    autoExport_.reset();
    autoExportWhole_ = why.empty();
    if (!why.empty()) {
        LogError("Automatic export into %s cut short at game %d of %d: %s", run.path.c_str(),
                 run.next, run.highest, why.c_str());
        ShowStatus(FormatText("Automatic export cut short (%d/%d): %s", run.next - 1, run.highest,
                              why.c_str()));
        return;
    }
    LogInfo("Automatic export into %s: %d quizzes exported", run.path.c_str(), run.exported);
    TimestampRecord stamp;
    TimeToTimestamp(stamp, static_cast<time_t>(TournamentNow()));
    ShowStatus(
        FormatText("Exported %d quizzes @ %2.2d:%2.2d", run.exported, stamp.hour, stamp.minute));
}

// Does the whole export in one call, without giving control back between games. Returns true only
// when every game up to the highest was gone through.
bool TournamentReports::AutoExport(const std::string& folder, time_t now) {
    if (!BeginAutoExport(folder, now)) return false;
    // With a step of 0 each round handles one game. The loop ends only through EndAutoExport, so
    // autoExportWhole_ has been set for this run when it is read below.
    while (ContinueAutoExport(0)) {
    }
    return autoExportWhole_;
}
