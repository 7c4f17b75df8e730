#include "controller/genericcontroller.h"

#include <wx/defs.h>

#include "controller/namelistdownload.h"
#include "controller/namelistimport.h"
#include "controller/roomidentity.h"
#include "controller/roomrequests.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/jobhandler.h"
#include "support/jobtiming.h"
#include "support/myipaddress.h"
#include "support/textcompare.h"
#include "support/usernotifier.h"
#include "weblib/config.h"
#include "weblib/logger.h"
#include "weblib/programglobals.h"

GenericController* gController = nullptr;

GenericController::GenericController() {
    useServer_ =
        gConfig != nullptr && EqualsNoCase(gConfig->Get(kConfigTournamentUseServer), "TRUE");
    useImportedNames =
        gConfig != nullptr && EqualsNoCase(gConfig->Get(kConfigUseImportedNames), "TRUE");
    if (gConfig != nullptr && gModel != nullptr) {
        gModel->SetKey4Server(gConfig->Get(kConfigTournamentKey4Server));
    }
}

GenericController::~GenericController() = default;

void GenericController::Rescore(int from, bool show) {}

void GenericController::RescoreAndShow(int from) { Rescore(from, true); }

void GenericController::SetUseImportedNames(bool use) {
    useImportedNames = use;
    if (use) return;
    if (gModel != nullptr) {
        gModel->ClearNameList();
        gModel->ClearTeamNameList();
    }
    nameListDigest.clear();
}

void GenericController::SetIpName(const std::string& ipName) {
    if (gModel != nullptr) gModel->SetIpName(ipName);
    SetJobServerHost(ipName);
}

void GenericController::SetTournamentKey(const std::string& key) {
    if (gModel != nullptr) gModel->SetTournamentKey(key);
}

void GenericController::GenKey4Server() {
    if (gModel != nullptr) GenerateKey4Server(*gModel);
}

bool GenericController::CheckInWithServer() {
    if (gModel == nullptr) {
        LogError("CheckInWithServer without a match model");
        return false;
    }
    if (IsUseServer()) {
        if (!DownloadNameList(true)) {
            NotifyUser("Unable to contact server", "Server Contact", wxOK | wxCENTRE, wxOK);
        }
    } else if (!useImportedNames) {
        return true;
    }
    return ImportNameList(*gModel, GetDataFolder(), &nameListDigest);
}

bool GenericController::DownloadNameList(bool showProgress) {
    if (gModel == nullptr) {
        LogError("DownloadNameList without a match model");
        return false;
    }
    return DownloadNameListFile(gModel->GetIpName(), GetDataFolder(), showProgress);
}

void GenericController::SendPing() {
    if (gModel == nullptr) return;
    ScoreEventIdentity identity = ScoreEventIdentityOf(*gModel);
    std::string url = MakePingUrl(identity, gModel->GetCurrentQuestion(), gVersionString, JobNow(),
                                  GetPendingJobCount(), GetMyIpAddress(identity.host));
    QueueServerRequest(url, false);
}

void GenericController::SendHelpMessage(const std::string& message) {
    if (gModel == nullptr) return;
    std::string url = MakeHelpMessageUrl(ScoreEventIdentityOf(*gModel),
                                         gModel->GetCurrentQuestion(), message, JobNow());
    QueueServerRequest(url, true);
}

int GenericController::StartQuestionRecording(int maxMs) {
    int question = gModel != nullptr ? gModel->GetCurrentQuestion() : 0;
    return questionRecording.Start(QuestionRecording::FileFor(GetDataFolder(), question), maxMs);
}

int GenericController::StopQuestionRecording() { return questionRecording.Stop(); }
