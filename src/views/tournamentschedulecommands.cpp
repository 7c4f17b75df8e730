// The tournament window's file commands of the schedule and the score sheets, the test
// tournament and the empty print set-up.

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamentrefusedlines.h"
#include "controller/tournamentschedules.h"
#include "model/tournamentmodel.h"
#include "model/tournamentofficeview.h"
#include "support/propitems.h"
#include "utils/defaultdirectory.h"
#include "utils/prompter.h"
#include "views/officework.h"
#include "views/tournamentview.h"
#include "weblib/misc.h"

namespace {

// Key of the remembered folder in the tournament's property store. ChooseScheduleFile both reads
// and writes it, so import and export start in the same folder.
constexpr char kScheduleDirProperty[] = "/ScheduleCSVDir";
constexpr char kScheduleWildcard[] = "Schedule csv Files (*.csv)|*.csv";
constexpr int kErrorBox = wxOK | wxICON_ERROR | wxCENTRE;
constexpr char kExportingScoreSheets[] = "Exporting Score Sheets";

// Asks for a schedule file in the folder last used by the schedule commands, and remembers the
// folder chosen (in the tournament's property store). "" when cancelled.
std::string ChooseScheduleFile(wxWindow* parent, FileRequest::Kind kind, const char* title) {
    // Without a loaded tournament model there is no property store. The file question is still
    // asked, with an empty start folder, and the chosen folder is not remembered.
    PropItems* properties =
        gTournamentModel != nullptr ? gTournamentModel->GetProperties() : nullptr;
    FileRequest request;
    request.kind = kind;
    request.message = title;
    request.folder = properties != nullptr ? properties->Get(kScheduleDirProperty) : "";
    request.fileName = "Schedule";
    request.wildcard = kScheduleWildcard;
    FileAnswer answer = CurrentPrompter().ChooseFile(parent, request);
    // Returning before the store is written keeps the old folder when the operator cancels. The
    // callers take the empty path as the sign to do nothing.
    if (!answer.chosen) return std::string();
    if (properties != nullptr) properties->Set(kScheduleDirProperty, answer.folder, true);
    return answer.path;
}

}  // namespace

// Three outcomes are told apart: a failed import, an import that refused some lines, and a
// complete one, which shows no message. The path is asked for before the controller is tested, so
// the file question appears even without a controller.
void TournamentView::OnImportSchedules(wxCommandEvent& event) {
    const std::string path =
        ChooseScheduleFile(this, FileRequest::kOpen, "Import a Schedule CSV file");
    if (path.empty() || gTournamentController == nullptr) return;
    ScheduleImport outcome = ScheduleImport::kNotRead;
    ScheduleLineCounts counts;
    // On failure the outcome picks the message: kNoSchedule tells the operator that the schedule
    // in use stays, while other values, including the initial kNotRead, report an incomplete load.
    // The refused lines are looked at only after a successful import, so at most one box appears.
    if (!gTournamentController->ImportScheduleCsv(path, &outcome, &counts)) {
        const std::string message =
            outcome == ScheduleImport::kNoSchedule
                ? FormatText("The file %s holds no schedule line; the schedule in use stays.",
                             path.c_str())
                : FormatText("The schedule file %s was not loaded completely.", path.c_str());
        CurrentPrompter().ShowMessage(this, message, "Import Schedules", kErrorBox);
    } else if (counts.refused > 0) {
        CurrentPrompter().ShowMessage(this,
                                      TournamentRefusedLines::Message(counts.refused, counts.lines),
                                      "Import Schedules", kErrorBox);
    }
    // Marked after a failure too, since an incomplete load may have changed some lines. The page
    // is not drawn here: OnTimer takes the mark and draws the schedule if that page is showing.
    MarkPageDirty(kPageSchedule);
}

void TournamentView::OnImportSchedulesSecondFormat(wxCommandEvent& event) {
    const std::string path =
        ChooseScheduleFile(this, FileRequest::kOpen, "Import a Schedule CSV file (2008 layout)");
    if (path.empty() || gTournamentController == nullptr) return;
    // A negative result means failure here, whereas the export below treats a result other than 0
    // as failure. This command does not mark the schedule page for redrawing.
    if (gTournamentController->ConvertScheduleCsv2008(path) < 0) {
        CurrentPrompter().ShowMessage(this, FormatText("Unable to convert %s", path.c_str()),
                                      "Import Schedules", kErrorBox);
    }
}

void TournamentView::OnExportSchedules(wxCommandEvent& event) {
    const std::string path =
        ChooseScheduleFile(this, FileRequest::kSave, "Export a Schedule CSV file");
    if (path.empty() || gTournamentController == nullptr) return;
    if (gTournamentController->ExportScheduleCsv(path) != 0) {
        CurrentPrompter().ShowMessage(this,
                                      FormatText("Unable to write schedule file %s", path.c_str()),
                                      "Export Schedules", kErrorBox);
    }
    MarkPageDirty(kPageSchedule);
}

// Uses the program's default directory, not the schedule folder kept in the tournament's
// properties. The choice is remembered as soon as a file is chosen, before it is known whether the
// export succeeds.
void TournamentView::OnExportScoreSheets(wxCommandEvent& event) {
    FileRequest request;
    request.kind = FileRequest::kSave;
    request.message = "Export ScoreSheet CSV file";
    request.folder = DefaultDirectory();
    request.fileName = "QuizSC";
    request.wildcard = "Quiz db Files (*.csv)|*.csv";
    FileAnswer answer = CurrentPrompter().ChooseFile(this, request);
    if (!answer.chosen) return;
    RememberDefaultDirectory(answer.folder);
    // The open statistic's games, or every game when no statistic's node is selected.
    std::vector<std::string> statistics;
    std::string name;
    // The tree is read here, on the window thread, before the work starts. An empty list stands
    // for all games; a selected statistic gives a list of one name.
    if (SelectedStatistic(name)) statistics.push_back(name);
    if (gTournamentController == nullptr) return;
    // Every game is replayed: long office work, off the window thread.
    const std::string path = answer.path;
    // The task writes these two locals and the controller reads statistics and path, all captured
    // by reference. They must outlive the task, so this code depends on OfficeWork::Run returning
    // only when the task has ended.
    bool exported = false;
    int games = 0;
    OfficeWork::Run(kExportingScoreSheets, [&](const OfficeWork::Report& report) {
        exported =
            gTournamentController->ExportScoreSheetsCsv(statistics, path, [&](int done, int total) {
                // The progress callback is also how the total gets out: games keeps the total last
                // reported, for the status text below. If the controller reports no progress, it
                // stays 0.
                games = total;
                report(done, total);
            });
    });
    // A failed export leaves the status field as it was, and no message is shown from here.
    if (exported) {
        ShowOfficeStatus(kStatusExport, FormatText("Exporting %d scoresheets", games));
    }
}

void TournamentView::OnGenerateTestData(wxCommandEvent& event) {
    // No is the default button, so pressing Enter does not start the generation.
    if (CurrentPrompter().ShowMessage(this, "Generate test data?", "Test Data",
                                      wxYES_NO | wxNO_DEFAULT | wxCENTRE) != wxID_YES) {
        return;
    }
    if (gTournamentController != nullptr) gTournamentController->GenerateTestTournament();
}

void TournamentView::OnPrintSetup(wxCommandEvent& event) {}
