/*
 * Turns a short description of a quiz into a stored game, so that a test can state its answers as
 * strings of seat digits. Team builds the description of one team; StoreQuiz plays the quiz into a
 * ScoreTable event by event, reads the events back and writes them under one game row. The time
 * stamps count up from QuizStart.
 */
#include "controller/tournamenttestsupport.h"

#include <ctime>

#include "support/quiztimestamp.h"
#include "support/scoreevent.h"
#include "support/scoretable.h"

namespace tournamenttest {

int64_t QuizStart() {
    std::tm start = {};
    start.tm_year = 2009 - 1900;
    start.tm_mon = 2;
    start.tm_mday = 14;
    start.tm_hour = 10;
    // Minus one lets mktime decide whether daylight saving applies, so the hour is 10 by the local
    // clock either way.
    start.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&start));
}

FixtureTeam Team(const std::string& name, const std::string& correct, const std::string& errors) {
    return FixtureTeam{name, {name + " A", name + " B", name + " C"}, correct, errors};
}

bool StoreQuiz(const testenv::ScopedDatabase& database, int32_t tdrri, const FixtureQuiz& quiz) {
    ScoreTable table;
    int next[ScoreTable::kQuestionCount] = {};
    int64_t when = QuizStart();
    // Numbers the events within each question from 0 and spaces all of them 7 seconds apart: the
    // third event is stamped QuizStart() + 14.
    auto add = [&](int question, const std::string& name, int team, int quizzer, const char* code) {
        table.insertEvent(
            ScoreEvent(question, next[question]++, name, team, quizzer, code, "", "", when, ""));
        when += 7;
    };
    add(1, "Tournament", 0, 0, kEventRulesMethod);
    for (size_t t = 0; t < quiz.teams.size(); ++t) {
        const int team = static_cast<int>(t);
        add(1, quiz.teams[t].name, team, team, kEventTeamName);
        for (size_t seat = 0; seat < quiz.teams[t].quizzers.size(); ++seat) {
            add(1, quiz.teams[t].quizzers[seat], team, static_cast<int>(seat), kEventQuizzerName);
        }
    }
    // Indexed by question number, so entry 0 stays unused. A quiz may hold at most 15 correct
    // answers and 5 errors over all its teams, and at most 20 questions.
    std::vector<std::string> rulings(21);
    int correctQuestion = 1;
    int errorQuestion = 16;
    for (size_t t = 0; t < quiz.teams.size(); ++t) {
        const FixtureTeam& team = quiz.teams[t];
        for (char seat : team.correct) {
            // Team 1 with seat '2' gives "12C", which the question loop takes apart by position.
            rulings[correctQuestion++] = std::string(1, static_cast<char>('0' + t)) + seat + "C";
        }
        for (char seat : team.errors) {
            rulings[errorQuestion++] = std::string(1, static_cast<char>('0' + t)) + seat + "E";
        }
    }
    for (int question = 1; question <= quiz.questions; ++question) {
        const std::string& ruling = rulings[question];
        if (ruling.empty()) {
            add(question, "No Jump", 0, 0, kEventNoJump);
            continue;
        }
        const int team = ruling[0] - '0';
        const int seat = ruling[1] - '0';
        add(question, quiz.teams[team].quizzers[seat], team, seat,
            ruling[2] == 'C' ? kEventTossUpCorrect : kEventTossUpError);
    }
    for (const auto& [team, seat] : quiz.overtime) {
        add(21, quiz.teams[team].quizzers[seat], team, seat, kEventTossUpCorrect);
    }

    std::vector<testenv::StoredEvent> rows;
    for (int slot = 0;; ++slot) {
        std::optional<ScoreEvent> event = table.getEventCopy(slot);
        if (!event) break;
        rows.push_back({event->getQuestion(), event->getEventNumber(), event->getName(),
                        event->getTeam(), event->getQuizzer(), event->getEventCode(),
                        QuizTimestampText(event->getTimestamp()), event->getMd5()});
    }
    const std::string round = quiz.round.empty() ? std::to_string(tdrri) : quiz.round;
    // The game row goes first; when it is refused, no events are written.
    return database.InsertGame(tdrri, quiz.tournament, quiz.division, quiz.room, round, "K4") &&
           database.InsertEvents(tdrri, rows);
}

}  // namespace tournamenttest
