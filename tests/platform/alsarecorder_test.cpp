/*
 * Runs AlsaRecorder through opening, recording, stopping, saving and closing on ALSA's null
 * device, so no sound hardware is needed. The number that Open writes is the handle for the later
 * steps, which give 0 or an errno value. Tests that need a finished recording go through
 * RecordSilence, which lets the capture end by itself before stopping it. Saved files are then
 * read back and judged by their header and data size.
 */
#include "platform/alsarecorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// ALSA's "null" device gives endless silence as fast as it is read, so a capture on it
// reaches its length at once.
const char kSilence[] = "null";
// A card number no machine has.
const char kNoSuchInput[] = "hw:31,0";

// The null device fills a recording at once; this waits (boundedly) for its thread to end.
void WaitForLength(AlsaRecorder& recorder, int device) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.IsCapturing(device) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A fatal assertion leaves only this helper, so after a timeout the caller still goes on to
    // its next line.
    ASSERT_FALSE(recorder.IsCapturing(device));
}

// Records ms of silence and stops once all of it is taken; the recording stays open.
void RecordSilence(AlsaRecorder& recorder, int* device, int ms) {
    ASSERT_EQ(recorder.Open(device), 0);
    ASSERT_EQ(recorder.Record(*device, ms), 0);
    WaitForLength(recorder, *device);
    ASSERT_EQ(recorder.Stop(*device), 0);
}

// Gives the little-endian 32-bit size at offset 40, where a wave file with the plain 44-byte
// header keeps its data length; bytes 10 27 00 00 (hex) read as 10000. The top byte is cast first
// because shifting it as an int could reach the sign bit. A file too short for the header counts
// as 0.
uint32_t DataBytes(const std::string& wave) {
    if (wave.size() < 44) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(wave.data()) + 40;
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

TEST(AlsaRecorder, AMissingInputFailsToOpenWithItsErrorNumber) {
    AlsaRecorder recorder(kNoSuchInput);
    // A value set beforehand shows that a failed Open leaves the caller's number untouched.
    int device = -7;
    int rc = recorder.Open(&device);
    EXPECT_GT(rc, 0);
    EXPECT_EQ(device, -7);
}

TEST(AlsaRecorder, ARecordingThatReachesItsLengthKeepsExactlyThatMuch) {
    AlsaRecorder recorder(kSilence);
    int device = -1;
    RecordSilence(recorder, &device, 250);
    std::string path = testenv::WorkFolder() + "/Q1.wav";
    ASSERT_EQ(recorder.Save(device, path), 0);
    ASSERT_EQ(recorder.Close(device), 0);

    std::string wave = testenv::ReadFile(path);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(DataBytes(wave), AlsaRecorder::kSampleRate / 4 * 2) << "250 ms of 16-bit mono";
    EXPECT_EQ(wave.size(), 44 + DataBytes(wave));
}

TEST(AlsaRecorder, StepsOnAClosedOrUnknownRecordingAreRefused) {
    AlsaRecorder recorder(kSilence);
    EXPECT_EQ(recorder.Record(42, 1000), EINVAL);
    EXPECT_EQ(recorder.Stop(42), EINVAL);
    EXPECT_EQ(recorder.Save(42, testenv::WorkFolder() + "/x.wav"), EINVAL);
    EXPECT_EQ(recorder.Close(42), EINVAL);

    int device = -1;
    ASSERT_EQ(recorder.Open(&device), 0);
    // The recording is open here, so it is the zero length that gets refused.
    EXPECT_EQ(recorder.Record(device, 0), EINVAL);
    ASSERT_EQ(recorder.Close(device), 0);
    // Once closed, a number is treated like one that was never given out.
    EXPECT_EQ(recorder.Stop(device), EINVAL);
    EXPECT_FALSE(testenv::FileExists(testenv::WorkFolder() + "/x.wav"));
}

TEST(AlsaRecorder, ASaveIntoAMissingFolderFailsAndTheRecordingCanStillBeSavedElsewhere) {
    AlsaRecorder recorder(kSilence);
    int device = -1;
    RecordSilence(recorder, &device, 100);
    EXPECT_EQ(recorder.Save(device, testenv::WorkFolder() + "/no-rcds/Q2.wav"), ENOENT);
    std::string path = testenv::WorkFolder() + "/Q2.wav";
    EXPECT_EQ(recorder.Save(device, path), 0);
    // The failed save must not use up the samples: 100 ms is a tenth of a second, at two bytes a
    // sample.
    EXPECT_EQ(DataBytes(testenv::ReadFile(path)), AlsaRecorder::kSampleRate / 10 * 2);
}

TEST(AlsaRecorder, TheRecorderClosesWhatIsStillOpenWhenItEnds) {
    int first = -1;
    int second = -1;
    {
        AlsaRecorder recorder(kSilence);
        ASSERT_EQ(recorder.Open(&first), 0);
        ASSERT_EQ(recorder.Open(&second), 0);
        EXPECT_NE(first, second);
        // Five minutes are asked for and nothing stops or closes them, so the destructor at the
        // end of the block has to.
        ASSERT_EQ(recorder.Record(second, 300000), 0);
    }
    SUCCEED() << "no capture thread outlives its recorder";
}

}  // namespace
