#include "support/registrylock.h"

#include "weblib/logger.h"

RegistryLock::RegistryLock(RHMutex* mutex, const char* className, int waitMs,
                           const std::source_location& where)
    : guard_(mutex, 0) {
    locked_ = guard_.Lock(waitMs, where.file_name(), static_cast<int>(where.line())) == 0;
    if (!locked_) {
        // The function form, so that the line names the registry operation that gave up.
        (LogError)(where.file_name(), static_cast<int>(where.line()), "%s deadlock", className);
    }
}
