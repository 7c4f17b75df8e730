/*
 * Drives the audio recorder through open, record, stop, save and close, with the device number as
 * the only sign that a recording is open.
 */
#include "controller/questionrecording.h"

#include "platform/audiorecorder.h"
#include "weblib/logger.h"

std::string QuestionRecording::FileFor(const std::string& dataFolder, int question) {
    return dataFolder + "rcds/Q" + std::to_string(question) + ".wav";
}

int QuestionRecording::Fail(int rc) {
    LogInfo("mciSendCommand Failed %d", rc);
    // After a failed Open the number is still -1, so there is nothing to close.
    if (recordingDevice_ != -1) GetAudioRecorder().Close(recordingDevice_);
    recordingDevice_ = -1;
    return rc;
}

int QuestionRecording::Start(const std::string& file, int maxMs) {
    // Must come before the file name is replaced, because Stop saves the old recording under
    // recordingFile_.
    if (recordingDevice_ != -1) Stop();
    recordingFile_ = file;
    AudioRecorder& recorder = GetAudioRecorder();
    // A local variable keeps the state idle until Open has succeeded.
    int device = -1;
    int rc = recorder.Open(&device);
    if (rc != 0) return Fail(rc);
    recordingDevice_ = device;
    rc = recorder.Record(recordingDevice_, maxMs);
    if (rc != 0) return Fail(rc);
    return 0;
}

int QuestionRecording::Stop() {
    if (recordingDevice_ == -1) return -1;
    AudioRecorder& recorder = GetAudioRecorder();
    int rc = recorder.Stop(recordingDevice_);
    if (rc != 0) return Fail(rc);
    rc = recorder.Save(recordingDevice_, recordingFile_);
    if (rc != 0) return Fail(rc);
    recorder.Close(recordingDevice_);
    recordingDevice_ = -1;
    return 0;
}
