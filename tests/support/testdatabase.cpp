/*
 * Gives the data layer's tests their database files, copied from the blank one of the build, and
 * short ways to run a statement or read a number on a connection of its own.
 */
#include "testdatabase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/databasecheck.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace testdb {

std::string BuiltBlankPath() { return std::string(RH_BINARY_DIR) + "/data/RallyHallBlank3.sdb"; }

void InstallBlankDatabase() {
    ::mkdir("data", 0700);
    // A file already there is kept, so tests in the same folder share one copy.
    if (!testenv::FileExists(kBlankDatabasePath)) {
        testenv::WriteFile(kBlankDatabasePath, testenv::ReadFile(BuiltBlankPath()));
    }
}

std::string MakeCheckedDatabase() {
    // The name comes from the running test, so this must be called from within one.
    std::string path = testenv::Root() + "/" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sdb";
    testenv::WriteFile(path, testenv::ReadFile(BuiltBlankPath()));
    InstallBlankDatabase();
    CheckDatabase(path, false);
    return path;
}

bool Execute(const std::string& path, const char* sql) {
    SqlConnection db(path);
    return SqlStatement(db, sql).Run();
}

int QueryInt(const std::string& path, const char* sql) {
    SqlConnection db(path);
    SqlStatement st(db, sql);
    // A stored -1 looks the same as no row.
    return st.Next() ? st.GetInt("n") : -1;
}

int RecordingNotifier::ShowMessage(const std::string& text, const std::string& title, int) {
    shown.push_back(title + ": " + text);
    return 0;
}

}  // namespace testdb
