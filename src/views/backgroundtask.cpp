/*
 * Polls a worker's future every 20 milliseconds, handling window events in between.
 */
#include "views/backgroundtask.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <future>

bool RunWhileWindowsWait(const std::function<bool()>& work) {
    std::future<bool> result = std::async(std::launch::async, work);
    wxWindowDisabler noInput;
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (wxTheApp != nullptr) wxTheApp->Yield(true);
    }
    // An exception thrown by the work is rethrown here.
    return result.get();
}
