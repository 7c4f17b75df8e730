#pragma once

// An audio recorder for tests: installed for its lifetime, it records every step it is
// asked for ("Open 1", "Record 1 300000", "Stop 1", "Save 1 <path>", "Close 1"), writes a
// small file on Save, and fails the step named in failStep with failCode.

#include <string>
#include <vector>

#include "platform/audiorecorder.h"

namespace controllertest {

class FakeAudioRecorder : public AudioRecorder {
  public:
    FakeAudioRecorder();
    ~FakeAudioRecorder() override;

    int Open(int* device) override;
    int Record(int device, int maxMs) override;
    int Stop(int device) override;
    int Save(int device, const std::string& path) override;
    int Close(int device) override;

    std::vector<std::string> steps;
    std::string failStep;
    int failCode = 0;
    // Recordings opened and not yet closed.
    int open = 0;

  private:
    int Step(const std::string& name, const std::string& text);

    int nextDevice_ = 1;
};

}  // namespace controllertest
