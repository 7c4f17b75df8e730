#include "support/propitems.h"

#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "weblib/logger.h"

PropItems::PropItems(const std::string& dbPath) : dbPath_(dbPath), properties_(ReadAll(dbPath)) {}

std::map<std::string, std::string> PropItems::ReadAll(const std::string& dbPath) {
    std::map<std::string, std::string> rows;
    SqlConnection db(dbPath);
    if (!db.IsOpen()) return rows;
    SqlStatement select(db, "select * from propitems");
    while (select.Next()) rows[select.GetText("propsname")] = select.GetText("propsval");
    return rows;
}

void PropItems::Rebind(const std::string& dbPath) {
    std::lock_guard<std::mutex> writing(writeLock_);
    std::map<std::string, std::string> rows = ReadAll(dbPath);
    std::lock_guard<std::mutex> guard(lock_);
    dbPath_ = dbPath;
    properties_ = std::move(rows);
    unsaved_.clear();
}

std::string PropItems::GetPath() {
    std::lock_guard<std::mutex> writing(writeLock_);
    return dbPath_;
}

std::string PropItems::Get(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = properties_.find(name);
    return found == properties_.end() ? std::string() : found->second;
}

void PropItems::Set(const std::string& name, const std::string& value, bool persist) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = properties_.find(name);
        bool same = found != properties_.end() && found->second == value;
        if (same && !(persist && unsaved_.count(name))) return;
        properties_[name] = value;
        if (!persist) return;
        unsaved_.insert(name);
    }
    // Writes queue here; each takes the newest value, so a slower earlier write can never
    // leave an older value in the table.
    std::lock_guard<std::mutex> writing(writeLock_);
    std::string newest;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (unsaved_.erase(name) == 0) return;  // a queued write stored it already
        newest = properties_[name];
    }
    if (!Write(name, newest)) {
        std::lock_guard<std::mutex> guard(lock_);
        unsaved_.insert(name);
    }
}

bool PropItems::Write(const std::string& name, const std::string& value) {
    SqlConnection db(dbPath_);
    if (!db.IsOpen()) return false;
    SqlStatement insert(db, "insert into propitems (propsname, propsval) values (?, ?)", nullptr);
    insert.Bind(1, name);
    insert.Bind(2, value);
    if (insert.Run()) return true;
    SqlStatement update(db, "update propitems set propsval=? where propsname=?",
                        "Unable to insert/update db");
    update.Bind(1, value);
    update.Bind(2, name);
    if (!update.Run()) return false;
    if (update.Changes() == 0) {
        // Neither statement stored the value: report why the insert failed.
        insert.LogFailure("ERROR", "Unable to insert/update db");
        return false;
    }
    return true;
}
