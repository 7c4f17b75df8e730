#pragma once

// The process-wide pool of shared ODBC connections, keyed by resolved data-source name.
//
// Every look-up and change of the map and of a pooled connection's useCount happens under the
// pool's lock (60000 ms waits through MutexGuard, device 0). A name stays in the map after its
// last connection is gone, with a null entry; the next record for it connects anew. DB2
// connections are never shared: each record gets a fresh one and the entry names the latest.
//
// Data sources whose name matches the own-connection setting (config key
// kConfigOdbcOwnConnections) are never pooled: their records own their connection.

#include <string>

class SQLconnect;

// Comma-separated data-source name patterns, compared without regard to letter case: a
// pattern matches the whole name, or, when it ends in "*", every name that begins with the
// text before the "*".
inline constexpr char kConfigOdbcOwnConnections[] = "/Odbc/OwnConnections";

class SQLconnectionPool {
  public:
    // A connection for the resolved name, shared or new, with useCount raised. Throws a
    // pointer to an SQLexception: "SQLconnect/SQLrecord deadlocked" on a lock time-out, the
    // connection's own texts when it cannot connect.
    static SQLconnect* acquire(const std::string& name, const std::string& userId,
                               const std::string& password);
    // Gives a connection back: the last user closes and deletes it. On a lock time-out the
    // pool and the connection are left as they are (logged).
    static void release(const std::string& name, SQLconnect* connection);

    // Whether records for the resolved name own their connection (the setting above).
    static bool isOwnConnection(const std::string& name);

    // For tests and diagnostics: whether the name is in the map, and its entry (may be null).
    static bool contains(const std::string& name);
    static SQLconnect* entry(const std::string& name);
};
