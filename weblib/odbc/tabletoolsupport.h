#pragma once

// Steps the table copier and the table comparison share.

#include <cstdint>
#include <optional>
#include <string>

class SQLrecord;

// A table name without "." on a DB2 cursor with a schema becomes "<schema>.<name>".
std::string QualifiedTableName(SQLrecord& cursor, const std::string& table);

// Runs the count statement on the cursor and reads the first column of its first row as a
// 64-bit number (a floating count is truncated); nothing when there is no row. The cursor's
// statement is closed again. Throws the cursor's SQLexception.
std::optional<int64_t> CountRows(SQLrecord& cursor, const std::string& table,
                                 const std::string& text);

// On a MySQL-family connection: sets the session's time zone to UTC. The server keeps a
// TIMESTAMP as an instant and reads and writes it in the session's zone, where an hour
// repeated at the end of summer time reads alike for two instants, and sessions in two zones
// read one instant apart. In UTC every instant has a text of its own, the same in every
// session. DATETIME, DATE and TIME are not affected. Nothing on other drivers. Meant for a
// record with a connection of its own; throws the record's SQLexception.
void UseUtcTimeZone(SQLrecord& record);
