#include "support/propitems.h"

#include "support/database.h"
#include "support/dbfileaccess.h"
#include "support/sqlstatement.h"
#include "weblib/logger.h"

PropItems::PropItems(const std::string& dbPath) : dbPath_(dbPath), properties_(ReadAll(dbPath)) {}

std::map<std::string, std::string> PropItems::ReadAll(const std::string& dbPath) {
    std::map<std::string, std::string> rows;
    DbFileAccess db(dbPath);
    if (!db.IsOpen()) return rows;
    SqlStatement select(db.Handle(), "select * from propitems");
    while (select.Next()) rows[select.GetText("propsname")] = select.GetText("propsval");
    return rows;
}

void PropItems::Rebind(const std::string& dbPath) {
    // Read before the write lock is taken: the database comes first in every thread.
    std::map<std::string, std::string> rows = ReadAll(dbPath);
    std::lock_guard<std::mutex> writing(writeLock_);
    std::lock_guard<std::mutex> guard(lock_);
    dbPath_ = dbPath;
    properties_ = std::move(rows);
    unsaved_.clear();
}

std::string PropItems::GetPath() {
    std::lock_guard<std::mutex> guard(lock_);
    return dbPath_;
}

std::string PropItems::Get(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = properties_.find(name);
    return found == properties_.end() ? std::string() : found->second;
}

void PropItems::Set(const std::string& name, const std::string& value, bool persist) {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = properties_.find(name);
        bool same = found != properties_.end() && found->second == value;
        if (same && !(persist && unsaved_.count(name))) return;
        properties_[name] = value;
        if (!persist) return;
        unsaved_.insert(name);
        path = dbPath_;
    }
    // The database before the write lock: a writer inside a bracket (the web server's commit
    // group) holds the database already and must not wait for a writer that waits for it.
    DbFileAccess db(path);
    // Writes queue here; each takes the newest value, so a slower earlier write can never
    // leave an older value in the table.
    std::lock_guard<std::mutex> writing(writeLock_);
    std::string newest;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Bound to another file meanwhile: the old file's values are forgotten.
        if (dbPath_ != path) return;
        if (unsaved_.erase(name) == 0) return;  // a queued write stored it already
        newest = properties_[name];
    }
    if (!Write(db, path, name, newest)) MarkUnsaved(name, path);
}

void PropItems::MarkUnsaved(const std::string& name, const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    if (dbPath_ == path) unsaved_.insert(name);
}

bool PropItems::Write(DbFileAccess& db, const std::string& path, const std::string& name,
                      const std::string& value) {
    if (!db.IsOpen()) return false;
    {
        SqlStatement insert(db.Handle(),
                            "insert into propitems (propsname, propsval) values (?, ?)", nullptr);
        insert.Bind(1, name);
        insert.Bind(2, value);
        if (!insert.Run()) {
            SqlStatement update(db.Handle(), "update propitems set propsval=? where propsname=?",
                                "Unable to insert/update db");
            update.Bind(1, value);
            update.Bind(2, name);
            if (!update.Run()) return false;
            if (update.Changes() == 0) {
                // Neither statement stored the value: report why the insert failed.
                insert.LogFailure("ERROR", "Unable to insert/update db");
                return false;
            }
        }
    }
    // Inside a bracket the row is stored only with the outermost bracket's commit.
    if (db.OnKeptConnection()) {
        WhenBracketCloses([this, name, path](bool committed) {
            if (committed) return;
            LogError("Property %s not stored: its transaction was not committed", name.c_str());
            MarkUnsaved(name, path);
        });
    }
    return db.Close();
}
