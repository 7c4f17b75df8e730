#pragma once

// The help-info registry: a process-wide list of help records under its own lock, kept
// beside the other registries. The rooms' help requests are handled without it, so the list
// stays empty; start-up creates its lock.

#include "weblib/mutexguard.h"

// Creates the registry's lock once; later calls do nothing. Start-up calls it right after
// InitDatabaseLock. A failure is logged as ERROR "Mutex Creation failed".
void InitHelpInfo();

// The registry's lock; null before InitHelpInfo.
RHMutex* GetHelpInfoMutex();
