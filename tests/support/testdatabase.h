#pragma once

// Database files and a message-box recorder for the data layer's tests.

#include <string>
#include <vector>

#include "support/usernotifier.h"

namespace testdb {

// The blank database the build generated.
std::string BuiltBlankPath();
// Puts the blank database where the program looks for it ("data/" below the working
// folder).
void InstallBlankDatabase();
// A new database file named after the running test, copied from the blank database and
// checked (so games has all its columns). Returns its path.
std::string MakeCheckedDatabase();
// Runs one statement on a connection of its own; false when it failed.
bool Execute(const std::string& path, const char* sql);
// The integer column "n" of the first row of a query, -1 when there is none.
int QueryInt(const std::string& path, const char* sql);

// Records the message boxes the data layer shows, as "<title>: <text>".
class RecordingNotifier : public UserNotifier {
  public:
    int ShowMessage(const std::string& text, const std::string& title, int style) override;
    std::vector<std::string> shown;
};

}  // namespace testdb
