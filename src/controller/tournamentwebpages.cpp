/*
 * Builds the tournament's static web pages by loading a template, replacing its tags with
 * generated HTML and handing the text to WritePageFile. Statistic pages work on a private copy of
 * the standings taken by CopyStandings, so the lock is not needed while HTML is built. Team
 * schedules run in two steps: BeginSchedulePages gathers the teams and games into a plan, and
 * WriteSchedulePages uses it up over one or more calls. Score sheets and the ticker tape share one
 * lazily created replay, whose model must be read after LoadCountedGame succeeds and before the
 * next game is loaded. Links and output files both get their names from WebFileName, so the two
 * sides must keep using the same suffixes.
 */
#include "controller/tournamentwebpages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "controller/tournamentreplay.h"
#include "controller/tournamenttiming.h"
#include "model/genericmodel.h"
#include "model/tournamentofficeview.h"
#include "support/database.h"
#include "support/gametables.h"
#include "support/roominfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/textcompare.h"
#include "support/urlencode.h"
#include "weblib/logger.h"
#include "weblib/md5.h"
#include "weblib/misc.h"
#include "weblib/mltemplate.h"
#include "weblib/pageframe.h"

namespace {

// Score-sheet columns 1 to 20 are the questions, each with its own audio link in the heading.
constexpr int kQuestions = 20;
// Overtime is the column straight after the questions, so loops up to and including this value
// cover 21 cells.
constexpr int kOvertimeColumn = 21;

std::string Html(const std::string& text) { return EscapeHtml(text); }

// A link target in the web root: the file name, percent-encoded as a path segment.
std::string Href(const std::string& fileName) { return Html(UrlEncodePathSegment(fileName)); }

// An empty cell becomes a non-breaking space, which must bypass Html or the entity itself would be
// escaped and shown as text.
std::string CellOrBlank(const std::string& text) {
    return text.empty() ? std::string("&nbsp;") : Html(text);
}

// A statistic's standings, copied out under the statistics lock.
struct TeamRow {
    // The name is kept unescaped, because it also serves as a lookup key and as input to
    // WebFileName; escaping happens where HTML is put together.
    std::string name;
    int32_t quizzes = 0, wins = 0, losses = 0, olympic = 0, modOlympic = 0, total = 0;
};
struct QuizzerRow {
    std::string name, team;
    int32_t rounds = 0, score = 0, correct = 0, errors = 0, bonus = 0, bonusAttempts = 0;
};
// Both lists keep the order the statistic delivers, and the standings pages number their places
// from that order, so sorting here would change the places.
struct Standings {
    // Stays false both for an unknown statistic and for a lock time-out; callers cannot tell the
    // two apart.
    bool exists = false;
    std::vector<TeamRow> teams;
    std::vector<QuizzerRow> quizzers;
};

// Two rounds in schedule order: as numbers when both read as numbers above 0, else as texts.
bool RoundAfter(const std::string& a, const std::string& b) {
    // atol reads leading digits and gives 0 for other text. Rounds "9" and "10" are thus compared
    // as 9 and 10, where a text comparison would put "10" first; "Final" gives 0 and falls through
    // to the text comparison. Equal rounds give false, which the sort in WriteSchedulePages needs
    // in order to come to an end.
    long numberA = atol(a.c_str());
    long numberB = atol(b.c_str());
    if (numberA > 0 && numberB > 0) return numberA > numberB;
    return a > b;
}

// A game as copied from the registry; teams holds name and score in the game's own team order,
// which becomes the column order on the schedule page.
struct ScheduledGame {
    int32_t tdrri = 0;
    std::string round, room;
    int64_t time = 0;
    std::vector<std::pair<std::string, int32_t>> teams;
};

}  // namespace

TournamentWebPages::TournamentWebPages(RHMutex* statisticsMutex)
    : statisticsMutex_(statisticsMutex) {}

// Defined here rather than in the header, where TournamentReplay is only declared: the unique_ptr
// needs the full type to delete it.
TournamentWebPages::~TournamentWebPages() = default;

std::string TournamentWebPages::WebFileName(const std::string& name) {
    std::string form = ToLowerCopy(name);
    for (char& c : form) {
        // Working byte by byte is fine for UTF-8, since the bytes of a multi-byte character are
        // all above the ASCII range and match none of these. Replacing the slash also keeps a name
        // from pointing into another folder.
        if (c == ' ' || c == '/' || c == '\\') c = '_';
    }
    if (form.size() <= kMaxWebFileNameBytes) return form;
    // A file name has at most 255 bytes, and the page's suffix and the temporary name's
    // additions come on top: a long name is cut (never inside a UTF-8 character) and keeps a
    // digest of the whole name, so that two long names that begin alike stay two files.
    unsigned char digest[16];
    MD5Context context;
    MD5Init(&context);
    // The digest covers the name as passed in, not the lower-cased form, so a long name must be
    // spelled alike where its link is made and where its page is written.
    MD5Update(&context, name.data(), name.size());
    MD5Final(digest, &context);
    // Nine bytes are reserved for the underscore and 8 hex digits, so the cut starts at 111.
    // form[cut] is the first byte dropped; while it is a UTF-8 continuation byte the cut moves
    // back. A two-byte character at bytes 110 and 111 moves it to 110, giving a 119-byte result;
    // plain ASCII gives exactly 120.
    size_t cut = kMaxWebFileNameBytes - 9;
    while (cut > 0 && (static_cast<unsigned char>(form[cut]) & 0xC0) == 0x80) --cut;
    return form.substr(0, cut) +
           FormatText("_%2.2x%2.2x%2.2x%2.2x", digest[0], digest[1], digest[2], digest[3]);
}

std::string TournamentWebPages::TemplatePath(const std::string& name) const {
    return webRoot_ + "/templates/" + name;
}

std::string TournamentWebPages::OutputPath(const std::string& name) const {
    return webRoot_ + "/" + name;
}

TournamentReplay& TournamentWebPages::Replay() {
    // Created at the first score sheet or ticker-tape game and then kept, so building only
    // statistic pages never creates a match model.
    if (!replay_) replay_ = std::make_unique<TournamentReplay>();
    return *replay_;
}

TournamentWebPages::PageWrite TournamentWebPages::WritePageFile(const std::string& path,
                                                                const std::string& text) {
    // The folder is split off because the temporary file must sit beside the target: rename
    // replaces a file in one step only within the same file system. A path without a slash uses
    // the current folder.
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // For "/site/a.html" this is "/site/.a.html.XXXXXX". It adds 8 bytes to the file name, part of
    // what the limit in WebFileName leaves room for.
    std::string temporary = folder + "/." + base + ".XXXXXX";
    // mkstemp overwrites the six X characters in place, so from here on temporary holds the real
    // name that rename and unlink need.
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        // errno is saved first, because the calls made while logging may change it.
        int error = errno;
        LogError("Unable to open file %s\n%d %s", path.c_str(), error, strerror(error));
        return PageWrite::kNotOpened;
    }
    // mkstemp creates the file readable by its owner alone; a web server running as another user
    // could not read the page without this. fchmod is not subject to the umask.
    fchmod(fd, 0644);
    size_t done = 0;
    while (done < text.size()) {
        // write may accept fewer bytes than asked, so done moves on by what was taken and the loop
        // sends the rest.
        ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure too; otherwise the loop could repeat without progress.
        if (written <= 0) {
            int error = errno;
            LogError("Unable to write file %s\n %d %s", path.c_str(), error, strerror(error));
            close(fd);
            unlink(temporary.c_str());
            return PageWrite::kNotWritten;
        }
        done += static_cast<size_t>(written);
    }
    // close can report a write error that was held back until then, so its result is checked
    // before the rename. If it fails, the rename is skipped and the old page stays in place.
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        LogError("Unable to write file %s\n %d %s", path.c_str(), error, strerror(error));
        unlink(temporary.c_str());
        return PageWrite::kNotWritten;
    }
    return PageWrite::kWritten;
}

// ==== statistics index ====

void TournamentWebPages::WriteStatIndexPage(const std::vector<std::string>& webStatistics) {
    MLTemplate page(TemplatePath("statindex.html"));
    // Sorted in a copy, so the caller's settings keep their order.
    std::vector<std::string> names = webStatistics;
    std::sort(names.begin(), names.end());
    std::string list = "<center>";
    for (const std::string& name : names) {
        // The target must match the file name WriteDivisionIndexPage writes. It is percent-encoded
        // for the link only; the file on disk has the plain form.
        list += "<a href=\"" + Href(WebFileName(name) + "_index.html") + "\">" + Html(name) +
                "</a><br>";
    }
    list += "</center>";
    page.Replace("<!DIVISIONNAMES>", list);
    WritePageFile(OutputPath("statindex.html"), page.GetText());
}

// ==== pages of a statistic ====

namespace {

// Copies the rows while the lock is held, so that the slow part, building and writing pages, works
// on data that a recomputation cannot change. Each page takes its own copy, so two pages of one
// statistic can show different states if it is recomputed between them.
Standings CopyStandings(RHMutex* mutex, int waitMs, const std::string& name) {
    Standings standings;
    MutexGuard guard(mutex, 0);
    if (guard.Lock(waitMs, __FILE__, __LINE__) != 0) {
        LogError("StatInfo deadlock");
        return standings;
    }
    // The pointer belongs to the shared statistics and must not be used beyond this function; only
    // copied values leave it.
    StatInfo* statistic = StatInfo::FindByName(name);
    if (statistic == nullptr) return standings;
    standings.exists = true;
    for (int i = 0; i < statistic->GetTeamCount(); ++i) {
        TeamRow row;
        row.name = statistic->GetTeamName(i);
        row.quizzes = statistic->GetTeamQuizzesAt(i);
        row.wins = statistic->GetTeamWinsAt(i);
        row.losses = statistic->GetTeamLossesAt(i);
        row.olympic = statistic->GetTeamOlympicPtsAt(i);
        row.modOlympic = statistic->GetTeamModOlympicPtsAt(i);
        row.total = statistic->GetTeamTotalPtsAt(i);
        standings.teams.push_back(row);
    }
    for (int i = 0; i < statistic->GetIndividualCount(); ++i) {
        QuizzerRow row;
        row.name = statistic->GetIndividualName(i);
        row.team = statistic->GetIndividualTeam(i);
        row.rounds = statistic->GetIndividualRoundsAt(i);
        row.score = statistic->GetIndividualScoreAt(i);
        row.correct = statistic->GetIndividualCorrectAt(i);
        row.errors = statistic->GetIndividualErrorsAt(i);
        row.bonus = statistic->GetIndividualBonusPtsAt(i);
        row.bonusAttempts = statistic->GetIndividualBonusAttemptsAt(i);
        standings.quizzers.push_back(row);
    }
    return standings;
}

}  // namespace

void TournamentWebPages::WriteDivisionIndexPage(const std::string& statistic) {
    MLTemplate page(TemplatePath("divisionindex.html"));
    const std::string form = WebFileName(statistic);
    page.Replace("<!DIVISIONNAME>", Html(statistic));
    page.Replace("<!TEAMSTANDINGSLINK>", Href(form + "_teamstandings.html"));
    page.Replace("<!INDIVIDUALSTANDINGSLINK>", Href(form + "_indstandings.html"));
    page.Replace("<!SCHEDULESCORESHEETLINK>", Href(form + "_schedulescoresheet.html"));
    Standings standings = CopyStandings(statisticsMutex_, lockWaitMs_, statistic);
    // Without standings the team-links tag is left unreplaced, while the title and the links above
    // are filled in already.
    if (standings.exists) {
        std::vector<std::string> teams;
        for (const TeamRow& row : standings.teams) teams.push_back(row.name);
        // The standings come in place order; the link table is sorted by name instead, with
        // capitals before small letters.
        std::sort(teams.begin(), teams.end());
        std::string table = "<table border=0>";
        for (size_t i = 0; i < teams.size(); ++i) {
            // Five teams to a row: with 7 teams, rows open at i = 0 and i = 5, and the second row
            // holds two cells.
            if (i % 5 == 0) table += "<tr>";
            table += "<td><a href=\"" + Href(WebFileName(teams[i]) + "_schedule.html") +
                     "\" align=center>" + Html(teams[i]) + "</a></td>";
            if (i % 5 == 4) table += "</tr>";
        }
        table += "</table>";
        page.Replace("<!TEAMLINKS>", table);
    }
    WritePageFile(OutputPath(form + "_index.html"), page.GetText());
}

void TournamentWebPages::WriteTeamStandingsPage(const std::string& statistic) {
    MLTemplate page(TemplatePath("teamstandings.html"));
    Standings standings = CopyStandings(statisticsMutex_, lockWaitMs_, statistic);
    // The heading row is built whether or not standings were found, so an unknown statistic or a
    // lock time-out gives a table with headings and no rows.
    std::string table =
        "<table border=1><th>Place</th><th>Team Name</th><th>Rounds</th><th>Wins</th>"
        "<th>Loses</th><th>Olympic Pts</th><th>Modified Olympic</th><th>Avg Score</th>";
    int place = 0;
    for (const TeamRow& row : standings.teams) {
        // A team without quizzes gets 0 instead of a division by zero; a total of 350 over 4
        // quizzes shows 87.50.
        double average = row.quizzes == 0 ? 0.0 : static_cast<double>(row.total) / row.quizzes;
        // Places simply count rows, so teams level on points still get different numbers.
        table += FormatText("<tr><td>%d</td>", ++place);
        table += "<td align=left>" + Html(row.name) + "</td>";
        table +=
            FormatText("<td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%3.2f</td>",
                       row.quizzes, row.wins, row.losses, row.olympic, row.modOlympic, average);
        table += "</tr>";
    }
    table += "</table>";
    page.Replace("<!DIVISIONNAME>", Html(statistic));
    page.Replace("<!TEAMSTANDINGS>", table);
    WritePageFile(OutputPath(WebFileName(statistic) + "_teamstandings.html"), page.GetText());
}

void TournamentWebPages::WriteIndividualStandingsPage(const std::string& statistic) {
    MLTemplate page(TemplatePath("indstandings.html"));
    Standings standings = CopyStandings(statisticsMutex_, lockWaitMs_, statistic);
    std::string table =
        "<table border=1><th>Place</th><th>Name</th><th>Team Name</th><th>Rounds</th>"
        "<th>Score</th><th>Avg Score</th><th>Correct</th><th>Errors</th><th>Bonus</th>"
        "<th>Bonus Attempts</th>";
    int place = 0;
    for (const QuizzerRow& row : standings.quizzers) {
        // Divided by the quizzes of the quizzer's team (matched exactly); 1 without a team.
        int32_t quizzes = 1;
        for (const TeamRow& team : standings.teams) {
            if (team.name == row.team) {
                quizzes = team.quizzes;
                break;
            }
        }
        // The divisor is the team's quizzes, not the quizzer's rounds: 90 points in 3 rounds for a
        // team with 4 quizzes shows 22.50, not 30.00.
        float average = quizzes == 0 ? 0.0f : static_cast<float>(row.score) / quizzes;
        table += FormatText("<tr><td>%d</td>", ++place);
        table +=
            "<td align=left>" + Html(row.name) + "</td><td align=left>" + Html(row.team) + "</td>";
        table += FormatText(
            "<td>%d</td><td>%d</td><td>%2.2f</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td>",
            row.rounds, row.score, static_cast<double>(average), row.correct, row.errors, row.bonus,
            row.bonusAttempts);
        table += "</tr>";
    }
    table += "</table>";
    page.Replace("<!DIVISIONNAME>", Html(statistic));
    page.Replace("<!INDIVIDUALSTANDINGS>", table);
    WritePageFile(OutputPath(WebFileName(statistic) + "_indstandings.html"), page.GetText());
}

// A statistic's team schedules in the writing: every game of each team, read in one walk of the
// games registry (one page per team, each listing all of that team's games).
struct TournamentWebPages::SchedulePlan {
    std::string statistic;
    // Pages are written in this order, which is that of the standings.
    std::vector<std::string> teams;
    // Keyed by the exact team name. Each team of the statistic has an entry from the start, even
    // with no games, so a failed lookup means the team is not in this statistic.
    std::unordered_map<std::string, std::vector<ScheduledGame>> games;
    // Index of the next team to write; it is the only progress kept between calls of
    // WriteSchedulePages.
    size_t next = 0;
    // Taken once at the beginning, so pages written in later calls decide by the same moment
    // whether a game needs its date.
    int64_t now = 0;
};

void TournamentWebPages::WriteSchedulePage(const std::string& statistic) {
    BeginSchedulePages(statistic);
    // With the latest possible deadline the loop ends only when the teams run out or a page cannot
    // be opened, so one call is enough and the result need not be checked.
    WriteSchedulePages(std::chrono::steady_clock::time_point::max());
}

void TournamentWebPages::BeginSchedulePages(const std::string& statistic) {
    // Drops a plan that was begun but not finished. If the statistic is then not found, no plan
    // exists and WriteSchedulePages reports true at once.
    schedules_.reset();
    Standings standings = CopyStandings(statisticsMutex_, lockWaitMs_, statistic);
    if (!standings.exists) return;
    auto plan = std::make_unique<SchedulePlan>();
    plan->statistic = statistic;
    plan->now = TournamentNow();
    for (const TeamRow& team : standings.teams) {
        plan->teams.push_back(team.name);
        plan->games.emplace(team.name, std::vector<ScheduledGame>());
    }
    for (int i = 0;; ++i) {
        TDRRInfo* game = TDRRInfo::GetAt(i);
        if (game == nullptr) break;
        ScheduledGame entry;
        entry.tdrri = game->GetTdrri();
        entry.round = game->GetRound();
        entry.room = game->GetRoom();
        entry.time = game->GetGameTime();
        for (int t = 0; t < game->GetTeamCount(); ++t) {
            entry.teams.emplace_back(game->GetTeamName(t), game->GetTeamScore(t));
        }
        // Listed once for each team of the statistic that plays in it.
        for (size_t t = 0; t < entry.teams.size(); ++t) {
            // A game of teams A, B and C, with only A and C in the statistic, is copied into the
            // lists of A and C. The seen test keeps a game from being listed twice when the same
            // name occurs twice in it.
            const std::string& name = entry.teams[t].first;
            bool seen = false;
            for (size_t u = 0; u < t; ++u) seen = seen || entry.teams[u].first == name;
            auto listed = plan->games.find(name);
            if (!seen && listed != plan->games.end()) listed->second.push_back(entry);
        }
    }
    schedules_ = std::move(plan);
}

bool TournamentWebPages::WriteSchedulePages(std::chrono::steady_clock::time_point deadline) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (!schedules_) return true;
    SchedulePlan& plan = *schedules_;
    do {
        // Tested before the first page as well, because a statistic may have no teams at all.
        if (plan.next >= plan.teams.size()) break;
        // The position moves on before the page is written, so a page that opens but fails in the
        // writing is logged and passed over, not tried again.
        const std::string& team = plan.teams[plan.next++];
        MLTemplate page(TemplatePath("schedule.html"));
        page.Replace("<!DIVISIONNAME>", Html(plan.statistic));
        page.Replace("<!TEAMNAME>", Html(team));

        std::vector<ScheduledGame> games = plan.games[team];
        // Neighbouring pairs swapped until a pass makes no swap: equal rounds keep their order.
        for (bool swapped = games.size() >= 2; swapped;) {
            swapped = false;
            for (size_t i = 0; i + 1 < games.size(); ++i) {
                // Only a strictly later round is swapped. Rounds 10, 2, 2 become 2, 2, 10 with the
                // two games of round 2 in their registry order.
                if (RoundAfter(games[i].round, games[i + 1].round)) {
                    std::swap(games[i], games[i + 1]);
                    swapped = true;
                }
            }
        }

        std::string table =
            "<table border=1><th>Round</th><th>Time</th><th>Room</th><th>Team #1</th>"
            "<th>Score</th><th>Team #2</th><th>Score</th><th>Team #3</th><th>Score</th>";
        for (const ScheduledGame& game : games) {
            table += "<tr><td>" + Html(game.round) + "</td>";
            time_t when = static_cast<time_t>(game.time);
            struct tm local {};
            // Shown with 00:00 when the time cannot be converted to local time.
            std::string day = "What?";
            int hour = 0, minute = 0;
            if (localtime_r(&when, &local) != nullptr) {
                if (local.tm_wday >= 0 && local.tm_wday < 7) day = kDays[local.tm_wday];
                // A weekday alone is ambiguous after a week, so a game more than 7 days before the
                // plan's moment also gets month, day and year. The conversion counts months from 0
                // and years from 1900, hence the additions.
                if (game.time < plan.now - kDatedGameSeconds) {
                    day += FormatText(" %2.2d/%2.2d/%4.4d", local.tm_mon + 1, local.tm_mday,
                                      local.tm_year + 1900);
                }
                hour = local.tm_hour;
                minute = local.tm_min;
            }
            // The link uses the game number, as the file name in WriteOneScoreSheet does; both
            // must change together.
            table += FormatText("<td><a href=\"scoresheet%d.html\">%s %2.2d:%2.2d</a></td>",
                                game.tdrri, day.c_str(), hour, minute);
            table += "<td>" + Html(game.room) + "</td>";
            for (const auto& [name, score] : game.teams) {
                table += "<td>" + Html(name) + "</td>" + FormatText("<td>%d</td>", score);
            }
            // Fills the third team's name and score cells for a two-team game, so that the row
            // matches the nine headings.
            if (game.teams.size() < 3) table += "<td>&nbsp;</td><td>&nbsp;</td>";
            table += "</tr>";
        }
        table += "</table>";
        page.Replace("<!TEAMSCHEDULE>", table);
        const std::string path = OutputPath(WebFileName(team) + "_schedule.html");
        // A page that cannot be opened ends the statistic's schedule pages.
        if (WritePageFile(path, page.GetText()) == PageWrite::kNotOpened) {
            // Marks the remaining teams as done, so the check below releases the plan and returns
            // true, and a caller that repeats until true does not loop on a folder it cannot write
            // to.
            plan.next = plan.teams.size();
            break;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    // The deadline passed with teams left: the plan is kept and the next call goes on from
    // plan.next.
    if (plan.next < plan.teams.size()) return false;
    schedules_.reset();
    return true;
}

// ==== score sheets ====

bool TournamentWebPages::LoadCountedGame(int32_t tdrri) {
    std::string tournament, division, room, round, ignore, key;
    if (!GetGame(GetDatabasePath(), tdrri, tournament, division, room, round, ignore, key)) {
        return false;
    }
    // An ignored game is treated like one without a row. The replay is not touched in either case,
    // so it may still hold an earlier game and must not be read after false.
    if (EqualsNoCase(ignore, "Y")) return false;
    Replay().Load(tdrri);
    return true;
}

std::string TournamentWebPages::ScoreSheetText(int32_t gameNumber, const std::string& division,
                                               const std::string& room, const std::string& round) {
    // Reads whatever game the replay holds, so the caller must have loaded gameNumber successfully
    // just before.
    GenericModel& model = Replay().Model();
    std::string text = "<font size=0><table border=1>";
    text += FormatText("<caption><h2><a href=\"/audio/%d.wav\">", gameNumber) + Html(division) +
            " " + Html(room) + " Round " + Html(round) + "</a></h2></caption>";
    for (int t = 0; t < model.GetTeamCount(); ++t) {
        // At least five seats are looked at even when fewer quizzers are counted: three quizzers
        // in seats 1, 3 and 5 are all found, and the empty seats between them are skipped below.
        const int rows = std::max(model.CountTeamQuizzers(t), 5);
        // The table is 27 columns wide: seat and name, 20 questions, overtime and 4 totals. The
        // spans of this heading row, 2 + 10 + 10 + 3 + 2, add up to the same, so a new column
        // means changing them too.
        text += "<tr><td rowspan=2 colspan=2>" + Html(model.GetTeamName(t)) + "</td>";
        text += FormatText("<td colspan=10>Quizzers with Correct Tossups: %d</td>",
                           model.CountQuizzersWithCorrect(t));
        text +=
            "<td colspan=10>&nbsp;</td><td colspan=3>Coaches Initials</td>"
            "<td colspan=2>Place</td></tr>";
        text += FormatText("<tr><td colspan=10>Overruled Challenges: %d</td>",
                           model.GetTeamOverruledChallenges(t));
        text +=
            "<td colspan=10>&nbsp;</td><td colspan=3>" + Html(model.GetTeamInitials(t)) + "</td>";
        text += FormatText("<td colspan=2>%d</td></tr>", Replay().GetOvertimePlace(t));

        text += "</tr><tr><td colspan=2>QuizzerName</td>";
        for (int k = 1; k <= kQuestions; ++k) {
            // Game 12, question 3 links to audio/12Q3.wav; the caption links to the recording of
            // the whole game, 12.wav.
            text += FormatText("<td><a href=\"audio/%dQ%d.wav\">%d</a></td>", gameNumber, k, k);
        }
        text += "<td>OT</td><td>Score</td><td>Correct</td><td>Error</td><td>Foul</td></tr>";

        // A team has kMaxSeats seats; the model knows no quizzer beyond them.
        for (int r = 0; r < rows && r < GenericModel::kMaxSeats; ++r) {
            const std::string name = model.GetQuizzerName(t, r);
            if (name.empty()) continue;
            text += FormatText("<tr><td>%d</td><td align=left>", r + 1) + Html(name) + "</td>";
            for (int k = 1; k <= kOvertimeColumn; ++k) {
                std::string cell = model.GetQuizzerCell(t, r, k);
                // A value of 20 in overtime is shown as C; in the question columns 20 stays a
                // number.
                if (k == kOvertimeColumn && EqualsNoCase(cell, "20")) cell = "C";
                text += "<td>" + CellOrBlank(cell) + "</td>";
            }
            text += FormatText("<td>%d</td><td>%d</td><td>%d</td><td>%d</td>",
                               model.GetQuizzerPoints(t, r), model.GetQuizzerCorrect(t, r),
                               model.GetQuizzerErrors(t, r), model.GetQuizzerFouls(t, r));
            text += "</tr>";
        }

        text += "<tr><td colspan=2>Bonus/Penalty Pts</td>";
        for (int k = 1; k <= kOvertimeColumn; ++k) {
            text += "<td>" + CellOrBlank(model.GetTeamPoints(t, k)) + "</td>";
        }
        // Blanks under Score, Correct, Error and Foul; the team's totals for these columns come in
        // the running-score row below.
        text += "<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>";
        text += "</tr><tr><td colspan=2>Running Score</td>";
        for (int k = 1; k <= kOvertimeColumn; ++k) {
            text += "<td>" + CellOrBlank(model.GetTeamRunningScore(t, k)) + "</td>";
        }
        text += FormatText("<td>%d</td><td>%d</td><td>%d</td><td>%d</td>", model.GetTeamScore(t),
                           model.GetTeamCorrect(t), model.GetTeamErrors(t), model.GetTeamFouls(t));
        text += "</tr><tr><td></td><td></td></tr>";
    }
    text += "</table></font size>";
    return text;
}

bool TournamentWebPages::WriteOneScoreSheet(int index) {
    TDRRInfo* game = TDRRInfo::GetAt(index);
    if (game == nullptr) return false;
    ShowOfficeStatus(kStatusWebBuild, FormatText("Generating Web Scoresheet %d", index));
    // index is only the position in the registry; the file name, the replay and the audio links go
    // by this game number.
    const int32_t tdrri = game->GetTdrri();
    std::string tournament = game->GetTournament();
    std::string division = game->GetDivision();
    std::string room = game->GetRoom();
    std::string round = game->GetRound();
    std::string ignore, key;
    // The registry's texts are passed in as the variables to fill, so the headings take the stored
    // row's values where the lookup supplies them.
    GetGame(GetDatabasePath(), tdrri, tournament, division, room, round, ignore, key);

    std::string sheet;
    // A game that is ignored or has no row still gets a page with its headings; the sheet is then
    // empty, and links from the schedules lead somewhere.
    if (LoadCountedGame(tdrri)) sheet = ScoreSheetText(tdrri, division, room, round);

    MLTemplate page(TemplatePath("scoresheet.html"));
    page.Replace("<!TOURNAMENT>", Html(tournament));
    page.Replace("<!DIVISION>", Html(division));
    page.Replace("<!ROOM>", Html(room));
    page.Replace("<!ROUND>", Html(round));
    page.Replace("<!AUDIO>", "<a href=\"/\">Audio</a>");
    page.Replace("<!SCORESHEET>", sheet);
    const std::string path = OutputPath(FormatText("scoresheet%d.html", tdrri));
    // Only a page that cannot be opened ends the pages; one that fails later is logged.
    return WritePageFile(path, page.GetText()) != PageWrite::kNotOpened;
}

bool TournamentWebPages::WriteScoreSheetPage(int index) {
    if (index >= 0) return WriteOneScoreSheet(index);
    // The end of the registry is found by the first null entry, so an empty registry writes
    // nothing and counts as success.
    for (int i = 0; TDRRInfo::GetAt(i) != nullptr; ++i) {
        if (!WriteOneScoreSheet(i)) return false;
    }
    return true;
}

// ==== ticker tape ====

void TournamentWebPages::WriteTickerTapePage() {
    const int64_t now = TournamentNow();
    // Copies: the web server's thread may drop a record meanwhile.
    std::vector<RoomInfo> rooms;
    for (int i = 0;; ++i) {
        std::optional<RoomInfo> room = RoomInfo::GetCopyAt(i);
        if (!room) break;
        // The limit is inclusive: a room last heard from exactly 3600 seconds ago is still listed.
        if (room->GetLastContact() + kTickerWindowSeconds >= now) rooms.push_back(*room);
    }
    time_t nowTime = static_cast<time_t>(now);
    struct tm local {};
    localtime_r(&nowTime, &local);
    std::string text =
        FormatText("<center>%4.4d-%2.2d-%2.2d-%2.2d:%2.2d:%2.2d</center>", local.tm_year + 1900,
                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    text +=
        "<table border=1><th>Tournament</th><th>Division</th><th>Room</th><th>Round</th>"
        "<th>Question</th><th>Team #1</th><th>Score</th><th>Team #2</th><th>Score</th>"
        "<th>Team #3</th><th>Score</th>";
    for (const RoomInfo& room : rooms) {
        const std::string tournament = room.GetTournament();
        const std::string division = room.GetDivision();
        const std::string roomName = room.GetRoom();
        const std::string round = room.GetRound();
        text += "<tr><td>" + Html(tournament) + "</td><td>" + Html(division) + "</td><td>" +
                Html(roomName) + "</td><td>" + Html(round) + "</td>" +
                FormatText("<td>%d</td>", room.GetQuestion());
        // The room reports names, not a game number, so the stored game is looked up by all four.
        // A negative result means none was found, and the row then ends after the question cell.
        int tdrri = FindGame(GetDatabasePath(), tournament, division, roomName, round);
        if (tdrri >= 0 && LoadCountedGame(tdrri)) {
            // The scores come from replaying the stored game, while the question number above
            // comes from the room's own report. The model is read out here, before the next room's
            // game is loaded into the same replay.
            GenericModel& model = Replay().Model();
            for (int t = 0; t < model.GetTeamCount(); ++t) {
                text += "<td>" + Html(model.GetTeamName(t)) + "</td>" +
                        FormatText("<td>%d</td>", model.GetTeamScore(t));
            }
        }
        text += "</tr>";
    }
    text += "</table>";
    MLTemplate page(TemplatePath("tickertape.html"));
    page.Replace("<!TICKERTAPE>", text);
    WritePageFile(OutputPath("tickertape.html"), page.GetText());
}
