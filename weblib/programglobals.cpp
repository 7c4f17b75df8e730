/*
 * Gives the program's shared texts, numbers and flags their one definition and their values before
 * start-up.
 */
#include "weblib/programglobals.h"

std::string gProgramName = "RHServer ";
const char* const gVersionString = "4.2 L56";
int64_t gStartTime = 0;
int32_t gSessionIdTag = 5;
std::atomic<bool> gNetworkOff{true};
std::atomic<bool> gAppInitialised{false};
std::atomic<bool> gDeveloperHost{false};

bool IsAppInitialised() { return gAppInitialised.load(); }
