#include "model/modeltestsupport.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "support/database.h"
#include "support/databasecheck.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace modeltest {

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

bool ScopedDatabase::InsertGame(int tdrri, const std::string& tournament,
                                const std::string& division, const std::string& room,
                                const std::string& round) const {
    SqlConnection db(path_);
    SqlStatement insert(db,
                        "insert into games (tournament, division, room, round, tdrri, "
                        "\"ignore\", key4server) values (?, ?, ?, ?, ?, 'N', '')");
    insert.Bind(1, tournament);
    insert.Bind(2, division);
    insert.Bind(3, room);
    insert.Bind(4, round);
    insert.Bind(5, tdrri);
    return insert.Run();
}

bool ScopedDatabase::InsertEvents(int tdrri, const std::vector<StoredEvent>& events) const {
    SqlConnection db(path_);
    bool ok = SqlStatement(db, "begin").Run();
    for (const StoredEvent& event : events) {
        SqlStatement insert(db, "insert into quiz values (?, ?, ?, ?, ?, ?, ?, '', '', ?, ?)");
        insert.Bind(1, tdrri);
        insert.Bind(2, event.question);
        insert.Bind(3, event.eventnum);
        insert.Bind(4, event.name);
        insert.Bind(5, event.team);
        insert.Bind(6, event.quizzer);
        insert.Bind(7, event.code);
        insert.Bind(8, event.ts);
        insert.Bind(9, event.md5);
        ok = insert.Run() && ok;
    }
    return SqlStatement(db, "commit").Run() && ok;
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

std::vector<std::string> PythonSha1Base64(const std::vector<std::string>& texts) {
    static std::atomic<int> counter{0};
    std::string command =
        "python3 -c \"import base64, hashlib, sys\n"
        "for path in sys.argv[1:]:\n"
        "    print(base64.b64encode(hashlib.sha1(open(path, 'rb').read()).digest()).decode())\"";
    for (const std::string& text : texts) {
        std::string path = testenv::Root() + "/sha1input" + std::to_string(++counter);
        testenv::WriteFile(path, text);
        command += " '" + path + "'";
    }
    std::vector<std::string> digests;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return digests;
    char line[128];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string digest = line;
        while (!digest.empty() && (digest.back() == '\n' || digest.back() == '\r')) {
            digest.pop_back();
        }
        digests.push_back(digest);
    }
    pclose(pipe);
    return digests;
}

std::string QueryValue(const std::string& url, const std::string& key) {
    size_t start = url.find("?" + key + "=");
    if (start == std::string::npos) start = url.find("&" + key + "=");
    if (start == std::string::npos) return "";
    start += key.size() + 2;
    size_t end = url.find('&', start);
    std::string raw = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '+') {
            value += ' ';
        } else if (raw[i] == '%' && i + 2 < raw.size()) {
            value += static_cast<char>(std::strtol(raw.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            value += raw[i];
        }
    }
    return value;
}

}  // namespace modeltest
