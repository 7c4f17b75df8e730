/*
 * Decides how far two column descriptions agree and prints one for inspection. Equality takes in
 * each field, the buffer pointer included, while compare asks only whether two columns of two
 * tables correspond. compare checks name, number, SQL type, size and scale in that order and stops
 * at the first difference that counts. Tolerated differences are reported as notes and the checks
 * go on.
 */
#include "weblib/odbc/fielddata.h"

#include <cstdio>
#include <tuple>

#include "weblib/misc.h"
#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/comparereport.h"

namespace {

// ODBC gives a time stamp's size in characters: 19 for "YYYY-MM-DD HH:MM:SS", and 20 plus the
// scale with a fraction, so 26 for six digits.
const int kShortTimestampSize = 19;
const int kLongTimestampSize = 26;
const int kLongTimestampScale = 6;

auto Fields(const FieldData& f) {
    // The tuple holds references, so it must not outlive f. A new field of FieldData has to be
    // added here to take part in operator==.
    return std::tie(f.name, f.colNum, f.maxlen, f.actualen, f.sqltype, f.ctype, f.updateable,
                    f.precision, f.scale, f.nullable, f.ownsBuffer, f.strlen_ind, f.data,
                    f.typeName, f.unsignedNumber);
}

const char* TypeName(int sqltype) {
    switch (sqltype) {
        case SQL_CHAR:
            return "SQL_CHAR";
        case SQL_NUMERIC:
            return "SQL_NUMERIC";
        case SQL_DECIMAL:
            return "SQL_DECIMAL";
        case SQL_INTEGER:
            return "SQL_INTEGER";
        case SQL_SMALLINT:
            return "SQL_SMALLINT";
        case SQL_FLOAT:
            return "SQL_FLOAT";
        case SQL_REAL:
            return "SQL_REAL";
        case SQL_DOUBLE:
            return "SQL_DOUBLE";
        case SQL_DATE:
            return "SQL_DATE";
        case SQL_TIME:
            return "SQL_TIME";
        case SQL_TIMESTAMP:
            return "SQL_TIMESTAMP";
        case SQL_VARCHAR:
            return "SQL_VARCHAR";
        case SQL_TYPE_DATE:
            return "SQL_TYPE_DATE";
        case SQL_TYPE_TIME:
            return "SQL_TYPE_TIME";
        case SQL_TYPE_TIMESTAMP:
            return "SQL_TYPE_TIMESTAMP";
        case SQL_LONGVARCHAR:
            return "SQL_LONGVARCHAR";
        // print shows a type without a case here, such as SQL_BIGINT, as UNKNOWN.
        default:
            return "UNKNOWN";
    }
}

bool IsPair(long a, long b, long x, long y) { return (a == x && b == y) || (a == y && b == x); }

}  // namespace

bool FieldData::operator==(const FieldData& other) const { return Fields(*this) == Fields(other); }

bool FieldData::operator<(const FieldData& other) const {
    return name < other.name && colNum < other.colNum && maxlen < other.maxlen &&
           actualen < other.actualen && sqltype < other.sqltype && ctype < other.ctype &&
           updateable < other.updateable && precision < other.precision && scale < other.scale &&
           nullable < other.nullable && ownsBuffer < other.ownsBuffer &&
           strlen_ind < other.strlen_ind && data < other.data;
}

bool FieldData::compare(const FieldData& other, bool verbose, std::string* reason,
                        ColumnMatch match) const {
    CompareReport report(verbose, reason);
    std::string mine = NormalizeName(name, true);
    std::string theirs = NormalizeName(other.name, true);
    if (mine != theirs) {
        report.differ("Column Names do not Match " +
                      (!mine.empty() && !theirs.empty()
                           ? FormatText(" (%s,%s)\n", mine.c_str(), theirs.c_str())
                           : std::string("\n")));
        return false;
    }
    if (colNum != other.colNum) {
        report.differ(FormatText("ColNum's do not Match (%d,%d)\n", colNum, other.colNum));
        return false;
    }
    // Name and number have matched by now, which is all that ColumnMatch::kName asks for.
    if (match == ColumnMatch::kName) return true;
    if (sqltype != other.sqltype) {
        // CHAR against VARCHAR is let through in either order, but size and scale must still agree
        // below.
        if (IsPair(sqltype, other.sqltype, SQL_CHAR, SQL_VARCHAR)) {
            report.note("Warning Converted char to varchar\n");
        } else {
            report.differ(FormatText("sqltype's do not Match (%d,%d)\n", sqltype, other.sqltype));
            return false;
        }
    }
    bool bothStamps = sqltype == SQL_TYPE_TIMESTAMP && other.sqltype == SQL_TYPE_TIMESTAMP;
    if (precision != other.precision) {
        // The int copies serve the messages and the pair test; equality was decided on the full
        // SQLULEN values.
        int a = static_cast<int>(precision);
        int b = static_cast<int>(other.precision);
        // A stamp of size 19 against one of 26 passes, while 23 against 26 is a difference. The
        // scales that go with them, 0 and 6, get the same leave below, so such a pair passes as a
        // whole.
        if (bothStamps && IsPair(a, b, kShortTimestampSize, kLongTimestampSize)) {
            report.note("Warning TimeStamp Precisions Don't Match\n");
        } else if (bothStamps) {
            report.differ(FormatText("Timestamp precision's do not Match (%d,%d)\n", a, b));
            return false;
        } else if (sqltype == SQL_LONGVARCHAR && other.sqltype == SQL_LONGVARCHAR) {
            report.note("Ignoring LongVarchar Precisions Don't Match\n");
        } else {
            report.differ(FormatText("precision's do not Match (%d,%d)\n", a, b));
            return false;
        }
    }
    if (scale != other.scale) {
        if (bothStamps && IsPair(scale, other.scale, kLongTimestampScale, 0)) {
            report.note("Warning TimeStamp Scales Don't Match\n");
        } else if (bothStamps) {
            report.differ(
                FormatText("Timestamp Scales's do not Match (%d,%d)\n", scale, other.scale));
            return false;
        } else {
            report.differ(FormatText("scale's do not Match (%d,%d)\n", scale, other.scale));
            return false;
        }
    }
    return true;
}

void FieldData::print() const {
    if (!name.empty()) std::printf("Name = %s, ", name.c_str());
    std::printf("Type = %s, ", TypeName(sqltype));
    // precision, and strlen_ind further down, are cast because %d expects an int, while SQLULEN
    // and SQLLEN are wider on 64-bit platforms.
    std::printf("Prec = %d, ", static_cast<int>(precision));
    std::printf("Scale = %d, ", scale);
    std::printf("Null = %d\n", nullable);
    std::printf("Maxlen = %d\n", maxlen);
    std::printf("actualen = %d\n", actualen);
    std::printf("updateable = %d\n", updateable);
    std::printf("strlen_ind = %d\n", static_cast<int>(strlen_ind));
}
