/*
 * Creates one process-wide mutex, at most once even when threads race, and publishes it through an
 * atomic pointer that stays null if allocation fails.
 */
#include "support/helpinfo.h"

#include <atomic>
#include <mutex>
#include <new>

#include "weblib/logger.h"

namespace {

std::once_flag gHelpInfoOnce;
std::atomic<RHMutex*> gHelpInfoMutex{nullptr};

}  // namespace

void InitHelpInfo() {
    std::call_once(gHelpInfoOnce, [] {
        RHMutex* mutex = new (std::nothrow) RHMutex;
        if (mutex == nullptr) LogError("Mutex Creation failed");
        gHelpInfoMutex = mutex;
    });
}

RHMutex* GetHelpInfoMutex() { return gHelpInfoMutex.load(); }
