/*
 * Hands out connections by data-source name and counts their holders. acquire() either raises the
 * count of the connection in the map or opens a new one and puts it there; release() lowers the
 * count and deletes the connection with its last holder. Both keep the one lock for the whole
 * step, so while a connection is being opened, callers for other names wait as well.
 */
#include "weblib/odbc/sqlconnectionpool.h"

#include <strings.h>

#include <map>

#include "weblib/config.h"
#include "weblib/logger.h"
#include "weblib/mutexguard.h"
#include "weblib/odbc/sqlconnect.h"
#include "weblib/odbc/sqlexception.h"

namespace {

const int kPoolWaitMs = 60000;

RHMutex& PoolLock() {
    static RHMutex lock;
    return lock;
}

// The map is made on first use and not deleted, so its destructor does not run at process exit.
std::map<std::string, SQLconnect*>& Pool() {
    static auto* pool = new std::map<std::string, SQLconnect*>();
    return *pool;
}

// Turns whatever else may be thrown, such as a failed allocation, into an SQLexception, so that
// callers have one type to catch.
SQLconnect* Connect(const std::string& name, const std::string& userId,
                    const std::string& password) {
    try {
        return new SQLconnect(name, userId, password);
    } catch (SQLexception*) {
        throw;
    } catch (...) {
        throw new SQLexception("SQLconnect/SQLrecord unable to open sqlconnect");
    }
}

}  // namespace

bool SQLconnectionPool::isOwnConnection(const std::string& name) {
    std::string setting = gConfig ? gConfig->Get(kConfigOdbcOwnConnections) : std::string();
    size_t start = 0;
    // With "sales, test*" the loop tries "sales" and then, its blank trimmed, "test*", which
    // matches "TESTDB". An empty setting gives one empty pattern, which matches nothing.
    while (start <= setting.size()) {
        size_t comma = setting.find(',', start);
        if (comma == std::string::npos) comma = setting.size();
        std::string pattern = setting.substr(start, comma - start);
        size_t first = pattern.find_first_not_of(' ');
        size_t last = pattern.find_last_not_of(' ');
        pattern = first == std::string::npos ? "" : pattern.substr(first, last - first + 1);
        if (!pattern.empty()) {
            if (pattern.back() == '*') {
                pattern.pop_back();
                // A lone "*" leaves an empty prefix; comparing zero characters is a match, so it
                // covers every name.
                if (strncasecmp(name.c_str(), pattern.c_str(), pattern.size()) == 0) return true;
            } else if (strcasecmp(name.c_str(), pattern.c_str()) == 0) {
                return true;
            }
        }
        start = comma + 1;
    }
    return false;
}

SQLconnect* SQLconnectionPool::acquire(const std::string& name, const std::string& userId,
                                       const std::string& password) {
    MutexGuard guard(&PoolLock(), 0);
    if (guard.Lock(kPoolWaitMs, __FILE__, __LINE__) != 0) {
        LogError("SQLconnect/SQLrecord deadlock");
        throw new SQLexception("SQLconnect/SQLrecord deadlocked");
    }
    auto& pool = Pool();
    auto found = pool.find(name);
    if (found == pool.end() || found->second == nullptr || found->second->isDB2()) {
        // A DB2 connection is never shared: the older one stays with the records holding it.
        SQLconnect* connection = Connect(name, userId, password);
        connection->useCount = 1;
        // Reached only when connecting succeeded; a throw from Connect leaves the map as it was.
        pool[name] = connection;
        return connection;
    }
    ++found->second->useCount;
    return found->second;
}

void SQLconnectionPool::release(const std::string& name, SQLconnect* connection) {
    if (!connection) return;
    MutexGuard guard(&PoolLock(), 0);
    if (guard.Lock(kPoolWaitMs, __FILE__, __LINE__) != 0) {
        LogError("SQLconnect/SQLrecord deadlock");
        return;
    }
    auto& pool = Pool();
    auto found = pool.find(name);
    // A name the map does not know has no sharers to look after, so the connection is deleted
    // whatever its count.
    if (found == pool.end()) {
        delete connection;
        return;
    }
    // For DB2 the entry may already name a newer connection, so it is cleared only when it is this
    // one.
    if (found->second == connection && connection->isDB2()) found->second = nullptr;
    // A count of 1 is the last holder: the entry becomes null but keeps its key. A count of 3 just
    // drops to 2.
    if (connection->useCount < 2) {
        if (found->second == connection) found->second = nullptr;
        delete connection;
    } else {
        --connection->useCount;
    }
}

bool SQLconnectionPool::contains(const std::string& name) {
    MutexGuard guard(&PoolLock(), 0);
    if (guard.Lock(kPoolWaitMs, __FILE__, __LINE__) != 0) return false;
    return Pool().count(name) != 0;
}

SQLconnect* SQLconnectionPool::entry(const std::string& name) {
    MutexGuard guard(&PoolLock(), 0);
    if (guard.Lock(kPoolWaitMs, __FILE__, __LINE__) != 0) return nullptr;
    auto found = Pool().find(name);
    return found == Pool().end() ? nullptr : found->second;
}
