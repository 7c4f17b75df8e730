/*
 * Checks which sound file the play dialog loads for a question, how its two toggles move, and that
 * its volume setting lasts. The fixture writes short silent wave files where recordings and
 * fallback sounds are expected, and installs a recorder that saves such a file too. A machine may
 * have no working media player, so the playing checks accept a logged explanation in place of a
 * loaded file.
 */
#include "dialogs/playdialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/mediactrl.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "controller/questionrecording.h"
#include "dialogs/roomtestsupport.h"
#include "platform/audiorecorder.h"
#include "support/database.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"

namespace {

using roomtest::Click;

constexpr char kTitle[] = "RallyHall Play Question Answer";

// A PCM wave file of a tenth of a second of silence (8 kHz, mono, 16 bits).
std::string SilentWave() {
    // A tenth of a second at 8000 samples per second is 800 samples, and at 2 bytes each 1600
    // bytes of data.
    const uint32_t samples = 800;
    const uint32_t dataBytes = samples * 2;
    std::string wave;
    // Both helpers write the low byte first, as the wave format requires, whatever the machine's
    // byte order: 8000 (0x1F40) becomes 40 1F 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wave += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](uint16_t v) {
        wave += static_cast<char>(v & 0xFF);
        wave += static_cast<char>(v >> 8);
    };
    wave += "RIFF";
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data header make 36, plus 1600 of samples.
    put32(36 + dataBytes);
    wave += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    // Bytes per second: 8000 samples of 2 bytes.
    put32(16000);
    put16(2);
    put16(16);
    wave += "data";
    put32(dataBytes);
    wave.append(dataBytes, '\0');
    return wave;
}

// Records nothing; Save writes a short silent wave, as a real recording would be saved.
class WaveRecorder : public AudioRecorder {
  public:
    int Open(int* device) override {
        *device = 1;
        return 0;
    }
    int Record(int, int) override { return 0; }
    int Stop(int) override {
        ++stops;
        return 0;
    }
    // The file appears only here, so a test can tell a recording still running from one that was
    // saved. A failed write returns a nonzero code.
    int Save(int, const std::string& path) override {
        return testenv::WriteFile(path, SilentWave()) ? 0 : 5;
    }
    int Close(int) override { return 0; }
    // Counts the calls of Stop, so a test can see that opening the dialog ended the recording.
    int stops = 0;
};

std::string Recording(int question) {
    return QuestionRecording::FileFor(GetDataFolder(), question);
}

// Questions 2 and 3 were recorded; the match is at question 3.
class PlayDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        gController = &controller_;
        SetAudioRecorder(&recorder_);
        ::mkdir((GetDataFolder() + "rcds").c_str(), 0700);
        ::mkdir("sounds", 0700);
        // The directories made above must exist before these files can be written.
        for (int question : {2, 3}) testenv::WriteFile(Recording(question), SilentWave());
        for (const char* sound : {PlayDialog::kOpenFallback, PlayDialog::kButtonFallback}) {
            testenv::WriteFile(sound, SilentWave());
        }
        model_.SetCurrentQuestion(3);
        parent_ = new wxFrame(nullptr, wxID_ANY, "room");
    }
    void TearDown() override {
        parent_->Destroy();
        // The recorder is a member of the fixture, so the global pointer is cleared before the
        // member is destroyed.
        SetAudioRecorder(nullptr);
        gController = nullptr;
    }

    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    WaveRecorder recorder_;
    wxFrame* parent_ = nullptr;
};

// The player loaded the file expected and plays it, or the log says why it could not.
void ExpectPlayedOrExplained(const PlayDialog& dialog, const std::string& file, size_t mark) {
    // The mark is taken before the step under test, so older log lines cannot pass as its
    // explanation.
    const std::string log = testenv::LogSince(mark);
    if (dialog.GetLoadedFile().empty()) {
        EXPECT_NE(std::string::npos, log.find("Unable to play")) << log;
        return;
    }
    EXPECT_EQ(file, dialog.GetLoadedFile());
    if (!dialog.IsPlaying()) EXPECT_NE(std::string::npos, log.find("refused")) << log;
}

TEST_F(PlayDialogTest, OpensOnTheCurrentQuestionAndStopsItsRecordingFirst) {
    // Question 4 is being read and recorded.
    model_.SetCurrentQuestion(4);
    // Starting gives no file yet; the dialog's constructor must stop the recording and save it
    // before it can load question 4.
    ASSERT_EQ(0, controller_.StartQuestionRecording(60000));
    ASSERT_FALSE(testenv::FileExists(Recording(4)));
    const size_t mark = testenv::LogMark();
    PlayDialog dialog(parent_, wxID_ANY, kTitle);
    EXPECT_EQ(1, recorder_.stops);
    EXPECT_TRUE(testenv::FileExists(Recording(4)));
    EXPECT_TRUE(dialog.GetCurrentToggle()->GetValue());
    EXPECT_FALSE(dialog.GetPreviousToggle()->GetValue());
    ExpectPlayedOrExplained(dialog, Recording(4), mark);
    EXPECT_NE("", testenv::SaveScreenshot(&dialog, "playdialog"));
    wxTheApp->CallAfter([&] { Click(&dialog, wxID_OK); });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
}

// Click flips the toggle before the dialog hears of it, so a second press on Previous raises it
// and Current goes down. The file still follows the button pressed: Recording(2) at question 3.
TEST_F(PlayDialogTest, TheButtonPressedChoosesTheQuestion) {
    const struct {
        const char* name;
        int question;
        std::vector<int> presses;
        bool previousDown;
        bool currentDown;
        std::string file;
    } cases[] = {
        {"previous", 3, {PlayDialog::kPreviousId}, true, false, Recording(2)},
        {"previous again, now up",
         3,
         {PlayDialog::kPreviousId, PlayDialog::kPreviousId},
         false,
         true,
         Recording(2)},
        {"current after previous",
         3,
         {PlayDialog::kPreviousId, PlayDialog::kCurrentId},
         false,
         true,
         Recording(3)},
        {"previous of question 1 is question 1",
         1,
         {PlayDialog::kPreviousId},
         true,
         false,
         Recording(1)},
        {"never recorded", 6, {PlayDialog::kCurrentId}, true, false, PlayDialog::kButtonFallback},
    };
    // The fixture records only questions 2 and 3, and the case at question 1 needs a file of its
    // own.
    testenv::WriteFile(Recording(1), SilentWave());
    for (const auto& c : cases) {
        model_.SetCurrentQuestion(c.question);
        PlayDialog dialog(parent_, wxID_ANY, kTitle);
        // Taken after the dialog opened, so only the log of the presses counts. In the last case
        // Current starts down, the press raises it and Previous goes down.
        const size_t mark = testenv::LogMark();
        for (int id : c.presses) Click(&dialog, id);
        EXPECT_EQ(c.previousDown, dialog.GetPreviousToggle()->GetValue()) << c.name;
        EXPECT_EQ(c.currentDown, dialog.GetCurrentToggle()->GetValue()) << c.name;
        ExpectPlayedOrExplained(dialog, c.file, mark);
    }
}

// Question 7 has no recording. On opening, the dialog uses kOpenFallback, while a button press in
// the same situation uses kButtonFallback.
TEST_F(PlayDialogTest, AQuestionNeverRecordedPlaysTheOpeningSound) {
    model_.SetCurrentQuestion(7);
    const size_t mark = testenv::LogMark();
    PlayDialog dialog(parent_, wxID_ANY, kTitle);
    ExpectPlayedOrExplained(dialog, PlayDialog::kOpenFallback, mark);
}

TEST_F(PlayDialogTest, TheVolumeStartsAtHalfAndFollowsItsControl) {
    PlayDialog dialog(parent_, wxID_ANY, kTitle);
    if (dialog.GetLoadedFile().empty()) GTEST_SKIP() << "no player on this machine";
    EXPECT_NEAR(0.5, dialog.GetMediaCtrl()->GetVolume(), 0.01);
    wxSlider* volume = dialog.GetVolumeSlider();
    // The toolkit draws no controls here, so the dialog has its own.
    ASSERT_NE(nullptr, volume);
    volume->SetValue(80);
    // Setting a slider's value from code sends no event, so the one a user's drag would cause is
    // built by hand. Position 80 must give a volume of 0.8.
    wxCommandEvent moved(wxEVT_SLIDER, volume->GetId());
    moved.SetEventObject(volume);
    moved.SetInt(80);
    volume->ProcessWindowEvent(moved);
    EXPECT_NEAR(0.8, dialog.GetMediaCtrl()->GetVolume(), 0.01);
    // The next question played keeps the quizmaster's volume.
    Click(&dialog, PlayDialog::kPreviousId);
    EXPECT_NEAR(0.8, dialog.GetMediaCtrl()->GetVolume(), 0.01);
}

}  // namespace
