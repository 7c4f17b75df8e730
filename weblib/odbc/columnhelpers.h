#pragma once

// Small helpers the ODBC layer and its table tools share: the normalised form of a column or
// table name, the default put into a buffer in place of NULL, and the ODBC time stamp's text.
// Plain functions, safe on any thread.

#include <sql.h>
#include <sqlext.h>

#include <string>

class FieldData;
struct TimestampRecord;

// Lower case; with removeBlanks also without blanks. Two names denote the same column when
// their normalised forms are equal.
std::string NormalizeName(const std::string& name, bool removeBlanks);

// Writes the default of the column's SQL type into its buffer, in the buffer's C type: a
// single blank for texts, 0 for numbers, 1792-01-01 00:00:00 for dates and times (as text in
// a text buffer: "0", "1792-01-01", "00:00:00", "1792-01-01 00:00:00"). Other types
// (and a buffer too small for the value) write nothing and log an ERROR. The length
// indicator is left to the caller.
void insertDefDataonNull(FieldData& column);

// The value of a hex digit (either letter case), -1 for any other character.
int HexDigit(char c);

// "yyyy-mm-dd-hh.mm.ss.ffffff".
std::string TimestampToText(const TIMESTAMP_STRUCT& stamp);
// All fields 0; returns the stamp.
TIMESTAMP_STRUCT& ClearTimestamp(TIMESTAMP_STRUCT& stamp);
// "TS: y=.., m=.., d=.., h=.., m=.., s=.., f=..\n" on standard output.
void PrintTimestamp(const TIMESTAMP_STRUCT& stamp);
// The same fields as the library's time-stamp record.
TimestampRecord ToTimestampRecord(const TIMESTAMP_STRUCT& stamp);

// Whether name may enter statement text as a table or column name: a non-empty run of ASCII
// letters, digits, "_", "$", "#" and "@"; with allowQualified, such runs joined by single
// points (schema.table). Nothing else (blanks, quotes, semicolons, comments) passes.
bool IsSafeIdentifier(const std::string& name, bool allowQualified);

// Whether one part of a name reads as the same name on every driver without quotes: a letter
// or "_" followed by letters, digits and "_". "#" starts a comment on some servers, "$" and
// "@" mark parameters or variables on others, and a leading digit reads as a number.
bool IsPlainIdentifier(const std::string& part);

// How a driver folds the letters of names written without quotes (SQL_IDENTIFIER_CASE): a
// quoted name keeps its letters, so it is written folded to stay the same name.
enum class NameCase { kKept, kUpper, kLower };

// The name as statement text: it must pass IsSafeIdentifier. With quote, the driver's
// identifier quote character, every part is enclosed in it, so that a reserved word ("order",
// "select") stays a name, its letters folded as fold says. Without one, plain parts stand as
// they are. "" when the name is refused: not safe, or not plain on a driver that has no quote
// character.
std::string QuoteIdentifier(const std::string& name, const std::string& quote, bool allowQualified,
                            NameCase fold = NameCase::kKept);
