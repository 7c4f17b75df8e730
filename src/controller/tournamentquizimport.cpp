#include "controller/tournamentquizimport.h"

#include <wx/defs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "support/csvfield.h"
#include "support/database.h"
#include "support/gametables.h"
#include "support/stdiofile.h"
#include "support/tdrrinfo.h"
#include "support/textcompare.h"
#include "support/textlinereader.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

// Game 1 is the sample game; imported games are numbered from 2.
constexpr int kFirstImportedGame = 2;
// The longest piece of a line that one read takes.
constexpr size_t kEventLineLength = 32764;
constexpr char kNotIgnored[] = "N";

std::string Field(const std::string& line, int index) {
    return GetCsvField(line, index, ',', '\'');
}

// Decimal text as the import reads numbers: what is not a number reads as 0.
int Number(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

bool TournamentQuizImport::ImportEventLine(const std::string& rawLine, int& quizzesMet,
                                           int& highestGame, const std::string& path,
                                           int& eventsStored, std::vector<int>* newGames) {
    const std::string line = TextLineReader::StripLineEnd(rawLine);
    const std::string key4server = Field(line, 0);
    const std::string tournament = Field(line, 1);
    const std::string division = Field(line, 2);
    const std::string room = Field(line, 3);
    const std::string round = Field(line, 4);
    const std::string timeText = Field(line, 13);
    const std::string digest = Field(line, 14);

    if (!digest.empty()) LogInfo("MD5Str was full of -> %s", digest.c_str());
    if (tournament.empty() || division.empty() || room.empty() || round.empty() ||
        timeText.empty()) {
        return false;
    }
    if (!EqualsNoCase(tournament, lastTournament_) || !EqualsNoCase(division, lastDivision_) ||
        !EqualsNoCase(room, lastRoom_) || !EqualsNoCase(round, lastRound_)) {
        ++quizzesMet;
        lastTournament_ = tournament;
        lastDivision_ = division;
        lastRoom_ = room;
        lastRound_ = round;
    }

    int tdrri = -1;
    TDRRInfo* game = TDRRInfo::FindByTDRR(tournament, division, room, round);
    if (game != nullptr) {
        tdrri = game->GetTdrri();
    } else {
        // A game stored but not (yet) registered keeps its number.
        tdrri = FindGame(path, tournament, division, room, round);
        if (tdrri < kFirstImportedGame) {
            highestGame = std::max(highestGame + 1, kFirstImportedGame);
            tdrri = highestGame;
            std::string errorText;
            if (!InsertGame(path, tdrri, tournament, division, room, round, kNotIgnored, key4server,
                            errorText)) {
                return false;
            }
        }
        game = new TDRRInfo(tournament, division, room, round, key4server, tdrri);
        TDRRInfo::Add(game);
        if (newGames != nullptr) newGames->push_back(tdrri);
    }
    const int question = Number(Field(line, 5));
    game->SetQuestion(question);

    if (InsertScoreEvent(path, tdrri, question, Number(Field(line, 6)), Field(line, 7),
                         Number(Field(line, 8)), Number(Field(line, 9)), Field(line, 10),
                         Field(line, 11), Field(line, 12), timeText, true, digest)) {
        ++eventsStored;
    }
    return true;
}

int TournamentQuizImport::ImportQuizzesCsv(const std::string& path) {
    const std::string databasePath = GetDatabasePath();
    StdioFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        LogError("Unable to read quiz file %s", path.c_str());
        return 0;
    }
    const int lineCount = TextLineReader::CountPieces(file.get(), kEventLineLength);

    ProgressSink& progress = CurrentProgressSink();
    progress.Begin("Importing Quizzes", "Importing Quizzes from csv file", lineCount);

    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        progress.End();
        NotifyOffice("The tournament database could not be opened; nothing was imported.",
                     "Importing Quizzes", wxOK | wxICON_ERROR, wxOK);
        return 0;
    }
    int highestGame = GetMaxGameTdrri(databasePath);
    int quizzesMet = 0;
    int eventsStored = 0;
    std::vector<int> newGames;
    std::string piece;
    while (TextLineReader::ReadPiece(file.get(), kEventLineLength, piece)) {
        ImportEventLine(piece, quizzesMet, highestGame, databasePath, eventsStored, &newGames);
        const int shown = std::min(eventsStored, lineCount);
        if (!progress.Update(shown, FormatText("Importing Quizzes from %s (%d/%d)", path.c_str(),
                                               shown, lineCount))) {
            break;
        }
    }
    file.reset();
    progress.End();
    if (!db.Close()) {
        // Nothing of the file reached the database: its games must not stay registered.
        for (int tdrri : newGames) TDRRInfo::RemoveByTdrri(tdrri);
        LogError("Quiz import of %s not committed", path.c_str());
        NotifyOffice(
            "The tournament database did not store the imported quizzes; nothing was "
            "imported.",
            "Importing Quizzes", wxOK | wxICON_ERROR, wxOK);
        return 0;
    }
    return quizzesMet;
}
