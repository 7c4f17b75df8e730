/*
 * Runs a room's check-in against a small local server and follows the name list from the download
 * through the file namelist.0 into the model. The fixture installs its own settings and model,
 * makes the controller on top of them and writes an earlier list, so a test can tell a fresh
 * download from the file that was there. Failed downloads, unchanged lists and switched-off names
 * are covered, as is recording questions to sound files.
 */
#include <gtest/gtest.h>

#include <memory>

#include "controller/fakeaudiorecorder.h"
#include "controller/genericcontroller.h"
#include "controller/namelistserver.h"
#include "controller/recordingprogress.h"
#include "model/genericmodel.h"
#include "model/modeltestsupport.h"
#include "support/database.h"
#include "testlib/scopedshortwaits.h"
#include "testlib/testfiles.h"
#include "weblib/misc.h"

namespace {

using controllertest::FakeAudioRecorder;
using controllertest::NameListServer;
using controllertest::RecordingProgress;
using modeltest::RecordingNotifier;
using modeltest::ScopedSettings;
using Names = std::vector<std::string>;

// The quotes keep the comma inside one field, so Blue has the single quizzer "Cy, Jr" and not two.
const char kServedList[] = "Red,Ann\r\nRed,Bo\r\nBlue,\"Cy, Jr\"\r\n";
const char kEarlierList[] = "Gold,Dee\n";

// A room machine: its settings, its match model as gModel and its controller.
class RoomCheckInTest : public testing::Test {
  protected:
    // The order matters: the settings come first because the model takes its server key from them,
    // and gModel points at the new model before the controller is made.
    void SetUp() override {
        settings_ = std::make_unique<ScopedSettings>(
            "[RallyHall]\n/Tournament/UseServer=TRUE\n/UseImportedNames=TRUE\n"
            "/Tournament/Key4Server=00000000feedface\n");
        previousModel_ = gModel;
        model_ = std::make_unique<GenericModel>();
        gModel = model_.get();
        controller_ = std::make_unique<GenericController>();
        folder_ = GetDataFolder();
        ASSERT_TRUE(testenv::WriteFile(folder_ + "namelist.0", kEarlierList));
    }
    void TearDown() override {
        // The controller goes while gModel still points at this test's model; the model itself
        // lives until the fixture is destroyed.
        controller_.reset();
        gModel = previousModel_;
    }

    std::string NameList() const { return testenv::ReadFile(folder_ + "namelist.0"); }

    std::unique_ptr<ScopedSettings> settings_;
    GenericModel* previousModel_ = nullptr;
    std::unique_ptr<GenericModel> model_;
    std::unique_ptr<GenericController> controller_;
    std::string folder_;
    ScopedShortWaits waits_{2000};
};

TEST_F(RoomCheckInTest, TheSettingsGiveTheSwitchesAndTheIdentity) {
    EXPECT_TRUE(controller_->IsUseServer());
    EXPECT_TRUE(controller_->IsUseImportedNames());
    EXPECT_EQ(model_->GetKey4Server(), "00000000feedface");
    controller_->SetTournamentKey("tk-1");
    EXPECT_EQ(model_->GetTournamentKey(), "tk-1");
}

TEST_F(RoomCheckInTest, ACheckInGetsTheServedListAndASecondOneImportsNothing) {
    NameListServer server;
    server.Serve(kServedList);
    model_->SetIpName(server.Host());
    RecordingProgress progress;
    ASSERT_TRUE(controller_->CheckInWithServer());
    EXPECT_EQ(NameList(), kServedList);
    // Red has two rows but appears once, in the order of first appearance, after the empty entry
    // that starts the list.
    EXPECT_EQ(model_->GetTeamNameList(), (Names{"", "Red", "Blue"}));
    EXPECT_EQ(model_->GetNameListQuizzers("Red"), (Names{"Ann", "Bo"}));
    EXPECT_EQ(model_->GetNameListQuizzers("Blue"), (Names{"Cy, Jr"}));

    // This name exists only in the model, so a second import would drop it. It survives although
    // the server is asked again, which shows that a list with unchanged content is downloaded but
    // not imported.
    model_->AddTeamName("Added Since");
    progress.calls.clear();
    ASSERT_TRUE(controller_->CheckInWithServer());
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(NameList(), kServedList);
    EXPECT_EQ(model_->GetTeamNameList(), (Names{"", "Red", "Blue", "Added Since"}));
    for (const std::string& call : progress.calls) {
        EXPECT_EQ(call.find("Importing Name Lists"), std::string::npos) << call;
    }
}

// A failed download does not fail the check-in: the user gets one message and the list already on
// disk is used.
TEST_F(RoomCheckInTest, AFailedDownloadIsShownAndTheListThereIsImported) {
    NameListServer server;
    model_->SetIpName(server.Host());
    for (bool truncated : {false, true}) {
        if (truncated) {
            // Part of a list does arrive here, yet it must not replace namelist.0; otherwise Gold
            // would give way to Red.
            server.ServeTruncated("Red,Ann\r\n", 4000);
        } else {
            server.ServeNotFound();
        }
        RecordingNotifier notifier;
        EXPECT_TRUE(controller_->CheckInWithServer());
        EXPECT_EQ(NameList(), kEarlierList);
        EXPECT_EQ(notifier.shown, (Names{"Server Contact: Unable to contact server"}));
        EXPECT_EQ(model_->GetTeamNameList(), (Names{"", "Gold"}));
    }
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(RoomCheckInTest, WithoutServerAndImportedNamesNothingIsImported) {
    controller_->SetUseServer(false);
    ASSERT_TRUE(controller_->CheckInWithServer());
    EXPECT_EQ(model_->GetTeamNameList(), (Names{"", "Gold"})) << "imported without the server";

    // Switching the names off empties the lists at once, without a check-in, and the next check-in
    // succeeds without importing. An unknown team gives one empty name, not an empty list.
    controller_->SetUseImportedNames(false);
    EXPECT_EQ(model_->GetTeamNameList(), (Names{""}));
    EXPECT_EQ(model_->GetNameListQuizzers("Gold"), (Names{""}));
    EXPECT_TRUE(controller_->CheckInWithServer());
    EXPECT_EQ(model_->GetTeamNameList(), (Names{""}));

    // Switching the names off forgot the digest: the same file is imported again.
    controller_->SetUseImportedNames(true);
    EXPECT_TRUE(controller_->CheckInWithServer());
    EXPECT_EQ(model_->GetTeamNameList(), (Names{"", "Gold"}));
}

TEST_F(RoomCheckInTest, AMissingListFailsTheCheckIn) {
    controller_->SetUseServer(false);
    // With the server off nothing can replace the removed file, so the check-in has no list to
    // fall back on.
    ASSERT_EQ(std::remove((folder_ + "namelist.0").c_str()), 0);
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(controller_->CheckInWithServer());
    EXPECT_NE(testenv::LogSince(mark).find("Unable to open namelist.0 file 2"), std::string::npos);
}

TEST_F(RoomCheckInTest, TheDownloadAsksTheModelsServer) {
    NameListServer server;
    server.Serve(kServedList);
    model_->SetIpName(server.Host());
    // The sink is installed just to show that a download called with false reports no progress at
    // all.
    RecordingProgress progress;
    EXPECT_TRUE(controller_->DownloadNameList(false));
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(NameList(), kServedList);
}

TEST_F(RoomCheckInTest, EachQuestionIsRecordedIntoItsOwnFile) {
    FakeAudioRecorder recorder;
    model_->SetCurrentQuestion(12);
    ASSERT_EQ(controller_->StartQuestionRecording(300000), 0);
    ASSERT_EQ(controller_->StopQuestionRecording(), 0);
    model_->SetCurrentQuestion(13);
    ASSERT_EQ(controller_->StartQuestionRecording(300000), 0);
    // The first recording is saved under its question number and closed before the second recorder
    // opens. The second has no Stop yet because this check runs before it is stopped.
    EXPECT_EQ(recorder.steps,
              (Names{"Open 1", "Record 1 300000", "Stop 1", "Save 1 " + folder_ + "rcds/Q12.wav",
                     "Close 1", "Open 2", "Record 2 300000"}));
    EXPECT_EQ(controller_->StopQuestionRecording(), 0);
    // With no recording running, a stop answers -1.
    EXPECT_EQ(controller_->StopQuestionRecording(), -1);
    EXPECT_TRUE(testenv::FileExists(folder_ + "rcds/Q13.wav"));
}

}  // namespace
