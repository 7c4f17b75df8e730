#pragma once

// One column value as the table tools carry it between drivers without losing a digit: the
// kind of column it belongs to, how a driver's value reaches it, and the checked conversions
// between kinds. A conversion that would change the value fails instead.
//
// Most drivers hand out every value exactly in the C type of its kind. SQLite's driver does
// not: it formats doubles with 15 digits and cuts texts at an embedded NUL. From SQLite the
// tools therefore select each column through TaggedSelectItem, a text that names the stored
// type and carries the value in full, and decode it here.
//
// Plain values, safe on any thread.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>

class FieldData;
class SQLrecord;

// The kinds of column values, by ODBC SQL type.
enum class ValueKind {
    kText,     // CHAR, VARCHAR, LONGVARCHAR: bytes, carried as text
    kDecimal,  // NUMERIC, DECIMAL: digits, carried as text, compared as numbers
    kWhole,    // TINYINT, SMALLINT, INTEGER, BIGINT, BIT: carried as 64-bit integers
               // (unsigned for an unsigned BIGINT)
    kReal,     // REAL, FLOAT, DOUBLE: carried as doubles
    kStamp,    // DATE, TIME, TIMESTAMP: carried as text with the whole fraction
    kNone,     // anything else (binary and the rest): not carried
};
ValueKind KindOfSqlType(int sqltype);
// Whether the SQL type is a time (SQL_TIME, SQL_TYPE_TIME): a time of day, or on a
// MySQL-family server a signed span of up to 838 hours.
bool IsTimeType(int sqltype);

// The bytes a text buffer for the column needs: four per character (UTF-8) and two more; the
// long-text size (131072) for long texts and columns without a usable size.
size_t TextBufferBytes(const FieldData& column);

// The C type a whole number of the column is carried in: SQL_C_UBIGINT for an unsigned
// BIGINT, whose values reach 2^64-1, else SQL_C_SBIGINT.
int WholeCType(const FieldData& column);

// The C type the values of the column are carried in: whole numbers as WholeCType says, reals
// as doubles (never as the driver's text, which may round them), all else as text.
int CarrierCType(const FieldData& column);

// Whether the column holds fixed-length texts, padded with blanks: CHAR by its SQL type, or by
// its declared type where the driver describes every text as VARCHAR (SQLite).
bool IsFixedLengthText(const FieldData& column);

// Whether values of the cursor's driver must be read through TaggedSelectItem.
bool ReadsTagged(const SQLrecord& cursor);
// The select-list item that reads column quotedName in tagged form, named as the column.
std::string TaggedSelectItem(const std::string& quotedName);

class ExactValue {
  public:
    enum Type { kNull, kInteger, kReal, kText, kBlob };

    // From a tagged text of length bytes: "r" and a real's digits (an infinity as SQLite
    // writes it included), "i" and an integer's, "t" and a text without NUL, "h" and the hex
    // digits of a text with one, "b" and the hex digits of a blob. false when it is not one.
    static bool FromTagged(const char* raw, SQLLEN length, ExactValue& value);
    static ExactValue Null();
    static ExactValue Integer(int64_t value);
    static ExactValue Real(double value);
    static ExactValue Text(std::string bytes);
    // An integer, or above 2^63-1 the text of its digits.
    static ExactValue Unsigned(uint64_t value);

    // Takes the value a driver put into a buffer of C type ctype (SQL_C_SBIGINT, SQL_C_UBIGINT,
    // SQL_C_DOUBLE; any other is text of length bytes). In place: a text keeps this value's
    // memory, so that a caller reusing it allocates nothing from row to row.
    void assign(int ctype, const void* data, SQLLEN length);

    // The value as a whole number: integers, reals without fraction and decimal texts
    // without fraction, in range.
    bool toWhole(int64_t& out) const;
    // The value as an unsigned 64-bit number: the same values, 0 to 2^64-1.
    bool toUnsigned(uint64_t& out) const;
    // The value as a double whose shortest text is the value itself.
    bool toReal(double& out) const;
    // The value as text: the digits of an integer, the shortest text of a real, the bytes of
    // a text or blob.
    bool toText(std::string& out) const;

    Type type = kNull;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;
};

// The shortest text that reads back as the same double ("0.30000000000000004", "1e-300").
std::string ShortestText(double value);

// A decimal number in canonical form: "-" for a negative value, the digits without leading
// or trailing zeros, "e" and the power of ten of the last digit ("15e-1" for 1.50, "0" for
// zero). false when text is not a number (optional sign, digits with at most one point, an
// optional exponent, blanks around).
bool CanonicalDecimal(const std::string& text, std::string& canonical);

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS[.fraction]" (or with "T") and "HH:MM:SS[.fraction]"
// into a time stamp (fraction in nanoseconds); false for any other text.
bool ParseTimestamp(const std::string& text, TIMESTAMP_STRUCT& stamp);
