/*
 * Small helpers that work on a caller's open SQLrecord: they qualify a table name for DB2, run a
 * counting query and set the session's time zone. Driver errors pass through to the caller.
 */
#include "weblib/odbc/tabletoolsupport.h"

#include <memory>

#include "weblib/odbc/columnfit.h"
#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/sqlexception.h"
#include "weblib/odbc/sqlrecord.h"
#include "weblib/odbc/tabledata.h"

namespace {

// A numeric offset works even on a server whose named time zone tables are not loaded.
const char kUtcTimeZone[] = "SET time_zone = '+00:00'";

}  // namespace

std::string QualifiedTableName(SQLrecord& cursor, const std::string& table) {
    // A name that already has a dot is taken as qualified and kept.
    if (table.find('.') == std::string::npos && TableData::IsDB2(cursor.getDbmsName()) &&
        !cursor.getSchema().empty()) {
        return cursor.getSchema() + "." + table;
    }
    return table;
}

std::optional<int64_t> CountRows(SQLrecord& cursor, const std::string& table,
                                 const std::string& text) {
    cursor.select(table, text);
    std::unique_ptr<FieldData> column(cursor.describeColumn(1));
    if (!column) {
        cursor.close();
        throw new SQLexception("The count of " + table + " has no column");
    }
    // Drivers differ in the type they report for a count, so the buffer follows it; both choices
    // are 8 bytes wide.
    bool floating = column->sqltype == SQL_NUMERIC || column->sqltype == SQL_DECIMAL ||
                    column->sqltype == SQL_FLOAT || column->sqltype == SQL_REAL ||
                    column->sqltype == SQL_DOUBLE;
    int64_t whole = 0;
    double real = 0;
    FieldBinding binding;
    binding.name = column->name;
    binding.data = floating ? static_cast<void*>(&real) : static_cast<void*>(&whole);
    binding.ctype = floating ? SQL_C_DOUBLE : SQL_C_SBIGINT;
    binding.updateable = 0;
    binding.length = 8;
    cursor.bindField(binding);
    cursor.first();
    std::optional<int64_t> count;
    if (!cursor.isEof()) count = floating ? static_cast<int64_t>(real) : whole;
    // The binding points at local variables, so the cursor is closed before they go away.
    cursor.close();
    return count;
}

void UseUtcTimeZone(SQLrecord& record) {
    if (!IsMySqlFamily(record.getDbmsName())) return;
    record.select("", kUtcTimeZone);
    record.close();
}
