#pragma once

// A C stdio stream owned by a scope: closed when the owner goes, on every path. For files that
// are only read, or whose write errors the caller checks before closing. Any thread.

#include <cstdio>
#include <memory>

struct StdioFileCloser {
    void operator()(FILE* file) const {
        if (file != nullptr) std::fclose(file);
    }
};

using StdioFile = std::unique_ptr<FILE, StdioFileCloser>;
