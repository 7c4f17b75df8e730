#include "dialogs/lineupform.h"

#include <cctype>
#include <ctime>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/textcompare.h"
#include "weblib/logger.h"

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string LineupForm::CleanName(const std::string& name) {
    std::string kept;
    for (char c : name) {
        if (c != '\'' && c != '"') kept += c;
    }
    size_t first = 0;
    while (first < kept.size() && IsBlank(kept[first])) ++first;
    size_t last = kept.size();
    while (last > first && IsBlank(kept[last - 1])) --last;
    return kept.substr(first, last - first);
}

bool LineupForm::IsValid() const {
    std::string teams[kColumns];
    for (int s = 0; s < kColumns; ++s) teams[s] = CleanName(team[s]);

    // Team and quizzer records are found by name without regard to case, so two names that
    // differ only in case would share one record.
    for (int s = 0; s < kColumns; ++s) {
        for (int other = s + 1; other < kColumns; ++other) {
            if (!teams[s].empty() && EqualsNoCase(teams[s], teams[other])) return false;
        }
    }

    bool anyTeam = false;
    for (int s = 0; s < kColumns; ++s) {
        if (teams[s].empty()) continue;
        anyTeam = true;
        std::string names[kSeats];
        for (int q = 0; q < kSeats; ++q) names[q] = CleanName(quizzer[s][q]);
        int quizzers = 0;
        bool hasCaptain = false;
        bool hasCoCaptain = false;
        for (int q = 0; q < kSeats; ++q) {
            if (names[q] == kSeparator) return false;
            if (names[q].empty()) continue;
            ++quizzers;
            hasCaptain = hasCaptain || captain[s][q];
            hasCoCaptain = hasCoCaptain || coCaptain[s][q];
            for (int other = 0; other < kSeats; ++other) {
                if (other != q && EqualsNoCase(names[q], names[other])) return false;
            }
        }
        if (quizzers == 0 || !hasCaptain) return false;
        if (quizzers >= 2 && !hasCoCaptain) return false;
    }
    return anyTeam;
}

bool LineupForm::Write(const LineupQuiz& quiz) const { return Apply(quiz) == Outcome::kWritten; }

LineupForm::Outcome LineupForm::Apply(const LineupQuiz& quiz) const {
    if (!IsValid()) return Outcome::kRefused;
    const bool another = quiz.tdrri != -1 && quiz.tdrri != gModel->GetTdrri();
    // A line-up recorded while the model holds no game starts one, so that its events, and
    // the match after them, belong to a game with its row and its set-up events.
    const bool create = quiz.tdrri == -1 || (!another && !gModel->HasGame());
    if (!create && !another && gModel->GetCurrentQuestion() > kLastLineupQuestion) {
        return Outcome::kRefused;
    }
    // The new game is stored (and committed) before anything of the line-up is recorded; the
    // model has told the quizmaster when it could not be.
    if (create && !gController->NewQuiz(quiz.rulesMethod, quiz.tournament, quiz.division, quiz.room,
                                        quiz.round)) {
        return Outcome::kNotStarted;
    }
    if (another) {
        // Loading adds the stored events to those the model holds; the quiz left behind must
        // not stay among them.
        gModel->ResetQuizData();
        gModel->ClearEvents();
        gController->LoadQuizAndShow(quiz.tdrri);
    }
    const time_t started = std::time(nullptr);
    // One transaction for the line-up's events. When the database stays busy longer than the
    // window may wait, the line-up is recorded all the same: the model keeps its events and
    // writes them when the file is free.
    DbBracket db(__FILE__, __LINE__, kWindowDatabaseWaitMs);
    if (!db.IsOpen()) LogError("Open db failed");

    // A column without a team name writes nothing: whatever it held would only be renamed
    // away again by the next named column or by the emptying below, as events of the quiz
    // on every OK.
    int k = 0;
    for (int t = 0; t < kColumns; ++t) {
        const std::string name = CleanName(team[t]);
        if (name.empty()) continue;
        const bool moved = gModel->GetTeamSeatSet(k) != t;
        gController->SetTeamSeatSet(k, t);
        if (moved && EqualsNoCase(name, gModel->GetTeamName(k))) {
            // The team's column is recorded only with its name: unrecorded, a later rescoring
            // would put the team back in its old column.
            gController->RenameTeam(k, t, std::string());
        }
        gController->RenameTeam(k, t, name);
        for (int q = 0; q < kSeats; ++q) {
            gController->RenameQuizzer(k, q, CleanName(quizzer[t][q]));
            if (captain[t][q]) gController->SetCaptain(k, q);
            if (coCaptain[t][q]) gController->SetCoCaptain(k, q);
        }
        ++k;
    }
    gController->SetTeamCount(k);
    for (int i = k; i < kColumns; ++i) {
        gController->RenameTeam(i, 0, std::string());
        for (int q = 0; q < kSeats; ++q) gController->RenameQuizzer(i, q, std::string());
    }
    gController->Refresh();
    gController->UpdateSeatEnables();

    if (db.IsOpen() && !db.Close()) LogError("Lineup not stored at once: the commit failed");
    LogInfo("Lineup Dialog Took %d seconds", static_cast<int>(std::time(nullptr) - started));
    return Outcome::kWritten;
}
