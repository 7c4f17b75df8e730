#pragma once

// The pages of the tournament's web site: each is an HTML template from the web root's
// "templates" folder in which tags ("<!NAME>") are replaced by generated tables, lists, links
// and names, written into the web root.
//
//   writer                        template                  output file
//   WriteStatIndexPage            statindex.html            statindex.html
//   WriteDivisionIndexPage        divisionindex.html        f(statistic)_index.html
//   WriteTeamStandingsPage        teamstandings.html        f(statistic)_teamstandings.html
//   WriteIndividualStandingsPage  indstandings.html         f(statistic)_indstandings.html
//   WriteSchedulePage             schedule.html             f(team)_schedule.html, per team
//   WriteScoreSheetPage           scoresheet.html           scoresheet<game number>.html
//   WriteTickerTapePage           tickertape.html           tickertape.html
//
// f(x) is WebFileName: lower case, blanks, slashes and backslashes turned into underscores,
// a long name cut short with a digest of it (so every name's pages can be written).
// Every text that comes from rooms or the operator (names, rounds, cells) is HTML-escaped,
// and every link target is percent-encoded (UrlEncodePathSegment), so a name can neither inject
// markup nor break a link. A tag the generated text does not cover stays in the page as it is; a
// missing template is logged by MLTemplate and gives an empty page.
//
// Each page is written to a temporary file in the web root and renamed over the old page, so
// a browser reads either the old page or the new one, never part of one. A page that cannot
// be opened logs ERROR "Unable to open file %s\n%d %s", one that cannot be written ERROR
// "Unable to write file %s\n %d %s" (path, errno, its text).
//
// Standings are written as the last computation left them, copied out of the statistic under
// the statistics lock (a time-out logs ERROR "StatInfo deadlock" and writes the page without
// rows). Score sheets and the ticker tape replay stored games in a match model of the pages'
// own (tournamentreplay.h), so the room window's quiz never changes.
//
// Threads: main thread (the replay uses a match model). Does not own the lock.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "weblib/mutexguard.h"

class TournamentReplay;

class TournamentWebPages {
  public:
    // The statistics lock's wait.
    static constexpr int kLockWaitMs = 300000;
    // A ticker-tape room is one heard from within this many seconds.
    static constexpr int64_t kTickerWindowSeconds = 3600;
    // A schedule shows the date of a game that lies more than this many seconds back.
    static constexpr int64_t kDatedGameSeconds = 604800;

    explicit TournamentWebPages(RHMutex* statisticsMutex);
    ~TournamentWebPages();
    TournamentWebPages(const TournamentWebPages&) = delete;
    TournamentWebPages& operator=(const TournamentWebPages&) = delete;

    // The folder pages are written into and templates read from (its "templates" folder).
    void SetWebRoot(const std::string& folder) { webRoot_ = folder; }
    void SetLockWait(int ms) { lockWaitMs_ = ms; }

    // The file-name form of a statistic or team name: lower case, blanks, slashes and
    // backslashes turned into underscores; a form longer than kMaxWebFileNameBytes is cut to
    // fewer bytes and ends in "_" and 8 hex digits of the name's MD5 digest.
    static constexpr size_t kMaxWebFileNameBytes = 120;
    static std::string WebFileName(const std::string& name);

    // The index of the statistics chosen for the web site, sorted in character order; each
    // name is linked whether or not such a statistic exists.
    void WriteStatIndexPage(const std::vector<std::string>& webStatistics);
    // The pages of one statistic (names without regard to case). An unknown statistic gets
    // its index and standings pages with their fixed parts only and no schedule pages.
    void WriteDivisionIndexPage(const std::string& statistic);
    void WriteTeamStandingsPage(const std::string& statistic);
    void WriteIndividualStandingsPage(const std::string& statistic);
    // Every team schedule page of the statistic, in one call.
    void WriteSchedulePage(const std::string& statistic);
    // The same over as many calls as the pages' time asks: BeginSchedulePages reads the
    // statistic's teams and every game's teams and scores once (the pages show them as they
    // were then); each WriteSchedulePages writes the next teams' pages until deadline has
    // passed, at least one. True once every page is written, or when a page could not be
    // opened (which ends them, as WriteSchedulePage does), or when none was begun.
    void BeginSchedulePages(const std::string& statistic);
    bool WriteSchedulePages(std::chrono::steady_clock::time_point deadline);
    // The score sheet of the game at index of the games registry; false when there is no game
    // there or its page cannot be opened. A negative index writes every game's page from 0 on
    // and is false only when a page cannot be opened.
    bool WriteScoreSheetPage(int index);
    // The rooms heard from within the last hour with their current game's scores.
    void WriteTickerTapePage();

    // Writes text to path through a temporary file in the same folder, renamed into place.
    // Failures are logged; a page that is not written leaves the old page as it was.
    enum class PageWrite { kWritten, kNotOpened, kNotWritten };
    static PageWrite WritePageFile(const std::string& path, const std::string& text);

  private:
    struct SchedulePlan;

    bool WriteOneScoreSheet(int index);
    std::string ScoreSheetText(int32_t gameNumber, const std::string& division,
                               const std::string& room, const std::string& round);
    std::string TemplatePath(const std::string& name) const;
    std::string OutputPath(const std::string& name) const;
    // Loads the game into the replay when its row exists and is not ignored.
    bool LoadCountedGame(int32_t tdrri);
    TournamentReplay& Replay();

    RHMutex* statisticsMutex_;
    int lockWaitMs_ = kLockWaitMs;
    std::string webRoot_;
    std::unique_ptr<TournamentReplay> replay_;
    // The team schedules begun and not yet all written.
    std::unique_ptr<SchedulePlan> schedules_;
};
