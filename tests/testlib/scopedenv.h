#pragma once

// Sets (or, with nullptr, unsets) one environment variable and restores it when the scope
// ends. Environment changes are process-wide: use it only where no other thread reads the
// variable meanwhile.

#include <cstdlib>
#include <string>

namespace testenv {

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(had_ ? old_.c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Set(const char* value) {
        if (value != nullptr) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
    }

    const char* name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace testenv
