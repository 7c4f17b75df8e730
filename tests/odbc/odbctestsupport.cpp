#include "odbc/odbctestsupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <odbcinst.h>
#include <signal.h>
#include <spawn.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/config.h"
#include "weblib/misc.h"
#include "weblib/odbc/sqldirectory.h"

extern char** environ;

namespace odbctest {
namespace {

const char kDriverFolder[] = "/usr/lib/x86_64-linux-gnu/odbc/";

std::mutex gLock;
std::string gSources;  // odbc.ini text

void WriteIni() { testenv::WriteFile(Folder() + "/odbc.ini", gSources); }

// Runs before any test: ini files, directory file and the settings that name it.
class Setup : public testing::Environment {
  public:
    void SetUp() override {
        std::string folder = Folder();
        mkdir(folder.c_str(), 0700);
        testenv::WriteFile(folder + "/odbcinst.ini",
                           std::string("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=") +
                               kDriverFolder + "libsqlite3odbc.so\nDontDLClose=1\n\n" +
                               "[MariaDB]\nDescription=MariaDB Connector/ODBC\nDriver=" +
                               kDriverFolder + "libmaodbc.so\nDontDLClose=1\n");
        WriteIni();
        // The drivers load the installer library for their ini files and the driver manager
        // unloads it with them; loaded by the binary itself it stays, so that what it keeps
        // for the process shows under its name to the leak checker.
        UWORD mode = 0;
        SQLGetConfigMode(&mode);
        setenv("ODBCSYSINI", folder.c_str(), 1);
        setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
        std::string directory = folder + "/sqldir";
        testenv::WriteFile(directory, "# test data sources\n");
        chmod(directory.c_str(), 0600);
        std::string settings = folder + "/settings.ini";
        testenv::WriteFile(settings, std::string(kConfigOdbcSqlDir) + "=" + directory + "\n");
        config_ = std::make_unique<Config>(settings);
        gConfig = config_.get();
    }
    void TearDown() override;

  private:
    std::unique_ptr<Config> config_;
};

testing::Environment* const gSetup = testing::AddGlobalTestEnvironment(new Setup);

struct Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    ~Handles() {
        if (dbc) {
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    for (SQLSMALLINT i = 1; i < 5; ++i) {
        SQLCHAR state[6] = {0};
        SQLCHAR message[512] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length))) {
            break;
        }
        text += std::string(reinterpret_cast<char*>(state)) + " " +
                reinterpret_cast<char*>(message) + "; ";
    }
    return text;
}

bool Connect(Handles& h, const std::string& dsn, const std::string& user,
             const std::string& password, std::string* error) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env);
    SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc);
    auto text = [](const std::string& s) {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
    };
    SQLRETURN rc = SQLConnect(h.dbc, text(dsn), SQL_NTS, user.empty() ? nullptr : text(user),
                              SQL_NTS, password.empty() ? nullptr : text(password), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        if (error) *error = "connect " + dsn + ": " + Diagnostics(SQL_HANDLE_DBC, h.dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, h.dbc);
        h.dbc = SQL_NULL_HDBC;
        return false;
    }
    return true;
}

int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    int port = ntohs(address.sin_port);
    close(fd);
    return port;
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class MariaDbServer {
  public:
    ~MariaDbServer() { Stop(); }

    const MariaDb* Start(std::string* reason) {
        if (started_) return &info_;
        if (!failure_.empty()) {
            *reason = failure_;
            return nullptr;
        }
        failure_ = Launch();
        if (!failure_.empty()) {
            Stop();
            *reason = failure_;
            return nullptr;
        }
        started_ = true;
        return &info_;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

  private:
    std::string Launch() {
        std::string folder = Folder() + "/mariadb";
        std::string data = folder + "/data";
        mkdir(folder.c_str(), 0700);
        // A temporary folder of its own: servers of tests running side by side must not share
        // their temporary tables.
        std::string tmp = folder + "/tmp";
        mkdir(tmp.c_str(), 0700);
        std::string log = folder + "/output.log";
        pid_t install =
            Spawn({"mariadb-install-db", "--no-defaults", "--datadir=" + data, "--user=root",
                   "--tmpdir=" + tmp, "--auth-root-authentication-method=normal", "--skip-test-db",
                   "--skip-name-resolve"},
                  log);
        if (install < 0)
            return "mariadb-install-db could not be started (is mariadb-server installed?)";
        int status = 0;
        waitpid(install, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return "mariadb-install-db failed: " + testenv::ReadFile(log);
        }
        info_.user = "rh";
        info_.password = MakeRandomFileName("", "x").substr(0, 8) + "Pw7";
        std::string init = folder + "/init.sql";
        testenv::WriteFile(init,
                           "CREATE DATABASE IF NOT EXISTS rhtest;\n"
                           "CREATE DATABASE IF NOT EXISTS rhtest2;\n"
                           "CREATE USER IF NOT EXISTS 'rh'@'127.0.0.1' IDENTIFIED BY '" +
                               info_.password +
                               "';\n"
                               "GRANT ALL ON rhtest.* TO 'rh'@'127.0.0.1';\n"
                               "GRANT ALL ON rhtest2.* TO 'rh'@'127.0.0.1';\n");
        chmod(init.c_str(), 0600);
        int port = FreePort();
        // setpriv ends the server with this process, also when a test crashes.
        pid_ = Spawn(
            {"setpriv", "--pdeathsig", "TERM", "mariadbd", "--no-defaults", "--datadir=" + data,
             "--user=root", "--bind-address=127.0.0.1", "--port=" + std::to_string(port),
             "--socket=" + folder + "/mysqld.sock", "--pid-file=" + folder + "/mysqld.pid",
             "--skip-name-resolve", "--skip-log-bin", "--tmpdir=" + tmp,
             "--innodb-buffer-pool-size=32M", "--innodb-flush-log-at-trx-commit=0",
             "--init-file=" + init, "--log-error=" + folder + "/error.log"},
            log);
        if (pid_ < 0) return "mariadbd could not be started";

        info_.dsn = "rhmaria";
        info_.dsn2 = "rhmaria2";
        for (const char* dsn : {"rhmaria", "rhmaria2"}) {
            std::string database = dsn == std::string("rhmaria") ? "rhtest" : "rhtest2";
            {
                std::lock_guard<std::mutex> guard(gLock);
                gSources += std::string("[") + dsn +
                            "]\nDriver=MariaDB\nSERVER=127.0.0.1\nPORT=" + std::to_string(port) +
                            "\nDATABASE=" + database + "\n\n";
                WriteIni();
            }
            AddDirectoryLine(std::string("dsn.name.") + dsn + "=" + dsn);
            AddDirectoryLine(std::string("dsn.userid.") + dsn + "=" + info_.user);
            AddDirectoryLine(std::string("dsn.password.") + dsn + "=" + Rot13(info_.password));
        }

        std::string error;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            int exited = waitpid(pid_, &status, WNOHANG);
            if (exited == pid_) {
                pid_ = -1;
                return "mariadbd ended at start: " + testenv::ReadFile(folder + "/error.log");
            }
            Handles h;
            if (Connect(h, info_.dsn, info_.user, info_.password, &error)) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return "mariadbd did not accept a connection within 60 s: " + error + "\n" +
               testenv::ReadFile(folder + "/error.log");
    }

    pid_t pid_ = -1;
    bool started_ = false;
    std::string failure_;
    MariaDb info_;
};

MariaDbServer gMariaDb;

void Setup::TearDown() { gMariaDb.Stop(); }

}  // namespace

std::string Folder() { return testenv::Root() + "/odbc"; }

std::string AddSqliteSource(const std::string& dsn) {
    std::lock_guard<std::mutex> guard(gLock);
    std::string file = Folder() + "/" + dsn + ".sqlite";
    unlink(file.c_str());
    gSources +=
        "[" + dsn + "]\nDriver=SQLite3\nDatabase=" + file + "\nSyncPragma=OFF\nTimeout=10000\n\n";
    WriteIni();
    return file;
}

void AddDirectoryLine(const std::string& line) {
    std::lock_guard<std::mutex> guard(gLock);
    {
        std::ofstream out(Folder() + "/sqldir", std::ios::app);
        out << line << "\n";
    }
    // Read at once, not after the directory's minute.
    SQLDirectory::instance().load();
}

bool Exec(const std::string& dsn, const std::vector<std::string>& statements, std::string* error,
          const std::string& user, const std::string& password) {
    Handles h;
    if (!Connect(h, dsn, user, password, error)) return false;
    for (const std::string& sql : statements) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &stmt);
        SQLRETURN rc = SQLExecDirect(
            stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            if (error) *error = sql + ": " + Diagnostics(SQL_HANDLE_STMT, stmt);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            return false;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    return true;
}

std::vector<std::string> Query(const std::string& dsn, const std::string& sql,
                               const std::string& user, const std::string& password) {
    std::vector<std::string> rows;
    Handles h;
    std::string error;
    if (!Connect(h, dsn, user, password, &error)) return {"ERROR " + error};
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &stmt);
    SQLRETURN rc =
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        rows.push_back("ERROR " + Diagnostics(SQL_HANDLE_STMT, stmt));
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        std::string row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            char value[4096] = {0};
            SQLLEN indicator = 0;
            SQLGetData(stmt, c, SQL_C_CHAR, value, sizeof value, &indicator);
            if (c > 1) row += "|";
            row += indicator == SQL_NULL_DATA ? std::string("NULL") : std::string(value);
        }
        rows.push_back(row);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

FieldData Column(const char* name, int number, int sqltype, int precision, int scale,
                 int nullable) {
    FieldData column;
    column.name = name;
    column.colNum = number;
    column.sqltype = sqltype;
    column.precision = precision;
    column.scale = scale;
    column.nullable = nullable;
    return column;
}

const MariaDb* StartMariaDb(std::string* reason) {
    static std::mutex startLock;
    std::lock_guard<std::mutex> guard(startLock);
    return gMariaDb.Start(reason);
}

}  // namespace odbctest
