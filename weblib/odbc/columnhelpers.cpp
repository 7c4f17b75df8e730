/*
 * Turns names, NULL substitutes and time stamps into the exact form that a statement or a bound
 * buffer needs. The NULL default is chosen by the column's SQL type but written in the buffer's C
 * type, through small writers that check the room first and report failure, so that one place logs
 * it. Names pass a character check before they are split at their points, then each part is quoted
 * or must be plain. Nothing is kept between calls: results go into the caller's buffer, structure
 * or a returned string.
 */
#include "weblib/odbc/columnhelpers.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/odbc/exactvalue.h"
#include "weblib/odbc/fielddata.h"

namespace {

// The text defaults in insertDefDataonNull spell this year out, so a change here must be made
// there too.
const SQLSMALLINT kDefaultYear = 1792;

// Writes value into the column's buffer when the buffer can hold it.
template <typename T>
bool Put(FieldData& column, T value) {
    if (!column.data || column.maxlen < static_cast<int>(sizeof(T))) return false;
    // T alone decides how many bytes are written, and copying bytes asks no alignment of the
    // buffer.
    std::memcpy(column.data, &value, sizeof(T));
    return true;
}

// A text default in a text buffer that can hold it with its terminating zero.
bool PutText(FieldData& column, const char* text) {
    // Equality is refused because the terminating zero needs a byte as well: "0" needs a maxlen of
    // 2, "1792-01-01 00:00:00" one of 20.
    if (!column.data || column.maxlen <= static_cast<int>(std::strlen(text))) return false;
    std::strcpy(static_cast<char*>(column.data), text);
    return true;
}

// Goes by the C type, since a DECIMAL column may be bound as text or as a double. A C type not
// listed writes nothing and returns false, which the caller logs.
bool PutNumberZero(FieldData& column) {
    switch (column.ctype) {
        case SQL_C_CHAR:
            return PutText(column, "0");
        case SQL_C_DOUBLE:
            return Put(column, 0.0);
        case SQL_C_FLOAT:
            // The suffix matters: a plain 0.0 would make T a double and write 8 bytes instead of
            // 4.
            return Put(column, 0.0f);
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT:
            return Put(column, int64_t(0));
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
        case SQL_C_USHORT:
            return Put(column, int16_t(0));
        case SQL_C_LONG:
        case SQL_C_SLONG:
        case SQL_C_ULONG:
            return Put(column, int32_t(0));
        default:
            return false;
    }
}

}  // namespace

std::string NormalizeName(const std::string& name, bool removeBlanks) {
    std::string normal = name;
    ToLower(normal);
    if (removeBlanks) RemoveBlanks(normal);
    return normal;
}

void insertDefDataonNull(FieldData& column) {
    bool written = false;
    switch (column.sqltype) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
            if (column.data && column.maxlen >= 2) {
                std::strcpy(static_cast<char*>(column.data), " ");
                written = true;
            }
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_BIGINT:
        case SQL_TINYINT:
        case SQL_BIT:
            written = PutNumberZero(column);
            break;
        // Both the ODBC 2 codes (SQL_DATE) and the ODBC 3 codes (SQL_TYPE_DATE) are listed, as
        // they are different numbers for the same types.
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP: {
            if (column.ctype == SQL_C_CHAR) {
                bool date = column.sqltype == SQL_DATE || column.sqltype == SQL_TYPE_DATE;
                bool time = IsTimeType(column.sqltype);
                written = PutText(column, date   ? "1792-01-01"
                                          : time ? "00:00:00"
                                                 : "1792-01-01 00:00:00");
                break;
            }
            TIMESTAMP_STRUCT stamp;
            ClearTimestamp(stamp);
            stamp.year = kDefaultYear;
            stamp.month = 1;
            stamp.day = 1;
            written = Put(column, stamp);
            break;
        }
        default:
            LogError("insertDefDataonNull: Unknown type %d", column.sqltype);
            // Leaves at once, so that the message about missing room does not follow this one.
            return;
    }
    if (!written) {
        LogError("insertDefDataonNull: no room for the default of type %d in column %s",
                 column.sqltype, column.name.c_str());
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string TimestampToText(const TIMESTAMP_STRUCT& stamp) {
    return FormatText("%4.4d-%2.2d-%2.2d-%2.2d.%2.2d.%2.2d.%6.6d", stamp.year, stamp.month,
                      stamp.day, stamp.hour, stamp.minute, stamp.second,
                      static_cast<int>(stamp.fraction));
}

// The result is no real date, as month and day are 0; insertDefDataonNull therefore sets both to 1
// afterwards.
TIMESTAMP_STRUCT& ClearTimestamp(TIMESTAMP_STRUCT& stamp) {
    std::memset(&stamp, 0, sizeof stamp);
    return stamp;
}

void PrintTimestamp(const TIMESTAMP_STRUCT& stamp) {
    std::printf("TS: y=%d, m=%d, d=%d, h=%d, m=%d, s=%d, f=%d\n", stamp.year, stamp.month,
                stamp.day, stamp.hour, stamp.minute, stamp.second,
                static_cast<int>(stamp.fraction));
}

TimestampRecord ToTimestampRecord(const TIMESTAMP_STRUCT& stamp) {
    // The values are matched by position, so their order must follow that of the record's fields.
    return TimestampRecord{stamp.year,   stamp.month,  stamp.day,     stamp.hour,
                           stamp.minute, stamp.second, stamp.fraction};
}

bool IsSafeIdentifier(const std::string& name, bool allowQualified) {
    // True at the start and after each point, which refuses an empty name, ".a", "a..b" and,
    // through the final return, "a.".
    bool partEmpty = true;
    for (char c : name) {
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '$' || c == '#' || c == '@';
        if (word) {
            partEmpty = false;
        } else if (c == '.' && allowQualified && !partEmpty) {
            partEmpty = true;
        } else {
            return false;
        }
    }
    return !partEmpty;
}

bool IsPlainIdentifier(const std::string& part) {
    if (part.empty()) return false;
    for (size_t i = 0; i < part.size(); ++i) {
        char c = part[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        // A digit passes only after the first character: "t1" is plain, "1t" is not.
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

std::string QuoteIdentifier(const std::string& name, const std::string& quote, bool allowQualified,
                            NameCase fold) {
    // This check also guarantees that no part is empty, so the loop below never writes an empty
    // pair of quotes.
    if (!IsSafeIdentifier(name, allowQualified)) return "";
    std::string text;
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        // For "a.b" the first pass takes one character from 0 and moves start to 2; the second
        // finds no point and takes the rest.
        std::string part = name.substr(start, dot == std::string::npos ? dot : dot - start);
        if (!quote.empty()) {
            // Only quoted parts are folded: with kUpper and a double quote as quote, dbo.Order
            // becomes "DBO"."ORDER".
            if (fold == NameCase::kUpper) ToUpper(part);
            if (fold == NameCase::kLower) ToLower(part);
            // Safe names hold no quote character, so the quotes cannot be closed early.
            text += quote + part + quote;
        } else if (IsPlainIdentifier(part)) {
            text += part;
        } else {
            // One part that is not plain refuses the whole name, dropping the parts already
            // written: without a quote, "dbo.t#1" gives "".
            return "";
        }
        if (dot == std::string::npos) return text;
        text += ".";
        start = dot + 1;
    }
}
