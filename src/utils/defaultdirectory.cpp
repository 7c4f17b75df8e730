/*
 * Reads and stores one folder setting through gConfig. Without gConfig, reading falls back to the
 * home folder, and storing writes the log line but keeps nothing.
 */
#include "utils/defaultdirectory.h"

#include <wx/utils.h>

#include "utils/wxtext.h"
#include "weblib/config.h"
#include "weblib/logger.h"

std::string DefaultDirectory() {
    std::string folder = gConfig != nullptr ? gConfig->Get(kConfigDefaultDir) : std::string();
    return folder.empty() ? FromWx(wxGetHomeDir()) : folder;
}

void RememberDefaultDirectory(const std::string& folder) {
    LogInfo("Setting default directory: %s", folder.c_str());
    if (gConfig == nullptr) return;
    gConfig->Set(kConfigDefaultDir, folder);
    gConfig->Save();
}
