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
#include "support/individualinfo.h"
#include "support/propitems.h"
#include "support/statinfo.h"
#include "support/statsettings.h"
#include "support/tdrrinfo.h"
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

    void AddHeadToHead(const std::string& opponent, int32_t delta) {
        for (auto& entry : headToHead) {
            if (entry.first == opponent) {
                entry.second += delta;
                return;
            }
        }
        headToHead.emplace_back(opponent, delta);
    }
};

struct QuizzerTotals {
    std::string team, name;
    int32_t rounds = 0, score = 0, correct = 0, errors = 0;
    int32_t bonusPts = 0, bonusAttempts = 0, errs16Plus = 0;
    std::vector<IndividualRound> roundList;

    IndividualRound& RoundOf(int32_t tdrri) {
        for (IndividualRound& round : roundList) {
            if (round.tdrri == tdrri) return round;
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

// The standings gathered from the replays, keyed as the statistic keys them (names without
// regard to case) and kept in order of first appearance, as the statistic's setters would
// have appended them.
class Tally {
  public:
    TeamTotals& Team(const std::string& name) {
        auto [it, added] = teamIndex_.emplace(ToLowerCopy(name), teams_.size());
        if (added) teams_.push_back(TeamTotals{name});
        return teams_[it->second];
    }
    QuizzerTotals& Quizzer(const std::string& team, const std::string& name) {
        auto [it, added] =
            quizzerIndex_.emplace(ToLowerCopy(team) + '\n' + ToLowerCopy(name), quizzers_.size());
        if (added) quizzers_.push_back(QuizzerTotals{team, name});
        return quizzers_[it->second];
    }
    const std::vector<TeamTotals>& Teams() const { return teams_; }
    const std::vector<QuizzerTotals>& Quizzers() const { return quizzers_; }

  private:
    std::vector<TeamTotals> teams_;
    std::unordered_map<std::string, size_t> teamIndex_;
    std::vector<QuizzerTotals> quizzers_;
    std::unordered_map<std::string, size_t> quizzerIndex_;
};

int32_t Percent(int32_t points, int percentage) { return (points * percentage + 50) / 100; }

// One team's place in one quiz: wins, losses, olympic and modified olympic points and
// head-to-head results. places[p] is the name of the team placed p (1..3) as entered.
void ApplyPlace(TeamTotals& team, const std::string& ownName, int place, int teamCount,
                int32_t score, const std::string (&places)[4], const Settings& settings) {
    const int32_t tenths = score / 10;
    auto against = [&](int opponentPlace, int32_t delta) {
        const std::string& opponent = places[opponentPlace];
        if (opponent.empty() || EqualsNoCase(opponent, ownName)) return;
        team.AddHeadToHead(opponent, delta);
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

// Adds the loaded quiz (game tdrri, which counts) to the tally and its teams to the facts.
void TallyQuiz(TournamentReplay& replay, int32_t tdrri, const Settings& settings, Tally& tally,
               GameFacts& facts) {
    GenericModel& model = replay.Model();
    const int teamCount = std::clamp(model.GetTeamCount(), 0, GenericModel::kMaxTeams);
    std::string places[4];
    for (int i = 0; i < teamCount; ++i) {
        const int place = replay.GetOvertimePlace(i);
        if (place >= 0 && place <= 3) places[place] = model.GetTeamName(i);
    }
    for (int i = 0; i < teamCount; ++i) {
        const std::string entered = model.GetTeamName(i);
        const std::string name = GenericModel::SharedTeamName(entered);
        TeamTotals& team = tally.Team(name);
        team.quizzes += 1;
        const int32_t score = model.GetTeamScore(i);
        facts.teamNames.push_back(entered);
        facts.teamScores.push_back(score);
        team.total += score;
        ApplyPlace(team, entered, replay.GetOvertimePlace(i), teamCount, score, places, settings);

        for (int seat = 0; seat < kSeats; ++seat) {
            const std::string quizzerName = model.GetQuizzerName(i, seat);
            if (quizzerName.empty()) continue;
            QuizzerTotals& quizzer = tally.Quizzer(name, quizzerName);
            const int32_t points = model.GetQuizzerPoints(i, seat);
            const int32_t errors = model.GetQuizzerErrors(i, seat);
            quizzer.rounds += 1;
            quizzer.score += points;
            quizzer.correct += model.GetQuizzerCorrect(i, seat);
            quizzer.errors += errors;
            IndividualRound& round = quizzer.RoundOf(tdrri);
            round.points = points;
            round.errors = errors;
            quizzer.bonusPts = model.GetQuizzerCounterA(i, seat);
            quizzer.bonusAttempts = model.GetQuizzerCounterB(i, seat);
            quizzer.errs16Plus = model.GetQuizzerErrorsAlt(i, seat);
        }
    }
}

void RecordGame(const GameFacts& facts) {
    TDRRInfo* game = TDRRInfo::FindByTdrri(facts.tdrri);
    if (game == nullptr) {
        game = new TDRRInfo(facts.tournament, facts.division, facts.room, facts.round,
                            facts.key4server, facts.tdrri);
        // The registry keeps its records for the life of the process.
        TDRRInfo::Add(game);
    }
    game->SetGameTime(facts.gameTime);
    if (!facts.counted) return;
    game->SetTeamCount(static_cast<int32_t>(facts.teamNames.size()));
    for (size_t i = 0; i < facts.teamNames.size(); ++i) {
        game->SetTeamName(static_cast<int>(i), facts.teamNames[i]);
        game->SetTeamScore(static_cast<int>(i), facts.teamScores[i]);
    }
}

void WriteStandings(StatInfo& statistic, const Tally& tally) {
    statistic.ClearStandings();
    for (const TeamTotals& team : tally.Teams()) {
        statistic.SetTeamQuizzes(team.name, team.quizzes);
        statistic.SetTeamWins(team.name, team.wins);
        statistic.SetTeamLosses(team.name, team.losses);
        statistic.SetTeamOlympicPts(team.name, team.olympic);
        statistic.SetTeamModOlympicPts(team.name, team.modOlympic);
        statistic.SetTeamTotalPts(team.name, team.total);
        for (const auto& [opponent, delta] : team.headToHead) {
            statistic.AddHeadToHead(team.name, opponent, delta);
        }
    }
    for (const QuizzerTotals& q : tally.Quizzers()) {
        statistic.SetIndividualRounds(q.team, q.name, q.rounds);
        statistic.SetIndividualScore(q.team, q.name, q.score);
        statistic.SetIndividualCorrect(q.team, q.name, q.correct);
        statistic.SetIndividualErrors(q.team, q.name, q.errors);
        statistic.SetIndividualBonusPts(q.team, q.name, q.bonusPts);
        statistic.SetIndividualBonusAttempts(q.team, q.name, q.bonusAttempts);
        statistic.SetIndividualErrs16Plus(q.team, q.name, q.errs16Plus);
        for (const IndividualRound& round : q.roundList) {
            statistic.SetIndividualRoundScore(q.team, q.name, round.tdrri, round.points);
            statistic.SetIndividualRoundErrors(q.team, q.name, round.tdrri, round.errors);
        }
    }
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
    ++invalidations_[ToLowerCopy(name)];
}

void TournamentStandings::ComputeStatistic(const std::string& name) {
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
        invalidations = invalidations_[ToLowerCopy(name)];
    }

    Tally tally;
    std::vector<GameFacts> facts;
    facts.reserve(games.size());
    {
        TournamentReplay replay;
        GenericModel& model = replay.Model();
        for (size_t first = 0; first < games.size(); first += kGamesPerBracket) {
            DbBracket bracket(__FILE__, __LINE__);
            const size_t last = std::min(games.size(), first + kGamesPerBracket);
            for (size_t g = first; g < last; ++g) {
                const int32_t tdrri = games[g];
                if (!replay.Load(tdrri)) continue;
                GameFacts game;
                game.tdrri = tdrri;
                game.tournament = model.GetTournament();
                game.division = model.GetDivision();
                game.room = model.GetRoom();
                game.round = model.GetRound();
                game.key4server = model.GetKey4Server();
                game.gameTime = model.GetQuizStartTime();
                game.counted = replay.AuditQuiz();
                if (game.counted) TallyQuiz(replay, tdrri, settings, tally, game);
                facts.push_back(std::move(game));
            }
        }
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
    for (const GameFacts& game : facts) RecordGame(game);
    WriteStandings(*statistic, tally);
    InheritAverages(*statistic, settings.inherit);
    statistic->RankTeams(*properties);
    statistic->RankIndividuals();
    const bool changedMeanwhile =
        statistic->GetGames() != games || invalidations_[ToLowerCopy(name)] != invalidations;
    statistic->SetDirty(changedMeanwhile);
}
