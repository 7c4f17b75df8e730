#include "platform/threadname.h"

#include <pthread.h>

#include <cstring>
#include <string>

void NameCurrentThread(const char* name) {
    // Longer names are refused whole; cut them to what the system keeps.
    const std::string kept(name, strnlen(name, 15));
    pthread_setname_np(pthread_self(), kept.c_str());
}
