#pragma once

// Starting another program without a command shell.
//
// The program is found through PATH (posix_spawnp) and gets the arguments exactly as given,
// so no text in them is ever interpreted by a shell. Its standard input is at its end: the
// null device, opened and checked by this process (not a file that the name /dev/null may
// lead to on a damaged machine), or else an empty pipe; its standard output and error are the
// caller's. May be called from any thread; the caller is blocked until the program ends.

#include <string>
#include <vector>

// Runs arguments[0] with arguments[1..] and waits for it. Returns the program's exit status
// (0 to 255), or -1 when it could not be started (errno in *startError when given) or was
// ended by a signal.
int RunProgram(const std::vector<std::string>& arguments, int* startError = nullptr);

// Starts the program file at arguments[0] (a path; PATH is not searched) with arguments[1..]
// and does not wait for it; for a program that takes this one's place while it ends. Standard
// input as for RunProgram. Returns 0, or the error number when it could not be started.
int StartProgram(const std::vector<std::string>& arguments);

// Test hook: the name under which the null device is looked for ("" for /dev/null).
void SetNullDevicePathForTests(const std::string& path);
