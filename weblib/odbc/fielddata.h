#pragma once

// The description of one result column of an ODBC cursor and the buffer bound to it.
//
// Descriptions made by SQLrecord::describeColumn and findColumn belong to the caller until
// binding puts them into a record's column map; then the record owns them (and, when
// ownsBuffer is set, their buffer). Plain values: copying copies the pointer to the buffer,
// not the buffer.

#include <sql.h>
#include <sqlext.h>

#include <string>

// How much of two column descriptions must match: all of it, or the name and number only.
enum class ColumnMatch { kDescription, kName };

class FieldData {
  public:
    FieldData() = default;

    bool operator==(const FieldData& other) const;
    // True only when every field is less than the other's.
    bool operator<(const FieldData& other) const;

    // Whether two columns of two tables match: name (normalised, blanks removed), number,
    // SQL type, size and scale, with the allowances for CHAR/VARCHAR, time-stamp sizes and
    // long texts; with ColumnMatch::kName the name and number only. With verbose, each reason
    // is printed on standard output; the reason they differ is also appended to reason when
    // given.
    bool compare(const FieldData& other, bool verbose, std::string* reason = nullptr,
                 ColumnMatch match = ColumnMatch::kDescription) const;
    // Prints the description on standard output.
    void print() const;

    std::string name;  // as SQLrecord::normalizeName gives it
    int colNum = 0;    // 1-based number in the result set
    int maxlen = 0;    // buffer length in bytes
    int actualen = 0;  // kept for callers; the record neither sets nor reads it
    int sqltype = 0;
    int ctype = 0;
    int updateable = 0;
    SQLULEN precision = 0;  // column size
    int scale = 0;
    int nullable = 0;
    int ownsBuffer = 0;
    SQLLEN strlen_ind = 0;  // SQL_NULL_DATA marks NULL, SQL_NTS a terminated text
    void* data = nullptr;
    // The driver's own name of the column's type ("decimal", "datetime"), and whether it is
    // a number without sign: what the description leaves out of a column's limits.
    std::string typeName;
    bool unsignedNumber = false;
};

// A caller's buffer for SQLrecord::bindField. The caller owns the buffer and keeps it alive
// while the binding lasts.
struct FieldBinding {
    std::string name;
    void* data = nullptr;
    int ctype = SQL_C_CHAR;
    int updateable = 1;
    int length = 0;  // in bytes
};
