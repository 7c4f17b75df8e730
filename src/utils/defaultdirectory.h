#pragma once

// The folder where the tournament window's file dialogs (and the export and import dialog's)
// start: the setting "/DefaultDir", which every command that chose a file updates.
//
// Main thread only (it writes the settings file).

#include <string>

// "/DefaultDir", or the user's home folder when it is empty (the folder a new installation
// offers).
std::string DefaultDirectory();

// Logs INFO "Setting default directory: %s", stores the folder as "/DefaultDir" and writes
// the settings file.
void RememberDefaultDirectory(const std::string& folder);
