#include "controller/tournamentstandings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controller/tournamentreplay.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/gamerevisions.h"
#include "support/individualinfo.h"
#include "support/propitems.h"
#include "support/statinfo.h"
#include "support/statsettings.h"
#include "support/tdrrinfo.h"
#include "support/teaminfo.h"
#include "support/textcompare.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

// Seats of a team that the quizzer pass covers.
constexpr int kSeats = GenericModel::kMaxSeats;
// Games read from the database in one bracket, so that the file is not opened for every
// game and the rooms' events still get in between.
constexpr int kGamesPerBracket = 64;

struct Settings {
    int olympic3[4] = {0, 0, 0, 0};  // by place 1..3
    int olympic2[3] = {0, 0, 0};     // by place 1..2
    int percentage = 0;
    std::string inherit;
};

Settings ReadSettings(PropItems& properties, const std::string& statistic) {
    const StatSettings stored = StatSettings::Read(properties, statistic);
    Settings s;
    s.olympic3[1] = stored.olympic3First;
    s.olympic3[2] = stored.olympic3Second;
    s.olympic3[3] = stored.olympic3Third;
    s.olympic2[1] = stored.olympic2First;
    s.olympic2[2] = stored.olympic2Second;
    s.percentage = stored.modOlympicPercentage;
    s.inherit = stored.indInherit;
    return s;
}

struct TeamTotals {
    std::string name;
    int32_t quizzes = 0, wins = 0, losses = 0, olympic = 0, modOlympic = 0, total = 0;
    // Opponent (exact name) and the sum of the results against it, in order of appearance.
    std::vector<std::pair<std::string, int32_t>> headToHead;
    // The entry in headToHead of each opponent, by the tally's number of its name (-1 none).
    std::vector<int> headToHeadEntry;

    void AddHeadToHead(int opponentId, const std::string& opponent, int32_t delta) {
        const size_t id = static_cast<size_t>(opponentId);
        if (id >= headToHeadEntry.size()) headToHeadEntry.resize(id + 1, -1);
        int& entry = headToHeadEntry[id];
        if (entry >= 0) {
            headToHead[static_cast<size_t>(entry)].second += delta;
            return;
        }
        entry = static_cast<int>(headToHead.size());
        headToHead.emplace_back(opponent, delta);
    }
};

struct QuizzerTotals {
    std::string team, name;
    int32_t rounds = 0, score = 0, correct = 0, errors = 0;
    int32_t bonusPts = 0, bonusAttempts = 0, errs16Plus = 0;
    std::vector<IndividualRound> roundList;

    // The quizzer's round of the game, made when there is none. Games are tallied one after
    // the other, so a round of this game can only be the last one made, unless the statistic
    // lists a game twice (searchAll).
    IndividualRound& RoundOf(int32_t tdrri, bool searchAll) {
        if (!roundList.empty() && roundList.back().tdrri == tdrri) return roundList.back();
        if (searchAll) {
            for (IndividualRound& round : roundList) {
                if (round.tdrri == tdrri) return round;
            }
        }
        roundList.push_back(IndividualRound{tdrri, 0, 0});
        return roundList.back();
    }
};

// A game's facts for the games registry.
struct GameFacts {
    int32_t tdrri = 0;
    std::string tournament, division, room, round, key4server;
    int64_t gameTime = 0;
    bool counted = false;
    std::vector<std::string> teamNames;
    std::vector<int32_t> teamScores;
};

// What a quizzer's seat gave in one counted quiz. key: the quizzer's key in the tally.
struct SeatResult {
    std::string quizzer;
    std::string key;
    int32_t points = 0, correct = 0, errors = 0;
    int32_t bonusPts = 0, bonusAttempts = 0, errs16Plus = 0;
};

// What a team gave in one counted quiz: its name as entered, its score, its place (0 none).
// shared: the name it counts under (Top-N teams as one); key: that name's key in the tally.
struct TeamResult {
    std::string entered;
    std::string shared;
    std::string key;
    int32_t score = 0;
    int place = 0;
    std::vector<SeatResult> seats;
};

}  // namespace

// One replayed game, as far as it does not depend on a statistic's settings: its facts for the
// games registry and, when the quiz counts, its teams and quizzers. Kept between computations
// until the game's revision moves on.
struct TournamentStandings::GameResult {
    uint64_t revision = 0;
    ScoreReplay::Rules rules = ScoreReplay::Rules::kNazarene;
    bool loaded = false;  // the game has events
    GameFacts facts;
    std::vector<TeamResult> teams;
};

namespace {

// The standings gathered from the replays, keyed as the statistic keys them (names without
// regard to case) and kept in order of first appearance, as the statistic's setters would
// have appended them.
class Tally {
  public:
    // The keys: TeamKey of the team's name, QuizzerKey of the team's and the quizzer's.
    static std::string TeamKey(const std::string& name) { return NoCaseKey(name); }
    static std::string QuizzerKey(const std::string& team, const std::string& name) {
        // The team's length first, so that no other pair of texts makes the same key.
        return std::to_string(team.size()) + ':' + NoCaseKey(team) + NoCaseKey(name);
    }

    // Whether a game is tallied more than once (a statistic that lists it twice).
    explicit Tally(bool gamesRepeat) : gamesRepeat_(gamesRepeat) {}

    TeamTotals& Team(const std::string& key, const std::string& name) {
        auto [it, added] = teamIndex_.try_emplace(key, teams_.size());
        if (added) teams_.push_back(TeamTotals{name, 0, 0, 0, 0, 0, 0, {}, {}});
        return teams_[it->second];
    }
    QuizzerTotals& Quizzer(const std::string& key, const std::string& team,
                           const std::string& name) {
        auto [it, added] = quizzerIndex_.try_emplace(key, quizzers_.size());
        if (added) quizzers_.push_back(QuizzerTotals{team, name});
        return quizzers_[it->second];
    }
    // A number for each name as entered (exactly), for the head-to-head entries.
    int NameId(const std::string& name) {
        return nameIds_.try_emplace(name, static_cast<int>(nameIds_.size())).first->second;
    }
    bool GamesRepeat() const { return gamesRepeat_; }
    const std::vector<TeamTotals>& Teams() const { return teams_; }
    const std::vector<QuizzerTotals>& Quizzers() const { return quizzers_; }

  private:
    bool gamesRepeat_;
    std::vector<TeamTotals> teams_;
    std::unordered_map<std::string, size_t> teamIndex_;
    std::vector<QuizzerTotals> quizzers_;
    std::unordered_map<std::string, size_t> quizzerIndex_;
    std::unordered_map<std::string, int> nameIds_;
};

int32_t Percent(int32_t points, int percentage) { return (points * percentage + 50) / 100; }

// One team's place in one quiz: wins, losses, olympic and modified olympic points and
// head-to-head results. places[p] is the name of the team placed p (1..3) as entered, and
// placeIds[p] the tally's number of that name.
void ApplyPlace(TeamTotals& team, const std::string& ownName, int place, int teamCount,
                int32_t score, const std::string (&places)[4], const int (&placeIds)[4],
                const Settings& settings) {
    const int32_t tenths = score / 10;
    auto against = [&](int opponentPlace, int32_t delta) {
        const std::string& opponent = places[opponentPlace];
        if (opponent.empty() || EqualsNoCase(opponent, ownName)) return;
        team.AddHeadToHead(placeIds[opponentPlace], opponent, delta);
    };
    if (place == 1 && teamCount == 3) {
        team.wins += 2;
        team.olympic += settings.olympic3[1];
        team.modOlympic += std::max(tenths, 10);
        against(2, 1);
        against(3, 1);
    } else if (place == 1 && teamCount == 2) {
        team.wins += 1;
        team.olympic += settings.olympic2[1];
        team.modOlympic += Percent(std::max(tenths, 10), settings.percentage);
        against(2, 1);
    } else if (place == 2 && teamCount == 3) {
        team.wins += 1;
        team.losses += 1;
        team.olympic += settings.olympic3[2];
        team.modOlympic += std::max(tenths - 1, 5);
        against(1, -1);
        against(3, 1);
    } else if (place == 2 && teamCount == 2) {
        team.losses += 1;
        team.olympic += settings.olympic2[2];
        team.modOlympic += Percent(std::max(tenths - 1, 5), settings.percentage);
        against(1, -1);
    } else if (place == 3) {
        team.losses += 2;
        team.olympic += settings.olympic3[3];
        team.modOlympic += std::max(tenths - 2, 1);
        against(1, -1);
        against(2, -1);
    }
}

// The loaded quiz's teams and quizzers (the quiz counts) and its teams in the facts.
void ReadQuizResults(TournamentReplay& replay, std::vector<TeamResult>& teams, GameFacts& facts) {
    GenericModel& model = replay.Model();
    const int teamCount = std::clamp(model.GetTeamCount(), 0, GenericModel::kMaxTeams);
    for (int i = 0; i < teamCount; ++i) {
        TeamResult team;
        team.entered = model.GetTeamName(i);
        team.shared = GenericModel::SharedTeamName(team.entered);
        team.key = Tally::TeamKey(team.shared);
        team.score = model.GetTeamScore(i);
        team.place = replay.GetOvertimePlace(i);
        facts.teamNames.push_back(team.entered);
        facts.teamScores.push_back(team.score);
        for (int seat = 0; seat < kSeats; ++seat) {
            SeatResult result;
            result.quizzer = model.GetQuizzerName(i, seat);
            if (result.quizzer.empty()) continue;
            result.key = Tally::QuizzerKey(team.shared, result.quizzer);
            result.points = model.GetQuizzerPoints(i, seat);
            result.errors = model.GetQuizzerErrors(i, seat);
            result.correct = model.GetQuizzerCorrect(i, seat);
            result.bonusPts = model.GetQuizzerCounterA(i, seat);
            result.bonusAttempts = model.GetQuizzerCounterB(i, seat);
            result.errs16Plus = model.GetQuizzerErrorsAlt(i, seat);
            team.seats.push_back(std::move(result));
        }
        teams.push_back(std::move(team));
    }
}

// Adds one counted quiz (game tdrri) to the tally with the statistic's settings.
void TallyQuiz(const std::vector<TeamResult>& teams, int32_t tdrri, const Settings& settings,
               Tally& tally) {
    const int teamCount = static_cast<int>(teams.size());
    std::string places[4];
    for (const TeamResult& team : teams) {
        if (team.place >= 0 && team.place <= 3) places[team.place] = team.entered;
    }
    int placeIds[4] = {-1, -1, -1, -1};
    for (int place = 1; place <= 3; ++place) {
        if (!places[place].empty()) placeIds[place] = tally.NameId(places[place]);
    }
    for (const TeamResult& result : teams) {
        const std::string& name = result.shared;
        TeamTotals& team = tally.Team(result.key, name);
        team.quizzes += 1;
        team.total += result.score;
        ApplyPlace(team, result.entered, result.place, teamCount, result.score, places, placeIds,
                   settings);

        for (const SeatResult& seat : result.seats) {
            QuizzerTotals& quizzer = tally.Quizzer(seat.key, name, seat.quizzer);
            quizzer.rounds += 1;
            quizzer.score += seat.points;
            quizzer.correct += seat.correct;
            quizzer.errors += seat.errors;
            IndividualRound& round = quizzer.RoundOf(tdrri, tally.GamesRepeat());
            round.points = seat.points;
            round.errors = seat.errors;
            quizzer.bonusPts = seat.bonusPts;
            quizzer.bonusAttempts = seat.bonusAttempts;
            quizzer.errs16Plus = seat.errs16Plus;
        }
    }
}

// Writes the facts of the replayed games into the games registry: a record for a game that has
// none, the game time and, for a counted quiz, its teams and scores.
void RecordGames(const std::vector<const GameFacts*>& facts) {
    std::unordered_map<int32_t, TDRRInfo*> listed;
    for (int i = 0;; ++i) {
        TDRRInfo* game = TDRRInfo::GetAt(i);
        if (game == nullptr) break;
        // The first record of a number, as a search from the front finds it.
        listed.emplace(game->GetTdrri(), game);
    }
    for (const GameFacts* game : facts) {
        TDRRInfo*& record = listed[game->tdrri];
        if (record == nullptr) {
            record = new TDRRInfo(game->tournament, game->division, game->room, game->round,
                                  game->key4server, game->tdrri);
            // The registry keeps its records for the life of the process.
            TDRRInfo::Add(record);
        }
        record->SetReplayed(game->gameTime, game->counted, game->teamNames, game->teamScores);
    }
}
void WriteStandings(StatInfo& statistic, const Tally& tally) {
    // The entries the statistic's setters by name would make, in the same order.
    std::vector<TeamInfo> teams;
    teams.reserve(tally.Teams().size());
    for (const TeamTotals& team : tally.Teams()) {
        TeamInfo& entry = teams.emplace_back(team.name);
        entry.SetQuizzes(team.quizzes);
        entry.SetWins(team.wins);
        entry.SetLosses(team.losses);
        entry.SetOlympicPts(team.olympic);
        entry.SetModOlympicPts(team.modOlympic);
        entry.SetTotalPts(team.total);
        for (const auto& [opponent, delta] : team.headToHead) {
            entry.SetHeadToHead(opponent, entry.GetHeadToHead(opponent) + delta);
        }
    }
    std::vector<IndividualInfo> individuals;
    individuals.reserve(tally.Quizzers().size());
    for (const QuizzerTotals& q : tally.Quizzers()) {
        IndividualInfo& entry = individuals.emplace_back(q.team, q.name);
        entry.SetRounds(q.rounds);
        entry.SetScore(q.score);
        entry.SetCorrect(q.correct);
        entry.SetErrors(q.errors);
        entry.SetBonusPts(q.bonusPts);
        entry.SetBonusAttempts(q.bonusAttempts);
        entry.SetErrs16Plus(q.errs16Plus);
        entry.AddRounds(q.roundList);
    }
    statistic.ReplaceStandings(std::move(teams), std::move(individuals));
}

// Each quizzer of the statistic gets, for every quizzer of that name (any team) in the
// source, that quizzer's points per quiz of its team rounded to whole points (halves away
// from zero) on top of its own score, and one round more. A source entry whose team has no
// quizzes has no average and adds nothing.
void InheritAverages(StatInfo& statistic, const std::string& sourceName) {
    if (sourceName.empty()) return;
    StatInfo* source = StatInfo::FindByName(sourceName);
    if (source == nullptr) return;
    struct Average {
        std::string name;
        int32_t points;
    };
    std::vector<Average> averages;
    for (int j = 0; j < source->GetIndividualCount(); ++j) {
        const int32_t quizzes = source->GetTeamQuizzes(source->GetIndividualTeam(j));
        if (quizzes <= 0) continue;
        const double average = static_cast<double>(source->GetIndividualScoreAt(j)) / quizzes;
        averages.push_back(
            {source->GetIndividualName(j), static_cast<int32_t>(std::llround(average))});
    }
    for (int i = 0; i < statistic.GetIndividualCount(); ++i) {
        const std::string team = statistic.GetIndividualTeam(i);
        const std::string quizzer = statistic.GetIndividualName(i);
        const int32_t score = statistic.GetIndividualScoreAt(i);
        for (const Average& average : averages) {
            if (!EqualsNoCase(average.name, quizzer)) continue;
            statistic.SetIndividualScore(team, quizzer, score + average.points);
            statistic.SetIndividualRounds(team, quizzer,
                                          statistic.GetIndividualRounds(team, quizzer) + 1);
        }
    }
}

}  // namespace

TournamentStandings::TournamentStandings(RHMutex* statisticsMutex, PropertiesSource properties)
    : statisticsMutex_(statisticsMutex), properties_(std::move(properties)) {}

TournamentStandings::~TournamentStandings() = default;

void TournamentStandings::InvalidateStatistic(const std::string& name) {
    MutexGuard guard(statisticsMutex_, 0);
    if (guard.Lock(lockWaitMs_, __FILE__, __LINE__) != 0) {
        LogError("StatInfo deadlock");
        return;
    }
    StatInfo* statistic = StatInfo::FindByName(name);
    if (statistic == nullptr) {
        LogError("Statistic %s not found", name.c_str());
        return;
    }
    statistic->SetDirty(true);
    ++invalidations_[NoCaseKey(name)];
    // The next computation reads every game of the statistic again, also a game whose rows
    // another program changed.
    for (int32_t tdrri : statistic->GetGames()) GameRevisions::NoteChanged(tdrri);
}

std::shared_ptr<const TournamentStandings::GameResult> TournamentStandings::KeptResult(
    int32_t tdrri, uint64_t revision, ScoreReplay::Rules rules) {
    std::lock_guard<std::mutex> guard(resultsLock_);
    auto found = results_.find(tdrri);
    if (found == results_.end()) return nullptr;
    if (found->second->revision != revision || found->second->rules != rules) {
        results_.erase(found);
        return nullptr;
    }
    return found->second;
}

void TournamentStandings::KeepResult(int32_t tdrri, std::shared_ptr<const GameResult> result) {
    std::lock_guard<std::mutex> guard(resultsLock_);
    results_[tdrri] = std::move(result);
}

std::shared_ptr<const TournamentStandings::GameResult> TournamentStandings::ReplayGame(
    TournamentReplay& replay, int32_t tdrri, uint64_t revision) {
    auto result = std::make_shared<GameResult>();
    result->revision = revision;
    result->rules = replay.Rules();
    result->loaded = replay.Load(tdrri);
    if (result->loaded) {
        GenericModel& model = replay.Model();
        GameFacts& game = result->facts;
        game.tdrri = tdrri;
        game.tournament = model.GetTournament();
        game.division = model.GetDivision();
        game.room = model.GetRoom();
        game.round = model.GetRound();
        game.key4server = model.GetKey4Server();
        game.gameTime = model.GetQuizStartTime();
        game.counted = replay.AuditQuiz();
        if (game.counted) ReadQuizResults(replay, result->teams, game);
    }
    return result;
}

void TournamentStandings::ComputeStatistic(const std::string& name, const Progress& progress) {
    PropItems* properties = properties_ ? properties_() : nullptr;
    if (properties == nullptr) {
        LogError("No tournament settings");
        return;
    }
    std::vector<int32_t> games;
    Settings settings;
    uint64_t invalidations = 0;
    {
        MutexGuard guard(statisticsMutex_, 0);
        if (guard.Lock(lockWaitMs_, __FILE__, __LINE__) != 0) {
            LogError("StatInfo deadlock");
            return;
        }
        StatInfo* statistic = StatInfo::FindByName(name);
        if (statistic == nullptr) {
            LogError("Statistic %s not found", name.c_str());
            return;
        }
        if (!statistic->IsDirty()) return;
        games = statistic->GetGames();
        settings = ReadSettings(*properties, statistic->GetName());
        invalidations = invalidations_[NoCaseKey(name)];
    }

    // The results kept from earlier computations stand for every game that has not changed
    // since; the others are replayed. A game's revision is taken before its rows are read, so
    // a change made meanwhile is read again next time.
    std::vector<std::shared_ptr<const GameResult>> results(games.size());
    {
        TournamentReplay replay;
        std::vector<size_t> changed;
        std::vector<uint64_t> revisions(games.size());
        for (size_t g = 0; g < games.size(); ++g) {
            revisions[g] = GameRevisions::Of(games[g]);
            results[g] = KeptResult(games[g], revisions[g], replay.Rules());
            if (!results[g]) changed.push_back(g);
        }
        const int total = static_cast<int>(changed.size());
        if (progress) progress(0, total);
        for (size_t first = 0; first < changed.size(); first += kGamesPerBracket) {
            const size_t last = std::min(changed.size(), first + kGamesPerBracket);
            {
                DbBracket bracket(__FILE__, __LINE__);
                for (size_t c = first; c < last; ++c) {
                    const size_t g = changed[c];
                    results[g] = ReplayGame(replay, games[g], revisions[g]);
                    KeepResult(games[g], results[g]);
                }
            }
            // Reported with the database free, so that whoever shows it never holds it.
            if (progress) progress(static_cast<int>(last), total);
        }
    }

    std::vector<int32_t> sorted = games;
    std::sort(sorted.begin(), sorted.end());
    Tally tally(std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end());
    std::vector<const GameFacts*> facts;
    facts.reserve(results.size());
    for (size_t g = 0; g < results.size(); ++g) {
        if (!results[g]->loaded) continue;
        facts.push_back(&results[g]->facts);
        if (results[g]->facts.counted) TallyQuiz(results[g]->teams, games[g], settings, tally);
    }

    MutexGuard guard(statisticsMutex_, 0);
    if (guard.Lock(lockWaitMs_, __FILE__, __LINE__) != 0) {
        LogError("StatInfo deadlock");
        return;
    }
    StatInfo* statistic = StatInfo::FindByName(name);
    if (statistic == nullptr) {
        LogError("Statistic %s not found", name.c_str());
        return;
    }
    RecordGames(facts);
    WriteStandings(*statistic, tally);
    InheritAverages(*statistic, settings.inherit);
    statistic->RankTeams(*properties);
    statistic->RankIndividuals();
    const bool changedMeanwhile =
        statistic->GetGames() != games || invalidations_[NoCaseKey(name)] != invalidations;
    statistic->SetDirty(changedMeanwhile);
}
