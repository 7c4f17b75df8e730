#pragma once

// Running two programs with the output of the first piped into the second.
//
// The programs are started directly (no shell) with each argument passed as one argument.
// A program name without "/" is looked up in the absolute folders of PATH only: empty and
// relative entries are skipped, so nothing is ever taken from the working folder. The first
// program's standard input is /dev/null; the error output of both and the standard output of
// the second are collected into one text. The call waits until both programs have ended.
// Any thread may call it; it changes no process-wide state.

#include <string>
#include <vector>

struct PipelineResult {
    bool started = false;  // both programs were found and started
    int firstStatus = -1;  // exit status of each program (-1: not started or killed)
    int secondStatus = -1;
    std::string output;  // what they wrote, or why they could not be started
};

// first[0] and second[0] are the program names; the rest are their arguments.
PipelineResult RunPipeline(const std::vector<std::string>& first,
                           const std::vector<std::string>& second);

// The absolute path of the program found along PATH as described above, or "".
std::string FindProgramOnPath(const std::string& name);
