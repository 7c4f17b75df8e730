// The tournament window's quiz import and standings exports.

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <ctime>

#include "controller/tournamentcontroller.h"
#include "controller/tournamentquizimport.h"
#include "controller/tournamentrefusedlines.h"
#include "support/database.h"
#include "support/statinfo.h"
#include "utils/defaultdirectory.h"
#include "utils/prompter.h"
#include "utils/wxtext.h"
#include "views/tournamentview.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

// Style of every box here that only informs, the closing report of a finished import or export
// included.
constexpr int kErrorBox = wxOK | wxICON_ERROR | wxCENTRE;
// Style of the overwrite question. The answer is compared with wxID_YES, so the box has to offer
// Yes and No.
constexpr int kErrorQuestion = wxYES_NO | wxICON_ERROR | wxCENTRE;
constexpr char kNoDatabase[] = "No database file exists. Please open or create a database.";
constexpr char kImportCaption[] = "Import Quizzes from CSV";
constexpr char kExportNoDatabaseCaption[] = "Export Team stats to a CSV";
// The order of the three pairs matters: the index of the filter chosen in the save dialog is
// handed to the controller as the export format. A reordering here or in kIndividualWildcard would
// write another format than the one the operator picked.
constexpr char kTeamWildcard[] =
    "Team Stat CSV Files (*.csv)|*.csv|Team Stat Html (*.html)|*.html|Team Stat Txt "
    "(*.txt)|*.txt";
constexpr char kIndividualWildcard[] =
    "Individual Stat CSV Files (*.csv)|*.csv|Individual Stat Html (*.html)|*.html|Individual "
    "Stat Txt (*.txt)|*.txt";

// Picks the controller call in RunExport. ExportStandings also tests for kTeamRound, which passes
// over the check of the statistic, the computing of its standings and the box on a failed export.
enum class Report { kTeam, kTeamRound, kIndividual, kIndividualRound };

// What differs between the four standings exports.
struct ExportTexts {
    // The one field that steers the control flow; the others are texts for the dialog, the log and
    // the message boxes.
    Report report;
    const char* dialogMessage;
    // The name offered in the save dialog, without an extension. The team and team round exports
    // offer the same one.
    const char* fileName;
    const char* wildcard;
    const char* logName;  // in "Exporting %s stats to a csv/txt/html file: %s"
    const char* overwriteCaption;
    const char* reportName;  // in "%s statistics were exported in %d seconds!"
    const char* doneCaption;
};

// The handlers at the end of the file pick their entry by its index, from 0 for team to 3 for
// individual by round, so a row that is moved or inserted needs those indexes changed as well.
const ExportTexts kExports[] = {
    {Report::kTeam, "Export Team stats to a CSV/Txt/Html", "TeamStats", kTeamWildcard, "team",
     "Export Team stats", "Team", "Export Team Stats"},
    {Report::kTeamRound, "Export Team Round stats to a CSV/Txt/Html", "TeamStats", kTeamWildcard,
     "team Round", "Export Team Round stats", "Team Round", "Export Team Stats"},
    {Report::kIndividual, "Export Individual stats to a CSV/Txt/Html", "IndividualStats",
     kIndividualWildcard, "individual", "Export Individual stats", "Individual",
     "Export Individual Stats"},
    {Report::kIndividualRound, "Export Individual stats to a CSV/Txt/Html",
     "IndividualStatsByRound", kIndividualWildcard, "individual", "Export Individual stats",
     "Individual", "Export Individual Stats"},
};

// The statistic's standings written by the controller; -1 when nothing was written.
int RunExport(Report report, const std::string& statistic, const std::string& path, int format) {
    TournamentController* controller = gTournamentController;
    if (controller == nullptr) return -1;
    switch (report) {
        case Report::kTeam:
            return controller->ExportTeamStats(statistic, path, format);
        case Report::kTeamRound:
            // Not offered: the controller says so and writes nothing.
            controller->ExportTeamRoundStats(statistic, path, format);
            // The -1 keeps ExportStandings from reporting a success. It adds no box of its own for
            // this report, since the controller has already answered the operator.
            return -1;
        case Report::kIndividual:
            return controller->ExportIndividualStats(statistic, path, format);
        case Report::kIndividualRound:
            return controller->ExportIndividualRoundStats(statistic, path, format);
    }
    // The switch returns for all four enumerators, so only a value outside them gets here.
    return -1;
}

// The sentence on a file whose import ended before its end: where it ended and how the rest
// is stored (an import stores a line stored already once, so the whole file may go again).
std::string CutShortText(const std::string& path, const QuizImportCounts& counts) {
    // An import that ended early without a cancel is put down to the database.
    const char* how = counts.cancelled ? "was cancelled" : "was stopped by the database";
    return FormatText(
        "The import of %s %s at line %d: that line and the lines after it were not stored. "
        "Importing the file again goes on from line %d (the lines before it are stored "
        "already and are not stored twice).",
        path.c_str(), how, counts.firstLineNotStored, counts.firstLineNotStored);
}

}  // namespace

// Lets the operator choose one or more CSV files, has the controller import them one after the
// other and adds up their counts for a single closing message. A missing file gets its own box and
// is skipped, while a cancel ends the loop. Without a database path the command stops before the
// file dialog.
void TournamentView::OnImportQuizzes(wxCommandEvent& event) {
    Prompter& prompter = CurrentPrompter();
    if (GetDatabasePath().empty()) {
        prompter.ShowMessage(this, kNoDatabase, kImportCaption, kErrorBox);
        return;
    }
    FileRequest request;
    request.kind = FileRequest::kOpenMany;
    request.message = "Import Quizzes from a CSV";
    request.folder = DefaultDirectory();
    request.fileName = "Quizzes.csv";
    request.wildcard = "Quiz db Files (*.csv)|*.csv";
    FileAnswer answer = prompter.ChooseFile(this, request);
    if (!answer.chosen) return;
    // Done before the import, so the folder is remembered whatever becomes of the files.
    RememberDefaultDirectory(answer.folder);

    // Started after the file dialog, so the time spent choosing is not counted. The time a box on
    // a missing file stays open is.
    const time_t started = std::time(nullptr);
    int total = 0;
    int linesRead = 0;
    int linesRefused = 0;
    // What tells of the files whose import ended before their end.
    std::string cutShort;
    for (size_t file = 0; file < answer.paths.size(); ++file) {
        const std::string& path = answer.paths[file];
        LogInfo("Importing quizzes from csv file: %s", path.c_str());
        if (!wxFileName::FileExists(ToWx(path))) {
            prompter.ShowMessage(this, FormatText("%s doesn't exist!", path.c_str()),
                                 kImportCaption, kErrorBox);
            continue;
        }
        if (gTournamentController != nullptr) {
            // Made anew for each file, because CutShortText must speak of this file alone; the
            // sums over all files are kept in the variables outside the loop.
            QuizImportCounts counts;
            total += gTournamentController->ImportQuizzesCsv(path, &counts);
            linesRead += counts.linesRead;
            linesRefused += counts.linesRefused;
            // Only a number above 0 marks a file as cut short. The text starts with a line break
            // because it is appended to the report, and several files may each add one.
            if (counts.firstLineNotStored > 0) cutShort += "\n" + CutShortText(path, counts);
            // A cancel ends the whole command.
            if (counts.cancelled && file + 1 < answer.paths.size()) {
                cutShort += "\nThe files chosen after it were not imported.";
                break;
            }
        }
    }
    // Asked for once after the loop instead of once per file. It is also reached after a cancel,
    // when the lines before the cancelled one are already stored.
    if (gTournamentController != nullptr) gTournamentController->RequestAudit(false);
    const int seconds = static_cast<int>(std::time(nullptr) - started);
    std::string report =
        FormatText("%d quizzes were imported or updated in %d seconds.", total, seconds);
    // Both numbers are sums over the files imported, so the sentence speaks of the whole command
    // and not of one file.
    if (linesRefused > 0) {
        report += "\n" + TournamentRefusedLines::Message(linesRefused, linesRead);
    }
    prompter.ShowMessage(this, report + cutShort, kImportCaption, kErrorBox);
}

// The four exports share their steps; the texts and the operation come from kExports.
static void ExportStandings(TournamentView& view, const ExportTexts& texts) {
    Prompter& prompter = CurrentPrompter();
    if (GetDatabasePath().empty()) {
        prompter.ShowMessage(&view, kNoDatabase, kExportNoDatabaseCaption, kErrorBox);
        return;
    }
    FileRequest request;
    request.kind = FileRequest::kSave;
    request.message = texts.dialogMessage;
    request.folder = DefaultDirectory();
    request.fileName = texts.fileName;
    request.wildcard = texts.wildcard;
    FileAnswer answer = prompter.ChooseFile(&view, request);
    if (!answer.chosen) return;
    const int format = answer.filterIndex;
    const std::string& path = answer.path;
    LogInfo("Exporting %s stats to a csv/txt/html file: %s", texts.logName, path.c_str());
    RememberDefaultDirectory(answer.folder);

    // Any answer but Yes leaves the existing file untouched. The folder has been remembered by
    // then.
    if (wxFileName::FileExists(ToWx(path)) &&
        prompter.ShowMessage(&view, FormatText("%s exists! Overwrite?", path.c_str()),
                             texts.overwriteCaption, kErrorQuestion) != wxID_YES) {
        return;
    }

    // The statistic is the one whose page is open; without one nothing can be exported.
    const std::string statistic = view.GetPageTitle();
    // The page title counts as a statistic only when StatInfo knows it; on other pages the lookup
    // finds nothing and the operator is asked to choose one. The team round report goes on without
    // the check, because RunExport leaves the answer to the controller.
    if (texts.report != Report::kTeamRound && StatInfo::FindByName(statistic) == nullptr) {
        prompter.ShowMessage(&view,
                             FormatText("%s statistics were not exported.\nChoose a page of "
                                        "the statistic to export first.",
                                        texts.reportName),
                             texts.doneCaption, kErrorBox);
        return;
    }
    // Taken before ComputeStandings, so the seconds reported include any computing of the
    // standings.
    const time_t started = std::time(nullptr);
    // Standings marked for computing again (Force Recalc, a rename) are brought up to date.
    if (texts.report != Report::kTeamRound) view.ComputeStandings(statistic);
    // Only 0 counts as success. A missing controller gives -1 and so ends here as well.
    if (RunExport(texts.report, statistic, path, format) != 0) {
        if (texts.report != Report::kTeamRound) {
            prompter.ShowMessage(&view,
                                 FormatText("%s statistics were not exported.", texts.reportName),
                                 texts.doneCaption, kErrorBox);
        }
        return;
    }
    const int seconds = static_cast<int>(std::time(nullptr) - started);
    prompter.ShowMessage(
        &view, FormatText("%s statistics were exported in %d seconds!", texts.reportName, seconds),
        texts.doneCaption, kErrorBox);
}

void TournamentView::OnExportTeamStats(wxCommandEvent& event) {
    ExportStandings(*this, kExports[0]);
}

// Goes through the same dialogs as the other exports but ends without a success message, since
// RunExport gives -1 for this report.
void TournamentView::OnExportTeamRoundStats(wxCommandEvent& event) {
    ExportStandings(*this, kExports[1]);
}

void TournamentView::OnExportIndividualStats(wxCommandEvent& event) {
    ExportStandings(*this, kExports[2]);
}

// Its texts are those of the individual export; only the offered file name and the controller call
// differ.
void TournamentView::OnExportIndividualRoundStats(wxCommandEvent& event) {
    ExportStandings(*this, kExports[3]);
}
