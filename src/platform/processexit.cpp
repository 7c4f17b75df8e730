/*
 * Flushes open stdio output streams, then exits without running exit handlers.
 */
#include "platform/processexit.h"

#include <unistd.h>

#include <cstdio>

void EndProcess(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}
