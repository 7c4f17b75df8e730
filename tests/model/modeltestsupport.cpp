#include "model/modeltestsupport.h"

#include <atomic>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace modeltest {

ScopedSettings::ScopedSettings(const std::string& text) : previous_(gConfig) {
    static std::atomic<int> counter{0};
    path_ = testenv::Root() + "/settings" + std::to_string(++counter) + ".ini";
    testenv::WriteFile(path_, text);
    config_ = std::make_unique<Config>(path_);
    gConfig = config_.get();
}

ScopedSettings::~ScopedSettings() { gConfig = previous_; }

std::string ScopedSettings::Text() const { return testenv::ReadFile(path_); }

RecordingRoomView::RecordingRoomView() { gRoomView = this; }

RecordingRoomView::~RecordingRoomView() { gRoomView = nullptr; }

}  // namespace modeltest
