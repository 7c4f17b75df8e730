// Copying 100,000 score-event rows with the ODBC table copier, beside a plain prepared INSERT
// loop through the same driver that commits every 1,000 rows, both measured in this run:
// between two SQLite data sources, and, when mariadbd is installed, between two databases of a
// MariaDB server the bench starts for itself (its own data folder, port and socket, stopped at
// the end). On MariaDB the driver's own best is measured too: the same prepared INSERT given
// 100 rows at a time as parameter arrays (SQL_ATTR_PARAMSET_SIZE), which the driver sends in
// one round trip. Each is run three times and the fastest run counts. SQLite works in this thread,
// so its figures compare CPU time, which other work on the machine inflates far less than the
// wall time; MariaDB's server does its share in its own process, so there the wall time is
// compared. The data sources, ini files, server and log live in a fresh folder under $TMPDIR
// (default /tmp), removed at the end.
#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "benchfolder.h"
#include "testlib/mariadbserver.h"
#include "weblib/config.h"
#include "weblib/odbc/copytable.h"
#include "weblib/odbc/sqldirectory.h"
#include "weblib/odbc/sqlexception.h"

namespace {

const int kRows = 100000;
const int kRuns = 3;
const char kDriverFolder[] = "/usr/lib/x86_64-linux-gnu/odbc/";
const char kDrop[] = "drop table if exists quiz";
const char kCreate[] =
    "create table quiz (tdrri integer, question integer, eventnum integer, name varchar(64), "
    "team integer, quizzer integer, event varchar(2), parm1 varchar(64), parm2 varchar(64), ts "
    "varchar(32), md5digest varchar(32))";
const char kInsert[] = "insert into quiz values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Made before the program's logger, so that its log goes to the temporary folder too.
struct BenchFolder {
    std::string root;
    BenchFolder() {
        std::string pattern = bench::ScratchPattern("rhbench");
        if (!mkdtemp(pattern.data())) std::abort();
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

// The driver manager's ini files in the bench folder, and an empty data-source directory.
void WriteIni(const std::string& sources) {
    std::ofstream inst(gFolder.root + "/odbcinst.ini");
    inst << "[SQLite3]\nDriver=" << kDriverFolder
         << "libsqlite3odbc.so\n\n[MariaDB]\nDriver=" << kDriverFolder << "libmaodbc.so\n";
    std::ofstream ini(gFolder.root + "/odbc.ini");
    ini << sources;
    ini.close();
    chmod((gFolder.root + "/odbc.ini").c_str(), 0600);
    setenv("ODBCSYSINI", gFolder.root.c_str(), 1);
    setenv("ODBCINI", (gFolder.root + "/odbc.ini").c_str(), 1);
}

std::string SqliteSources() {
    std::string sources;
    for (const char* dsn : {"benchsource", "benchcopy", "benchplain"}) {
        sources += std::string("[") + dsn + "]\nDriver=SQLite3\nDatabase=" + gFolder.root + "/" +
                   dsn + ".sqlite\nSyncPragma=OFF\n\n";
    }
    return sources;
}

SQLCHAR* Text(const char* text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text)); }

struct Connection {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    explicit Connection(const std::string& dsn) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        if (!SQL_SUCCEEDED(SQLConnect(dbc, Text(dsn.c_str()), SQL_NTS, nullptr, 0, nullptr, 0))) {
            std::fprintf(stderr, "cannot connect to %s\n", dsn.c_str());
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
        SQLRETURN rc = SQLExecDirect(stmt, Text(sql), SQL_NTS);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            std::fprintf(stderr, "failed: %s\n", sql);
            std::exit(1);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    // An empty quiz table.
    void Fresh() {
        Exec(kDrop);
        Exec(kCreate);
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

// Runs work on the prepared INSERT in a transaction of its own, which work commits every
// 1,000 rows as the copier does; the rest is committed at the end.
void Inserting(Connection& connection, const std::function<void(SQLHSTMT)>& work) {
    SQLSetConnectAttr(connection.dbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc, &stmt);
    SQLPrepare(stmt, Text(kInsert), SQL_NTS);
    work(stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLEndTran(SQL_HANDLE_DBC, connection.dbc, SQL_COMMIT);
    SQLSetConnectAttr(connection.dbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

// Inserts kRows rows one at a time.
void InsertLoop(Connection& connection) {
    Inserting(connection, [&](SQLHSTMT stmt) {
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
    });
}

// 100 event rows at a time, bound column by column as parameter arrays.
const int kArrayRows = 100;
struct EventArrays {
    SQLINTEGER tdrri[kArrayRows], question[kArrayRows], eventnum[kArrayRows], team[kArrayRows],
        quizzer[kArrayRows];
    char name[kArrayRows][65], event[kArrayRows][3], parm1[kArrayRows][65], parm2[kArrayRows][65],
        ts[kArrayRows][33], md5[kArrayRows][33];
    SQLLEN textLength[kArrayRows];

    void Fill(int first) {
        EventRow row;
        for (int r = 0; r < kArrayRows; ++r) {
            row.Fill(first + r);
            tdrri[r] = row.tdrri;
            question[r] = row.question;
            eventnum[r] = row.eventnum;
            team[r] = row.team;
            quizzer[r] = row.quizzer;
            std::memcpy(name[r], row.name, sizeof row.name);
            std::memcpy(event[r], row.event, sizeof row.event);
            std::memcpy(parm1[r], row.parm1, sizeof row.parm1);
            std::memcpy(parm2[r], row.parm2, sizeof row.parm2);
            std::memcpy(ts[r], row.ts, sizeof row.ts);
            std::memcpy(md5[r], row.md5, sizeof row.md5);
            textLength[r] = SQL_NTS;
        }
    }

    void Bind(SQLHSTMT stmt) {
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE,
                       reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(kArrayRows), 0);
        auto number = [&](int p, SQLINTEGER* values) {
            SQLBindParameter(stmt, p, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, values, 0,
                             nullptr);
        };
        auto text = [&](int p, char* values, int size) {
            SQLBindParameter(stmt, p, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, size - 1, 0, values,
                             size, textLength);
        };
        number(1, tdrri);
        number(2, question);
        number(3, eventnum);
        text(4, name[0], sizeof name[0]);
        number(5, team);
        number(6, quizzer);
        text(7, event[0], sizeof event[0]);
        text(8, parm1[0], sizeof parm1[0]);
        text(9, parm2[0], sizeof parm2[0]);
        text(10, ts[0], sizeof ts[0]);
        text(11, md5[0], sizeof md5[0]);
    }
};

// Inserts kRows rows 100 at a time, given as parameter arrays.
void InsertArrays(Connection& connection) {
    Inserting(connection, [&](SQLHSTMT stmt) {
        auto arrays = std::make_unique<EventArrays>();
        arrays->Bind(stmt);
        for (int first = 0; first < kRows; first += kArrayRows) {
            arrays->Fill(first);
            if (!SQL_SUCCEEDED(SQLExecute(stmt))) {
                std::fprintf(stderr, "array insert at %d failed\n", first);
                std::exit(1);
            }
            if ((first + kArrayRows) % 1000 == 0) {
                SQLEndTran(SQL_HANDLE_DBC, connection.dbc, SQL_COMMIT);
            }
        }
    });
}

// CPU and wall seconds of one piece of work.
struct Timing {
    double cpu = 1e9;
    double wall = 1e9;
};

double ThreadSeconds() {
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Timing Time(const std::function<void()>& work) {
    const double cpu = ThreadSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return Timing{ThreadSeconds() - cpu,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// The faster of two timings, by the clock that is compared.
Timing Faster(const Timing& a, const Timing& b, bool byCpu) {
    return (byCpu ? a.cpu < b.cpu : a.wall < b.wall) ? a : b;
}

// The copy of the source data source's quiz table into the copy data source's and the loop
// (and, with arrays, the array inserts) into the plain data source's, each kRuns times into a
// fresh table; false when a copy failed.
bool Measure(const char* driver, const std::string& source, const std::string& copy,
             const std::string& plain, bool byCpu, bool arrays) {
    {
        Connection connection(source);
        connection.Fresh();
        InsertLoop(connection);
    }
    Timing loop;
    Timing array;
    Timing copier;
    for (int run = 0; run < kRuns; ++run) {
        {
            Connection connection(plain);
            connection.Fresh();
            loop = Faster(loop, Time([&] { InsertLoop(connection); }), byCpu);
        }
        if (arrays) {
            Connection connection(plain);
            connection.Fresh();
            array = Faster(array, Time([&] { InsertArrays(connection); }), byCpu);
        }
        Connection(copy).Fresh();
        // The copier's progress line goes to standard output; the figures follow on their own.
        std::fflush(stdout);
        int result = -1;
        try {
            copier = Faster(copier, Time([&] { result = CopyTable(source, "quiz", copy, "quiz"); }),
                            byCpu);
        } catch (SQLexception* e) {
            std::fprintf(stderr, "%s copy failed: %s\n", driver, e->getMessage().c_str());
            delete e;
            return false;
        }
        if (result != 0) {
            std::fprintf(stderr, "%s copy failed\n", driver);
            return false;
        }
    }
    double copyTime = byCpu ? copier.cpu : copier.wall;
    double loopTime = byCpu ? loop.cpu : loop.wall;
    std::printf(
        "ODBC table copy, %s driver: %d event rows in %.2f s CPU (%.2f s wall) = %.0f rows/s; "
        "prepared INSERT loop through the same driver, a commit every 1,000 rows: %.2f s CPU "
        "(%.2f s wall) = %.0f rows/s; copy at %.0f%% of it (%s time)\n",
        driver, kRows, copier.cpu, copier.wall, kRows / copyTime, loop.cpu, loop.wall,
        kRows / loopTime, 100.0 * loopTime / copyTime, byCpu ? "CPU" : "wall");
    if (arrays) {
        double arrayTime = byCpu ? array.cpu : array.wall;
        std::printf(
            "ODBC table copy, %s driver, against the driver's own 100-row parameter arrays of the "
            "same INSERT, a commit every 1,000 rows: %.2f s CPU (%.2f s wall) = %.0f rows/s; copy "
            "at %.0f%% of it (%s time)\n",
            driver, array.cpu, array.wall, kRows / arrayTime, 100.0 * arrayTime / copyTime,
            byCpu ? "CPU" : "wall");
    }
    return true;
}

}  // namespace

int main() {
    std::string directory = gFolder.root + "/sqldir";
    std::ofstream(directory) << "# no entries\n";
    chmod(directory.c_str(), 0600);
    std::string settings = gFolder.root + "/settings.ini";
    std::ofstream(settings) << kConfigOdbcSqlDir << "=" << directory << "\n";
    auto config = std::make_unique<Config>(settings);
    gConfig = config.get();

    std::string sources = SqliteSources();
    WriteIni(sources);
    if (!Measure("SQLite", "benchsource", "benchcopy", "benchplain", true, false)) return 1;

    testenv::MariaDbServer server;
    std::string failure =
        server.Start(gFolder.root + "/mariadb", {"benchsource", "benchcopy", "benchplain"});
    if (!failure.empty()) {
        std::printf("ODBC table copy, MariaDB driver: not measured: %s\n", failure.c_str());
        return 0;
    }
    for (const char* database : {"benchsource", "benchcopy", "benchplain"}) {
        sources += std::string("[maria") + database +
                   "]\nDriver=MariaDB\nSERVER=127.0.0.1\nPORT=" + std::to_string(server.port()) +
                   "\nDATABASE=" + database + "\nUSER=" + server.user() +
                   "\nPASSWORD=" + server.password() + "\n\n";
    }
    WriteIni(sources);
    bool measured =
        Measure("MariaDB", "mariabenchsource", "mariabenchcopy", "mariabenchplain", false, true);
    server.Stop();
    return measured ? 0 : 1;
}
