// Copying 100,000 score-event rows between two SQLite data sources through the ODBC table
// copier, beside a plain prepared INSERT loop through the same driver that commits every 1,000
// rows, both measured in this run. The data sources, ini files and log live in a temporary folder removed at the end.
#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "weblib/odbc/copytable.h"
#include "weblib/odbc/sqlexception.h"

namespace {

const int kRows = 100000;
const char kDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
const char kCreate[] =
    "create table quiz (tdrri integer, question integer, eventnum integer, name varchar(64), "
    "team integer, quizzer integer, event varchar(2), parm1 varchar(64), parm2 varchar(64), ts "
    "varchar(32), md5digest varchar(32))";
const char kInsert[] = "insert into quiz values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Made before the program's logger, so that its log goes to the temporary folder too.
struct BenchFolder {
    std::string root;
    BenchFolder() {
        char pattern[] = "/tmp/rhbench.XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        root = pattern;
        setenv("LOGDIR", root.c_str(), 1);
        setenv("APPDATA", root.c_str(), 1);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};
__attribute__((init_priority(101))) BenchFolder gFolder;

void WriteIni() {
    std::ofstream inst(gFolder.root + "/odbcinst.ini");
    inst << "[SQLite3]\nDriver=" << kDriver << "\n";
    std::ofstream ini(gFolder.root + "/odbc.ini");
    for (const char* dsn : {"benchsource", "benchcopy", "benchplain"}) {
        ini << "[" << dsn << "]\nDriver=SQLite3\nDatabase=" << gFolder.root << "/" << dsn
            << ".sqlite\nSyncPragma=OFF\n\n";
    }
    setenv("ODBCSYSINI", gFolder.root.c_str(), 1);
    setenv("ODBCINI", (gFolder.root + "/odbc.ini").c_str(), 1);
}

SQLCHAR* Text(const char* text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text)); }

struct Connection {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    explicit Connection(const char* dsn) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        if (!SQL_SUCCEEDED(SQLConnect(dbc, Text(dsn), SQL_NTS, nullptr, 0, nullptr, 0))) {
            std::fprintf(stderr, "cannot connect to %s\n", dsn);
            std::exit(1);
        }
    }
    ~Connection() {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    void Exec(const char* sql) {
        SQLHSTMT stmt;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        SQLExecDirect(stmt, Text(sql), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
};

// One event row's values, bound as the insert's parameters.
struct EventRow {
    SQLINTEGER tdrri, question, eventnum, team, quizzer;
    char name[65], event[3], parm1[65], parm2[65], ts[33], md5[33];
    SQLLEN textLength = SQL_NTS;

    void Fill(int i) {
        tdrri = 1 + i / 500;
        question = (i / 20) % 25;
        eventnum = i % 20;
        team = i % 3;
        quizzer = i % 5;
        std::snprintf(name, sizeof name, "Quizzer %d", i % 97);
        std::snprintf(event, sizeof event, "%s", i % 2 ? "TC" : "TE");
        std::snprintf(parm1, sizeof parm1, "%d", i % 7);
        parm2[0] = '\0';
        std::snprintf(ts, sizeof ts, "2008-03-01-09.%02d.%02d.000000", (i / 60) % 60, i % 60);
        std::snprintf(md5, sizeof md5, "%032x", i);
    }

    void Bind(SQLHSTMT stmt) {
        SQLINTEGER* numbers[] = {&tdrri, &question, &eventnum};
        int p = 1;
        for (SQLINTEGER* n : numbers) {
            SQLBindParameter(stmt, p++, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, n, 0,
                             nullptr);
        }
        SQLBindParameter(stmt, p++, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 64, 0, name,
                         sizeof name, &textLength);
        SQLBindParameter(stmt, p++, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &team, 0,
                         nullptr);
        SQLBindParameter(stmt, p++, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &quizzer, 0,
                         nullptr);
        char* texts[] = {event, parm1, parm2, ts, md5};
        int sizes[] = {sizeof event, sizeof parm1, sizeof parm2, sizeof ts, sizeof md5};
        for (int t = 0; t < 5; ++t) {
            SQLBindParameter(stmt, p++, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, sizes[t] - 1, 0,
                             texts[t], sizes[t], &textLength);
        }
    }
};

// Inserts kRows rows through one prepared statement, committing every 1,000 rows as the
// copier does.
void InsertLoop(Connection& connection) {
    SQLSetConnectAttr(connection.dbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc, &stmt);
    SQLPrepare(stmt, Text(kInsert), SQL_NTS);
    EventRow row;
    row.Bind(stmt);
    for (int i = 0; i < kRows; ++i) {
        row.Fill(i);
        if (!SQL_SUCCEEDED(SQLExecute(stmt))) {
            std::fprintf(stderr, "insert %d failed\n", i);
            std::exit(1);
        }
        if ((i + 1) % 1000 == 0) SQLEndTran(SQL_HANDLE_DBC, connection.dbc, SQL_COMMIT);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLEndTran(SQL_HANDLE_DBC, connection.dbc, SQL_COMMIT);
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    WriteIni();
    {
        Connection source("benchsource");
        source.Exec(kCreate);
        InsertLoop(source);
    }
    double plain = 0;
    {
        Connection target("benchplain");
        target.Exec(kCreate);
        auto start = std::chrono::steady_clock::now();
        InsertLoop(target);
        plain = Seconds(start);
    }
    double copy = 0;
    {
        Connection target("benchcopy");
        target.Exec(kCreate);
    }
    // The copier's progress line goes to standard output; the figures follow on their own.
    std::fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    try {
        if (CopyTable("benchsource", "quiz", "benchcopy", "quiz") != 0) {
            std::fprintf(stderr, "copy failed\n");
            return 1;
        }
    } catch (SQLexception* e) {
        std::fprintf(stderr, "copy failed: %s\n", e->getMessage().c_str());
        delete e;
        return 1;
    }
    copy = Seconds(start);
    std::printf(
        "ODBC table copy, SQLite driver: %d event rows in %.2f s = %.0f rows/s; prepared "
        "INSERT loop through the same driver, a commit every 1,000 rows: %.0f rows/s (copy at "
        "%.0f%% of it)\n",
        kRows, copy, kRows / copy, kRows / plain, 100.0 * plain / copy);
    return 0;
}
