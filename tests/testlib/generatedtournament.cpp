/*
 * Builds a tournament in a database and the schedule file that goes with it. GenerateTournament
 * writes the quizzers' name rows, then draws the games of each round, stores each game with its
 * statistic entry and its score events, and adds its schedule row. All random choices come from
 * one generator passed down through the helpers, so the order of the calls decides what is drawn.
 * The database work is one transaction, and the schedule is gathered in memory and saved after the
 * commit.
 */
#include "testlib/generatedtournament.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "controller/tournamentschedules.h"
#include "support/quiztimestamp.h"
#include "support/scoreevent.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"

namespace testenv {

namespace {

// The line-up names five quizzers a team, seats 0 to 4; the rulings below draw from the first
// four.
constexpr int kSeats = 5;
constexpr int kFirstGame = 2;
constexpr char kStatistic[] = "Prelims";
// 2006-06-01 08:00 local time, rounds every 30 minutes from there.
constexpr int kRoundMinutes = 30;

// One schedule line with each field in quotes. Quotes inside a field are not escaped, so the
// fields must hold none.
std::string Quoted(const std::vector<std::string>& fields) {
    std::string row;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += ',';
        row += '"' + fields[i] + '"';
    }
    return row + "\n";
}

// The teams of each game of a round: shuffled, three to a game, two to a game at the end when
// the count leaves a pair or a single team.
std::vector<std::vector<int>> RoundGames(int teams, std::mt19937& random) {
    std::vector<int> order(static_cast<size_t>(teams));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    // Finds the fewest pairs that leave a multiple of three. For 100 teams, 100 and 98 do not
    // divide but 96 does: 2 pairs and 32 triples, 34 games. Four teams give 2 pairs and no triple.
    int pairs = 0;
    while ((teams - 2 * pairs) % 3 != 0 && 2 * pairs < teams) ++pairs;
    std::vector<std::vector<int>> games;
    size_t next = 0;
    const int triples = (teams - 2 * pairs) / 3;
    for (int g = 0; g < triples; ++g, next += 3) {
        games.push_back({order[next], order[next + 1], order[next + 2]});
    }
    // The check on next matters for a single team: the search above ends with one pair, but there
    // is no second team, so no game is made.
    for (int g = 0; g < pairs && next + 1 < order.size(); ++g, next += 2) {
        games.push_back({order[next], order[next + 1]});
    }
    return games;
}

}  // namespace

std::vector<GeneratedEvent> MakeGeneratedQuiz(const std::vector<int>& teams, std::mt19937& random) {
    std::vector<GeneratedEvent> rows;
    // The next event number of each question, indexed by the question itself (1 to 20), so every
    // question counts its events from 0.
    int next[22] = {};
    auto add = [&](int question, const std::string& name, int team, int quizzer, const char* code) {
        rows.push_back({question, next[question]++, name, team, quizzer, code});
    };
    // t is the team's place in this quiz, teams[t] its number in the tournament. Seat 0 of team 7
    // is "Quizzer 7-1", the same name the schedule file gives.
    auto quizzerName = [&](int t, int seat) {
        return "Quizzer " + std::to_string(teams[t]) + "-" + std::to_string(seat + 1);
    };
    // The line-up goes to question 1 ahead of its rulings. Three teams take 1 + 3 * 6 = 19 rows,
    // numbered 0 to 18, so the first ruling of question 1 gets number 19.
    add(1, "Tournament", 0, 0, kEventRulesMethod);
    for (size_t t = 0; t < teams.size(); ++t) {
        add(1, "Team " + std::to_string(teams[t]), static_cast<int>(t), static_cast<int>(t),
            kEventTeamName);
        for (int seat = 0; seat < kSeats; ++seat) {
            add(1, quizzerName(static_cast<int>(t), seat), static_cast<int>(t), seat,
                kEventQuizzerName);
        }
    }
    // A target of 60 to 80 rows.
    const int target = 60 + static_cast<int>(random() % 21);
    const int teamCount = static_cast<int>(teams.size());
    for (int question = 1; question <= 20; ++question) {
        const int team = static_cast<int>(random() % teamCount);
        const int seat = static_cast<int>(random() % 4);
        // Rolls 0 to 5 are a correct toss-up, 6 to 8 an error with a bonus for the next team, and
        // 9 no jump.
        const int roll = static_cast<int>(random() % 10);
        if (roll < 6) {
            add(question, quizzerName(team, seat), team, seat, kEventTossUpCorrect);
        } else if (roll < 9) {
            add(question, quizzerName(team, seat), team, seat, kEventTossUpError);
            // Wraps around: after team 2 of three comes team 0.
            const int other = (team + 1) % teamCount;
            add(question, quizzerName(other, seat), other, seat,
                random() % 2 ? kEventBonusCorrect : kEventBonusError);
        } else {
            add(question, "No Jump", 0, 0, kEventNoJump);
        }
        // Seat 5 lies past the quizzers' seats 0 to 4, so a time-out names no quizzer.
        if (random() % 8 == 0) add(question, "Time Out", team, 5, kEventTimeOut);
    }
    // Overtime until one team leads alone is left to the ties; most quizzes are decided.
    while (static_cast<int>(rows.size()) < target) {
        // Fills up to the target. Line-up and rulings of three teams come to at most 19 + 20 * 3 =
        // 79 rows; a quiz already past its target is left as it is.
        const int question = 1 + static_cast<int>(random() % 20);
        add(question, "Deleted", 0, 0, kEventDeleted);
    }
    return rows;
}

// Opens no transaction of its own. After a failed write the rows already stored stay in the
// caller's transaction, which must then not be committed.
long InsertGeneratedQuiz(const SqlConnection& db, int game, const std::vector<int>& teams,
                         std::mt19937& random, const std::string& ts) {
    long stored = 0;
    for (const GeneratedEvent& event : MakeGeneratedQuiz(teams, random)) {
        SqlStatement insert(db, "insert into quiz values (?, ?, ?, ?, ?, ?, ?, '', '', ?, '')");
        insert.Bind(1, game);
        insert.Bind(2, event.question);
        insert.Bind(3, event.eventnum);
        insert.Bind(4, event.name);
        insert.Bind(5, event.team);
        insert.Bind(6, event.quizzer);
        insert.Bind(7, std::string(event.code));
        // The eighth placeholder is the tenth column, behind two fixed empty texts.
        insert.Bind(8, ts);
        if (!insert.Run()) return -1;
        ++stored;
    }
    return stored;
}

// made is filled on success alone; after a failure it keeps its old contents.
bool GenerateTournament(const std::string& database, const std::string& scheduleFile,
                        const TournamentShape& shape, GeneratedTournament* made) {
    GeneratedTournament result;
    std::string schedule;
    for (int t = 0; t < shape.teams; ++t) {
        for (int seat = 0; seat < kSeats; ++seat) {
            schedule += Quoted({"Team " + std::to_string(t),
                                "Quizzer " + std::to_string(t) + "-" + std::to_string(seat + 1)});
            ++result.scheduleLines;
        }
    }

    SqlConnection db(database);
    // One transaction for everything: without it SQLite would commit each insert by itself, which
    // is slow for this many rows. The early returns below leave it uncommitted.
    if (!db.IsOpen() || !SqlStatement(db, "begin").Run()) return false;
    // A fixed seed, so that repeated runs draw the same tournament.
    std::mt19937 random(20060601);
    const std::string ts = QuizTimestampText(1149148800);
    const int64_t firstRound = TournamentSchedules::ParseRoundTime("2006-06-01-08:00:00.000000");
    bool written =
        SqlStatement(db, "insert into statitems (statname, tdrri) values ('Prelims', -1)").Run();
    int game = kFirstGame;
    for (int round = 0; round < shape.rounds && written; ++round) {
        // Round 3 starts 3 * 30 * 60 = 5400 seconds after the first. The 64-bit factor keeps the
        // product from overflowing an int.
        const std::string roundTime =
            TournamentSchedules::FormatRoundTime(firstRound + int64_t{round} * kRoundMinutes * 60);
        const std::vector<std::vector<int>> games = RoundGames(shape.teams, random);
        // Game numbers run on from round to round: with 34 games a round, the first has 2 to 35
        // and the second starts at 36.
        for (size_t room = 0; room < games.size() && written; ++room, ++game) {
            const std::vector<int>& teams = games[room];
            const std::string roomName = "Room " + std::to_string(room);
            const std::string roundName = "Round " + std::to_string(round);
            SqlStatement insertGame(db,
                                    "insert into games (tournament, division, room, round, "
                                    "tdrri, \"ignore\", key4server) values ('Generated', "
                                    "'Open', ?, ?, ?, 'N', 'generated')");
            insertGame.Bind(1, roomName);
            insertGame.Bind(2, roundName);
            insertGame.Bind(3, game);
            written = insertGame.Run();
            SqlStatement inStatistic(db, "insert into statitems (statname, tdrri) values (?, ?)");
            inStatistic.Bind(1, std::string(kStatistic));
            inStatistic.Bind(2, game);
            written = written && inStatistic.Run();
            if (shape.events && written) {
                const long events = InsertGeneratedQuiz(db, game, teams, random, ts);
                written = events >= 0;
                result.events += written ? events : 0;
            }
            // A game of two teams gets an empty third name, so that the later fields keep their
            // places among the twelve.
            std::vector<std::string> fields = {
                roundTime,
                "Generated",
                "Open",
                roomName,
                roundName,
                "Team " + std::to_string(teams[0]),
                "Team " + std::to_string(teams[1]),
                teams.size() > 2 ? "Team " + std::to_string(teams[2]) : std::string(),
                "QM " + std::to_string(room),
                "CJ " + std::to_string(room),
                "SK " + std::to_string(room),
                kStatistic};
            schedule += Quoted(fields);
            ++result.scheduleLines;
        }
    }
    result.games = game - kFirstGame;
    // The commit comes before the file, so a false from the lines below leaves a filled database
    // without its schedule file.
    if (!written || !SqlStatement(db, "commit").Run()) return false;

    FILE* file = std::fopen(scheduleFile.c_str(), "wb");
    if (file == nullptr) return false;
    const bool saved = std::fwrite(schedule.data(), 1, schedule.size(), file) == schedule.size();
    // fclose writes out what is still buffered, so a full disk may show up only here. It is called
    // first, so the file is closed after a short write too.
    if (std::fclose(file) != 0 || !saved) return false;
    if (made != nullptr) *made = result;
    return true;
}

}  // namespace testenv
