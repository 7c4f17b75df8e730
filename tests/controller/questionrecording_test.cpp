/*
 * Checks how a question's recording is started, stopped and saved through whichever audio recorder
 * is set. Most tests use a fake that notes every step as text with a device number, so the order
 * of calls can be compared exactly, and that can be told to fail at a chosen step. The last two
 * set an ALSA recorder instead and unset it again before it goes out of scope.
 */
#include "controller/questionrecording.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "controller/fakeaudiorecorder.h"
#include "platform/alsarecorder.h"
#include "support/database.h"
#include "testlib/testfiles.h"

namespace {

using controllertest::FakeAudioRecorder;
using Steps = std::vector<std::string>;

TEST(QuestionRecording, TheFileOfAQuestionIsInTheRecordingsFolder) {
    EXPECT_EQ(QuestionRecording::FileFor("/data/", 7), "/data/rcds/Q7.wav");
    EXPECT_EQ(QuestionRecording::FileFor("/data/", 12), "/data/rcds/Q12.wav");
}

// Only Stop writes the file, which is why Q12.wav exists and Q13.wav does not while question 13 is
// still being recorded. Each Start opens a new device, so the second one is number 2.
TEST(QuestionRecording, AQuestionIsSavedBeforeTheNextOneStarts) {
    FakeAudioRecorder recorder;
    QuestionRecording recording;
    const std::string folder = GetDataFolder();
    ASSERT_EQ(recording.Start(QuestionRecording::FileFor(folder, 12), 300000), 0);
    EXPECT_EQ(recording.GetDevice(), 1);
    ASSERT_EQ(recording.Stop(), 0);
    ASSERT_EQ(recording.Start(QuestionRecording::FileFor(folder, 13), 300000), 0);
    EXPECT_EQ(recorder.steps,
              (Steps{"Open 1", "Record 1 300000", "Stop 1", "Save 1 " + folder + "rcds/Q12.wav",
                     "Close 1", "Open 2", "Record 2 300000"}));
    EXPECT_EQ(testenv::ReadFile(folder + "rcds/Q12.wav"), "RIFF recording 1");
    EXPECT_FALSE(testenv::FileExists(folder + "rcds/Q13.wav"));
    EXPECT_EQ(recording.Stop(), 0);
    EXPECT_EQ(recorder.open, 0);
}

// Stop may be called with nothing open: it returns -1 without reaching the recorder, and the
// device number is -1 whenever no recording is open.
TEST(QuestionRecording, ASecondStopReturnsMinusOneAndDoesNothing) {
    FakeAudioRecorder recorder;
    QuestionRecording recording;
    EXPECT_EQ(recording.Stop(), -1) << "nothing was ever open";
    ASSERT_EQ(recording.Start(QuestionRecording::FileFor(GetDataFolder(), 3), 300000), 0);
    EXPECT_EQ(recording.Stop(), 0);
    const size_t steps = recorder.steps.size();
    EXPECT_EQ(recording.Stop(), -1);
    EXPECT_EQ(recorder.steps.size(), steps);
    EXPECT_EQ(recording.GetDevice(), -1);
}

// Both starts name the same file, so the first recording has to be stopped, saved and closed
// before the second device is opened.
TEST(QuestionRecording, AStartWhileRecordingSavesTheOpenRecordingFirst) {
    FakeAudioRecorder recorder;
    QuestionRecording recording;
    const std::string folder = GetDataFolder();
    ASSERT_EQ(recording.Start(QuestionRecording::FileFor(folder, 5), 300000), 0);
    ASSERT_EQ(recording.Start(QuestionRecording::FileFor(folder, 5), 300000), 0);
    EXPECT_EQ(recorder.steps,
              (Steps{"Open 1", "Record 1 300000", "Stop 1", "Save 1 " + folder + "rcds/Q5.wav",
                     "Close 1", "Open 2", "Record 2 300000"}));
    EXPECT_EQ(recorder.open, 1);
    recording.Stop();
}

// The steps left out depend on where the failure comes. After a failed Open there is no device to
// close, a failed Record closes it within Start, a failed Stop skips the save, and a failed Save
// still closes.
TEST(QuestionRecording, AFailedStepIsLoggedClosesTheRecordingAndReturnsItsNumber) {
    struct Case {
        const char* step;
        bool whileStarting;
        Steps expected;
    } cases[] = {
        {"Open", true, {"Open 1"}},
        {"Record", true, {"Open 1", "Record 1 300000", "Close 1"}},
        {"Stop", false, {"Open 1", "Record 1 300000", "Stop 1", "Close 1"}},
        {"Save",
         false,
         {"Open 1", "Record 1 300000", "Stop 1", "Save 1 /nowhere/Q9.wav", "Close 1"}},
    };
    for (const Case& c : cases) {
        FakeAudioRecorder recorder;
        recorder.failStep = c.step;
        recorder.failCode = 263;
        QuestionRecording recording;
        size_t mark = testenv::LogMark();
        int started = recording.Start("/nowhere/Q9.wav", 300000);
        // Called even after a failed Start, where it must find nothing open and return -1. The
        // single log line expected below therefore covers both calls.
        int stopped = recording.Stop();
        if (c.whileStarting) {
            EXPECT_EQ(started, 263) << c.step;
            EXPECT_EQ(stopped, -1) << c.step;
        } else {
            EXPECT_EQ(started, 0) << c.step;
            EXPECT_EQ(stopped, 263) << c.step;
        }
        EXPECT_EQ(recorder.steps, c.expected) << c.step;
        EXPECT_EQ(recorder.open, 0) << c.step;
        EXPECT_EQ(recording.GetDevice(), -1) << c.step;
        EXPECT_EQ(testenv::CountOf(testenv::LogSince(mark), "mciSendCommand Failed 263"), 1)
            << c.step;
    }
}

TEST(QuestionRecording, WithNoCaptureDeviceStartingFailsWithTheLogLine) {
    // Names ALSA card 31, device 0, which is expected not to exist, so that opening it fails.
    AlsaRecorder noInput("hw:31,0");
    SetAudioRecorder(&noInput);
    QuestionRecording recording;
    size_t mark = testenv::LogMark();
    int rc = recording.Start(QuestionRecording::FileFor(GetDataFolder(), 1), 300000);
    SetAudioRecorder(nullptr);
    EXPECT_NE(rc, 0);
    EXPECT_NE(testenv::LogSince(mark).find("mciSendCommand Failed " + std::to_string(rc)),
              std::string::npos);
    EXPECT_EQ(recording.GetDevice(), -1);
    EXPECT_EQ(recording.Stop(), -1);
}

TEST(QuestionRecording, ARecordingOfTheSystemRecorderBecomesAWaveFile) {
    // ALSA's "null" device needs no sound hardware, so the test can run on a machine without any.
    AlsaRecorder silence("null");
    SetAudioRecorder(&silence);
    QuestionRecording recording;
    const std::string file = QuestionRecording::FileFor(GetDataFolder(), 21);
    ASSERT_EQ(recording.Start(file, 200), 0);
    EXPECT_EQ(recording.Stop(), 0);
    SetAudioRecorder(nullptr);
    std::string wave = testenv::ReadFile(file);
    // A canonical WAVE header takes 44 bytes. The assertion ends the test on a shorter file,
    // because substr(8, 4) throws when fewer than 8 bytes are there.
    ASSERT_GE(wave.size(), 44u);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(wave.substr(8, 4), "WAVE");
}

}  // namespace
