#pragma once

// Every test binary links this library (an object library, so it is linked in whole even
// where no test refers to it). Before any other static object of the binary is
// built (the global logger among them), it creates a fresh temporary folder with three
// sub-folders and points the process at them:
//   <root>/appdata  as APPDATA (the data folder becomes <root>/appdata/Benchwick/RallyHall)
//   <root>/log      as LOGDIR
//   <root>/work     as the working folder
// The folder is removed at exit unless RH_KEEP_TEST_DIRS is set.

#include <string>

namespace testenv {

const std::string& Root();
std::string AppDataFolder();  // the program's data folder inside the temporary APPDATA
std::string LogFolder();
std::string WorkFolder();
// The current log file of the global logger.
std::string LogFilePath();

}  // namespace testenv
