#pragma once

// The per-user data folder, the working folder and the host name.
//
// The data folder is $APPDATA/Benchwick/RallyHall when APPDATA is set, otherwise
// $XDG_DATA_HOME/Benchwick/RallyHall (XDG_DATA_HOME defaulting to ~/.local/share). Missing
// levels are created with mode 0700. The result has no trailing "/" and is never empty.
// All functions may be called from any thread and during static initialisation: they use
// nothing but function-local statics and the C library.

#include <string>

// Computes the data folder anew (reading the environment) and creates it when missing.
std::string GetAppDataFolder();

// The data folder as computed by the first call; kept until the process ends.
const std::string& GetAppDataFolderCached();

// The process's current folder ("" when it cannot be read).
std::string GetWorkingFolder();

// This machine's host name ("" on failure).
std::string GetLocalHostName();

// The folder that holds the running program (the folder of /proc/self/exe), where its
// installed files lie: the settings template, the blank database, the web site, images and
// sounds. No trailing "/"; "" when it cannot be read.
std::string GetInstallFolder();
