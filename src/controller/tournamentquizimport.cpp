#include "controller/tournamentquizimport.h"

#include <wx/defs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "controller/tournamenttiming.h"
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

using Clock = std::chrono::steady_clock;

// The least time between two showings of the progress.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// The longest the import waits, between two pieces, for a waiting room's request to have the
// database.
constexpr int kHandOverWaitMs = 50;

enum class ImportStop { kNotOpened, kNotStored };

// Tells the user that the database stopped the import; firstLost is the first line not stored,
// 0 when nothing of the file was stored.
void ReportStop(ImportStop stop, const std::string& path, int firstLost) {
    std::string text;
    if (firstLost > 0) {
        LogError("Quiz import of %s not committed from line %d on", path.c_str(), firstLost);
        text = FormatText(
            "The tournament database did not store the imported quizzes from line %d on; the "
            "lines before it were imported.",
            firstLost);
    } else if (stop == ImportStop::kNotOpened) {
        text = "The tournament database could not be opened; nothing was imported.";
    } else {
        LogError("Quiz import of %s not committed", path.c_str());
        text = "The tournament database did not store the imported quizzes; nothing was imported.";
    }
    NotifyOffice(text, "Importing Quizzes", wxOK | wxICON_ERROR, wxOK);
}

// The progress display's range: the percentage of the file's bytes read.
constexpr int kProgressRange = 100;

int ShownProgress(FILE* file, long long fileSize) {
    const long long read = TextLineReader::Position(file);
    if (fileSize <= 0 || read <= 0) return 0;
    return static_cast<int>(std::min<long long>(read * kProgressRange / fileSize, kProgressRange));
}

std::string ProgressText(const std::string& path, int lines, FILE* file, long long fileSize) {
    if (fileSize <= 0) {
        return FormatText("Importing Quizzes from %s (line %d)", path.c_str(), lines);
    }
    return FormatText("Importing Quizzes from %s (line %d, %d%%)", path.c_str(), lines,
                      ShownProgress(file, fileSize));
}

// True when nothing more can be read from the file.
bool AtEnd(FILE* file) {
    const int next = std::getc(file);
    if (next == EOF) return true;
    std::ungetc(next, file);
    return false;
}

// A line of blanks and line ends only: no event line, neither read nor refused.
bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

bool TournamentQuizImport::ImportEventLine(const std::string& line, int& quizzesMet,
                                           int& highestGame, const std::string& path,
                                           int& eventsStored, std::vector<int>* newGames) {
    const LineOutcome outcome =
        ImportLine(line, quizzesMet, highestGame, path, eventsStored, newGames);
    return outcome == LineOutcome::kStored || outcome == LineOutcome::kEventNotStored;
}

TournamentQuizImport::LineOutcome TournamentQuizImport::ImportLine(
    const std::string& rawLine, int& quizzesMet, int& highestGame, const std::string& path,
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
        return LineOutcome::kFieldMissing;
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
                return LineOutcome::kGameNotStored;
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
        return LineOutcome::kStored;
    }
    return LineOutcome::kEventNotStored;
}

int TournamentQuizImport::ImportQuizzesCsv(const std::string& path, QuizImportCounts* counts) {
    if (counts != nullptr) *counts = QuizImportCounts();
    const std::string databasePath = GetDatabasePath();
    StdioFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        LogError("Unable to read quiz file %s", path.c_str());
        return 0;
    }
    // The progress goes by the bytes read of the file's size: it shows at once, with no pass
    // over the file before the import.
    const long long fileSize = TextLineReader::FileSize(file.get());
    ProgressSink& progress = CurrentProgressSink();
    progress.Begin("Importing Quizzes", "Importing Quizzes from csv file", kProgressRange);

    // The file is stored in pieces, each one bracket and one commit that lasts about a step of
    // the office's work, so that the rooms' requests are served between them; the progress is
    // drawn between pieces too, never while the database is held, and not more often than the
    // eye follows.
    const auto pieceTime = std::chrono::milliseconds(GetTournamentTiming().officeStepMs);
    std::optional<Clock::time_point> lastShown;
    int highestGame = -1;
    int quizzesMet = 0;
    int eventsStored = 0;
    int lineNumber = 0;
    QuizImportCounts seen;
    TournamentRefusedLines refusals("Quiz import of " + path);
    // What the pieces committed so far came to.
    int quizzesKept = 0;
    QuizImportCounts kept;
    std::optional<ImportStop> stop;
    int pieceFirstLine = 1;
    std::string piece;
    for (bool more = true; more;) {
        pieceFirstLine = lineNumber + 1;
        DbBracket db(__FILE__, __LINE__);
        if (!db.IsOpen()) {
            stop = ImportStop::kNotOpened;
            break;
        }
        // A room's score event may have made a game since the last piece.
        highestGame = std::max(highestGame, GetMaxGameTdrri(databasePath));
        std::vector<int> newGames;
        const Clock::time_point pieceStart = Clock::now();
        do {
            if (!TextLineReader::ReadPiece(file.get(), kEventLineLength, piece)) {
                more = false;
                break;
            }
            ++lineNumber;
            if (IsBlankLine(piece)) continue;
            ++seen.linesRead;
            const LineOutcome outcome =
                ImportLine(piece, quizzesMet, highestGame, databasePath, eventsStored, &newGames);
            if (outcome != LineOutcome::kStored) {
                refusals.Refuse(lineNumber, RefusalReason(outcome), piece);
                seen.linesRefused = refusals.Count();
            }
        } while (Clock::now() - pieceStart < pieceTime);
        if (!db.Close()) {
            // The piece did not reach the database: its games must not stay registered.
            for (int tdrri : newGames) TDRRInfo::RemoveByTdrri(tdrri);
            stop = ImportStop::kNotStored;
            break;
        }
        quizzesKept = quizzesMet;
        kept = seen;
        kept.eventsStored = eventsStored;
        if (!more) break;
        if (!lastShown || Clock::now() - *lastShown >= kProgressInterval) {
            const bool goOn = progress.Update(ShownProgress(file.get(), fileSize),
                                              ProgressText(path, lineNumber, file.get(), fileSize));
            // The interval runs from the end of the drawing, however long the drawing took.
            lastShown = Clock::now();
            if (!goOn) {
                // A cancel after the file's last line ends nothing.
                if (!AtEnd(file.get())) {
                    kept.cancelled = true;
                    kept.firstLineNotStored = lineNumber + 1;
                }
                break;
            }
        }
        LetDatabaseWaitersIn(kHandOverWaitMs);
    }
    file.reset();
    progress.End();
    if (kept.cancelled) {
        LogWarning("Quiz import of %s cancelled: lines %d and on not stored", path.c_str(),
                   kept.firstLineNotStored);
    }
    if (stop) {
        kept.firstLineNotStored = pieceFirstLine;
        ReportStop(*stop, path, kept.linesRead > 0 ? pieceFirstLine : 0);
    }
    refusals.LogCount(kept.linesRefused, kept.linesRead);
    if (counts != nullptr) *counts = kept;
    return quizzesKept;
}

const char* TournamentQuizImport::RefusalReason(LineOutcome outcome) {
    switch (outcome) {
        case LineOutcome::kFieldMissing:
            return "tournament, division, room, round or time stamp missing";
        case LineOutcome::kGameNotStored:
            return "its game could not be stored";
        default:
            return "its event could not be stored";
    }
}
