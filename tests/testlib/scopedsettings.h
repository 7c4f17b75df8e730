#pragma once

// A settings file of the test's own: writes the text as a fresh file, loads it into the
// process-wide table and points gConfig at it; the destructor restores the previous gConfig
// (the table keeps the test's lines until the next load). Header only, so that binaries
// without the web library never see it.

#include <atomic>
#include <memory>
#include <string>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/config.h"

namespace testenv {

class ScopedConfig {
  public:
    explicit ScopedConfig(const std::string& text) : previous_(gConfig) {
        static std::atomic<int> counter{0};
        path_ = Root() + "/config" + std::to_string(++counter) + ".ini";
        WriteFile(path_, text);
        config_ = std::make_unique<Config>(path_);
        gConfig = config_.get();
    }
    ~ScopedConfig() { gConfig = previous_; }
    ScopedConfig(const ScopedConfig&) = delete;
    ScopedConfig& operator=(const ScopedConfig&) = delete;

    const std::string& Path() const { return path_; }
    // The file as saved now.
    std::string Text() const { return ReadFile(path_); }

  private:
    std::string path_;
    std::unique_ptr<Config> config_;
    Config* previous_;
};

}  // namespace testenv
