#include "model/modeltestsupport.h"

#include <sys/stat.h>

#include <atomic>

#include "support/database.h"
#include "support/databasecheck.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace modeltest {

ScopedSettings::ScopedSettings(const std::string& text) : previous_(gConfig) {
    static std::atomic<int> counter{0};
    path_ = testenv::Root() + "/settings" + std::to_string(++counter) + ".ini";
    testenv::WriteFile(path_, text);
    config_ = std::make_unique<Config>(path_);
    gConfig = config_.get();
}

ScopedSettings::~ScopedSettings() { gConfig = previous_; }

std::string ScopedSettings::Text() const { return testenv::ReadFile(path_); }

RecordingRoomView::RecordingRoomView() { gRoomView = this; }

RecordingRoomView::~RecordingRoomView() { gRoomView = nullptr; }

RecordingNotifier::RecordingNotifier() { SetUserNotifier(this); }

RecordingNotifier::~RecordingNotifier() { SetUserNotifier(nullptr); }

int RecordingNotifier::ShowMessage(const std::string& text, const std::string& title, int) {
    shown.push_back(title + ": " + text);
    return 0;
}

ScopedDatabase::ScopedDatabase() {
    static std::atomic<int> counter{0};
    path_ = testenv::Root() + "/model" + std::to_string(++counter) + ".sdb";
    std::string blank = testenv::ReadFile(std::string(RH_BINARY_DIR) + "/data/RallyHallBlank3.sdb");
    testenv::WriteFile(path_, blank);
    // The check adds the columns that the blank file's games table lacks.
    ::mkdir("data", 0700);
    testenv::WriteFile(kBlankDatabasePath, blank);
    CheckDatabase(path_, false);
    InitDatabaseLock();
    SetDatabasePath(path_);
}

ScopedDatabase::~ScopedDatabase() { SetDatabasePath(""); }

bool ScopedDatabase::Execute(const char* sql) const {
    SqlConnection db(path_);
    return SqlStatement(db, sql).Run();
}

std::vector<std::string> ScopedDatabase::Rows(const char* sql) const {
    std::vector<std::string> rows;
    SqlConnection db(path_);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &statement, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            if (i > 0) row += "|";
            row += text ? reinterpret_cast<const char*>(text) : "";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

}  // namespace modeltest
