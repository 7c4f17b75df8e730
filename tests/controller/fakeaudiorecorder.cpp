/*
 * Passes each recorder call to Step, which logs its text before choosing the return code, so a
 * failed step is listed as well.
 */
#include "controller/fakeaudiorecorder.h"

#include "testlib/testfiles.h"

namespace controllertest {

FakeAudioRecorder::FakeAudioRecorder() { SetAudioRecorder(this); }

FakeAudioRecorder::~FakeAudioRecorder() { SetAudioRecorder(nullptr); }

int FakeAudioRecorder::Step(const std::string& name, const std::string& text) {
    steps.push_back(text);
    return name == failStep ? failCode : 0;
}

int FakeAudioRecorder::Open(int* device) {
    // Logs the number the next recording would get. On failure *device, the counter and open stay
    // unchanged, so a retry logs the same number again.
    int rc = Step("Open", "Open " + std::to_string(nextDevice_));
    if (rc != 0) return rc;
    *device = nextDevice_++;
    ++open;
    return 0;
}

int FakeAudioRecorder::Record(int device, int maxMs) {
    return Step("Record", "Record " + std::to_string(device) + " " + std::to_string(maxMs));
}

int FakeAudioRecorder::Stop(int device) { return Step("Stop", "Stop " + std::to_string(device)); }

int FakeAudioRecorder::Save(int device, const std::string& path) {
    int rc = Step("Save", "Save " + std::to_string(device) + " " + path);
    if (rc == 0) testenv::WriteFile(path, "RIFF recording " + std::to_string(device));
    return rc;
}

int FakeAudioRecorder::Close(int device) {
    // The count drops even when Close is told to fail.
    --open;
    return Step("Close", "Close " + std::to_string(device));
}

}  // namespace controllertest
