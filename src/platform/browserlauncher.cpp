/*
 * Checks the address first and then leaves xdg-open to a detached thread, so its outcome never
 * reaches the caller.
 */
#include "platform/browserlauncher.h"

#include <thread>

#include "platform/runprogram.h"

bool OpenInBrowser(const std::string& url) {
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!http) return false;
    // Read as unsigned, bytes from 128 up pass the check instead of comparing as negative.
    for (unsigned char c : url) {
        if (c <= ' ' || c == 127) return false;
    }
    std::thread([url] { RunProgram({"xdg-open", url}); }).detach();
    return true;
}
