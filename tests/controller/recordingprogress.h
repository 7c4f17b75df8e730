#pragma once

// A progress sink for tests: installed for its lifetime, it records every call and can
// answer "cancelled" from a given update on.

#include <string>
#include <vector>

#include "support/usernotifier.h"

namespace controllertest {

class RecordingProgress : public ProgressSink {
  public:
    RecordingProgress() { SetProgressSink(this); }
    ~RecordingProgress() override { SetProgressSink(nullptr); }

    void Begin(const std::string& title, const std::string& message, int maximum) override {
        calls.push_back("Begin " + title + " | " + message + " | " + std::to_string(maximum));
    }
    bool Update(int value, const std::string& message) override {
        calls.push_back("Update " + std::to_string(value) + " " + message);
        ++updates;
        return cancelAt == 0 || updates < cancelAt;
    }
    void End() override { calls.push_back("End"); }

    std::vector<std::string> calls;
    int updates = 0;
    // The update (from 1) that answers "cancelled"; 0 never cancels.
    int cancelAt = 0;
};

}  // namespace controllertest
