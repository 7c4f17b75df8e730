#pragma once

// Runs one of the headless-browser scripts beside the tests (they drive Chromium through the
// pages of a running server, see devtoolsbrowser.py) and collects what it found.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testlib/testenvironment.h"

namespace browsertest {

// Runs tests/servlets/<script> with the arguments (each quoted in single quotes; none may hold
// one) followed by the screenshot folder and a fresh browser profile folder. Returns what the
// script printed, by key (values as JSON text), with "exit" (the status pclose gave) and
// "output" (everything printed).
inline std::map<std::string, std::string> RunBrowserScript(const std::string& script,
                                                           const std::vector<std::string>& args,
                                                           const std::string& shots) {
    namespace fs = std::filesystem;
    const std::string profile = testenv::Root() + "/chromium-profile";
    fs::remove_all(profile);
    fs::create_directories(profile);
    fs::create_directories(shots);
    std::string command =
        std::string("/usr/bin/python3 ") + RH_SOURCE_DIR + "/tests/servlets/" + script;
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " '" + shots + "' '" + profile + "' 2>&1";
    std::map<std::string, std::string> found;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return found;
    std::string output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    found["exit"] = std::to_string(pclose(pipe));
    found["output"] = output;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        size_t equals = line.find('=');
        if (equals != std::string::npos) found[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return found;
}

}  // namespace browsertest
