#pragma once

// Process-wide texts and flags of the program that the web library and every layer above
// read. They are written on the main thread during start-up, before the server threads
// run; the two flags are atomic because other threads poll them afterwards.

#include <atomic>
#include <cstdint>
#include <string>

// The program's name followed by one blank; page headers and window titles show it.
extern std::string gProgramName;
// The version text sent in every HTTP reply's "Server:" line and in the ping.
extern const char* const gVersionString;
// Start-up time in seconds since 1970; part of the web server's session ids.
extern int64_t gStartTime;
// A small number mixed into the web server's session ids.
extern int32_t gSessionIdTag;
// While set, the score-event servlet refuses events. True at start.
extern std::atomic<bool> gNetworkOff;
// True once start-up has finished; the seat threads wait for it.
extern std::atomic<bool> gAppInitialised;
// Set at start-up when this machine's host name begins with one of the developer host-name
// prefixes; such a machine shows no splash screen.
extern std::atomic<bool> gDeveloperHost;

bool IsAppInitialised();
