/*
 * Applies the Nazarene rules to the loaded quiz and hands a room's recent quizzes to a mounted
 * drive. Scoring is passed on to ScoreReplay; placing and the completeness test read the resulting
 * overtime values from a model, so they depend on a replay having run before. Handling a drive
 * runs in a fixed order: checks, export, notice to the user, name-list import, and last the time
 * stamp that holds off repeated notices.
 */
#include "controller/nazarenecontroller.h"

#include <sys/stat.h>
#include <wx/defs.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "controller/scorereplay.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/exportimportutils.h"
#include "support/gametables.h"
#include "support/textcompare.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/programglobals.h"

namespace {

// The tournament server's program name; its quizzes stay where they are.
constexpr char kServerProgramName[] = "RHServer ";
// A second notice of the same drive within this time is ignored.
constexpr int64_t kDriveQuietSeconds = 5;
// The quizzes of this many last seconds are copied.
constexpr int64_t kExportWindowSeconds = 172800;

// Avoids a doubled slash: "/media/usb" and "/media/usb/" both give "/media/usb/A.csv" for "A.csv".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

// Starting from the current time means that a drive notice in the first seconds after construction
// is ignored as well.
NazareneController::NazareneController() : lastDriveTime(Now()) { SetUpLoadedQuiz(); }

NazareneController::~NazareneController() = default;

void NazareneController::Rescore(int from, bool show) {
    ScoreReplay(ScoreReplay::Rules::kNazarene).Run(from, show);
}

void NazareneController::RescoreAndShow(int from) { Rescore(from, true); }

int NazareneController::GetOvertimePlace(int team) { return OvertimePlaceIn(*gModel, team); }

bool NazareneController::AuditQuiz() { return IsCompleteIn(*gModel); }

int NazareneController::OvertimePlaceIn(GenericModel& model, int team) {
    if (model.GetCurrentQuestion() < ScoreReplay::kFirstOvertimeQuestion) return 0;
    // The cap keeps the loops inside the fixed array below.
    const int teams = std::min(model.GetTeamCount(), GenericModel::kMaxTeams);
    int64_t values[GenericModel::kMaxTeams];
    for (int t = 0; t < teams; ++t) values[t] = model.GetTeamOvertimeValue(t);
    // Placed teams drop to "nobody"; the replay never gives a team that value.
    constexpr int64_t kNobody = INT64_MIN;
    // Each round finds the highest value left, gives it the next place and takes that team out.
    // With values 30, 10 and 20, team 0 is placed first and removed, then team 2 gets place 2.
    for (int place = 1; place <= teams; ++place) {
        int64_t best = kNobody;
        int bestTeam = -1;
        for (int t = 0; t < teams; ++t) {
            if (values[t] > best) {
                best = values[t];
                bestTeam = t;
            } else if (values[t] == best && best > kNobody) {
                return 0;
            }
        }
        if (bestTeam < 0) return 0;
        values[bestTeam] = kNobody;
        if (bestTeam == team) return place;
    }
    // Reached when the team number matches none of the placed teams, for example when it is out of
    // range.
    return 0;
}

bool NazareneController::IsCompleteIn(GenericModel& model) {
    if (!model.AuditQuiz()) return false;
    if (model.GetCurrentQuestion() < ScoreReplay::kFirstOvertimeQuestion) return false;
    // Each team is ranked afresh. Two teams with equal overtime values cannot both be placed, so a
    // tie keeps the quiz incomplete.
    for (int team = 0; team < model.GetTeamCount(); ++team) {
        if (OvertimePlaceIn(model, team) == 0) return false;
    }
    return true;
}

int NazareneController::QuizzerErrorThreshold() { return gModel->GetQuizzerDeduct(); }

void NazareneController::OnDriveArrived(const std::string& mountPath) {
    // The tournament server keeps its quizzes; only room machines hand theirs over.
    if (EqualsNoCase(gProgramName, kServerProgramName)) return;
    // With the last handling at 1000, a notice at 1004 is dropped and one at 1005 goes through.
    if (lastDriveTime > Now() - kDriveQuietSeconds) return;
    struct stat folder;
    // A rejected path returns without touching lastDriveTime, so a proper notice right after it is
    // still handled.
    if (mountPath.empty() || mountPath[0] != '/' || stat(mountPath.c_str(), &folder) != 0 ||
        !S_ISDIR(folder.st_mode)) {
        LogError("Not a mounted folder: %s", mountPath.c_str());
        return;
    }
    const std::string exportPath =
        JoinPath(mountPath, FileNameComponent(gModel->GetRoom()) + ".csv");
    // Read once, so that the end of the export window and the start of the measured duration are
    // the same moment.
    const int64_t start = Now();
    const int exported = ExportQuizzes(GetDatabasePath(), exportPath,
                                       static_cast<time_t>(start - kExportWindowSeconds),
                                       static_cast<time_t>(start));
    const int seconds = static_cast<int>(Now() - start);
    if (exported == 0) {
        // The room's file is there even when it had nothing to copy.
        if (FILE* file = std::fopen(exportPath.c_str(), "a")) std::fclose(file);
    }
    char text[512];
    std::snprintf(text, sizeof text, "%d quizzes were copied to %s in %d seconds", exported,
                  exportPath.c_str(), seconds);
    NotifyUser(text, "Export Quizzes", wxOK | wxICON_ERROR, wxOK);
    const std::string nameList = JoinPath(mountPath, "namelist.src");
    if (!ImportNameListFile(GetDataFolder(), nameList))
        LogInfo("Unable to find/read %s", nameList.c_str());
    // Set at the end, so the quiet time counts from the end of the handling however long the
    // export took.
    lastDriveTime = Now();
}

std::string NazareneController::FileNameComponent(const std::string& name) {
    std::string component = name;
    for (char& c : component) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast keeps UTF-8 letters intact.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) c = '_';
    }
    // "." and ".." name folders, so ".." becomes "__". An empty name also gets here and stays
    // empty.
    if (component.find_first_not_of('.') == std::string::npos) {
        std::replace(component.begin(), component.end(), '.', '_');
    }
    return component;
}
