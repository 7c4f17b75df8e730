#pragma once

// A database of the running test: a checked copy of the blank database the build made, made
// the program's database (SetDatabasePath) until the object is destroyed. Header only, so that
// binaries without the data layer never see it.

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/database.h"
#include "support/databasecheck.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace testenv {

// The rows of a query on the file at path, each as its columns' texts joined with "|".
inline std::vector<std::string> RowsOf(const std::string& path, const char* sql) {
    std::vector<std::string> rows;
    SqlConnection db(path);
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

// What "pragma integrity_check" says of the file at path ("ok" when whole), or SQLite's
// message when the check cannot run.
inline std::string IntegrityOf(const std::string& path) {
    SqlConnection db(path);
    SqlStatement check(db, "pragma integrity_check", nullptr);
    std::string result;
    while (check.Next()) result += check.GetText("integrity_check");
    return check.Failed() ? check.ErrorMessage() : result;
}

// A row of table quiz as a test writes it.
struct StoredEvent {
    int question;
    int eventnum;
    std::string name;
    int team;
    int quizzer;
    std::string code;
    std::string ts = "2009-03-14-10.22.33.000000";
    std::string md5 = "";
    std::string parm1 = "";
};

class ScopedDatabase {
  public:
    ScopedDatabase() {
        static std::atomic<int> counter{0};
        path_ = Root() + "/test" + std::to_string(++counter) + ".sdb";
        std::string blank = ReadFile(std::string(RH_BINARY_DIR) + "/data/RallyHallBlank3.sdb");
        WriteFile(path_, blank);
        // The check adds the columns that the blank file's games table lacks.
        ::mkdir("data", 0700);
        WriteFile(kBlankDatabasePath, blank);
        CheckDatabase(path_, false);
        InitDatabaseLock();
        SetDatabasePath(path_);
    }
    ~ScopedDatabase() { SetDatabasePath(""); }
    ScopedDatabase(const ScopedDatabase&) = delete;
    ScopedDatabase& operator=(const ScopedDatabase&) = delete;

    const std::string& Path() const { return path_; }

    // Runs one statement on a connection of its own; false when it failed.
    bool Execute(const char* sql) const {
        SqlConnection db(path_);
        return SqlStatement(db, sql).Run();
    }

    // Writes rows of games / quiz in one transaction; false when one was refused.
    bool InsertGame(int tdrri, const std::string& tournament, const std::string& division,
                    const std::string& room, const std::string& round,
                    const std::string& key4server = "") const {
        SqlConnection db(path_);
        SqlStatement insert(db,
                            "insert into games (tournament, division, room, round, tdrri, "
                            "\"ignore\", key4server) values (?, ?, ?, ?, ?, 'N', ?)");
        insert.Bind(1, tournament);
        insert.Bind(2, division);
        insert.Bind(3, room);
        insert.Bind(4, round);
        insert.Bind(5, tdrri);
        insert.Bind(6, key4server);
        return insert.Run();
    }
    bool InsertEvents(int tdrri, const std::vector<StoredEvent>& events) const {
        SqlConnection db(path_);
        bool ok = SqlStatement(db, "begin").Run();
        for (const StoredEvent& event : events) {
            SqlStatement insert(db, "insert into quiz values (?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?)");
            insert.Bind(1, tdrri);
            insert.Bind(2, event.question);
            insert.Bind(3, event.eventnum);
            insert.Bind(4, event.name);
            insert.Bind(5, event.team);
            insert.Bind(6, event.quizzer);
            insert.Bind(7, event.code);
            insert.Bind(8, event.parm1);
            insert.Bind(9, event.ts);
            insert.Bind(10, event.md5);
            ok = insert.Run() && ok;
        }
        return SqlStatement(db, "commit").Run() && ok;
    }

    // The rows of a query, each as its columns' texts joined with "|".
    std::vector<std::string> Rows(const char* sql) const { return RowsOf(path_, sql); }

  private:
    std::string path_;
};

}  // namespace testenv
