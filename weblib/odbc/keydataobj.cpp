/*
 * Compares the records of key columns and prints them. Equality takes in catalog, schema and key
 * name, while compare leaves these out and looks only at table name, column name and keySeq.
 * compare returns false at the first difference that counts and reports it through CompareReport.
 */
#include "weblib/odbc/keydataobj.h"

#include <cctype>
#include <cstdio>
#include <tuple>

#include "weblib/misc.h"
#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/comparereport.h"

namespace {

// isalpha is undefined for a negative char other than EOF, so bytes above 127 need the cast.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool KeyDataObj::operator==(const KeyDataObj& other) const {
    return std::tie(TableCatalog, TableSchema, TableName, ColumnName, keySeq, keyName) ==
           std::tie(other.TableCatalog, other.TableSchema, other.TableName, other.ColumnName,
                    other.keySeq, other.keyName);
}

bool KeyDataObj::compare(const KeyDataObj& other, bool verbose, std::string* reason) const {
    CompareReport report(verbose, reason);
    if (TableName != other.TableName) {
        const std::string& a = TableName;
        const std::string& b = other.TableName;
        // The test rests on the first characters: "t2024" and "2024" pass in either order, since
        // one begins with 't' and the other with no letter. Empty names are ruled out before a[0]
        // and b[0] are looked at.
        bool prefixed = !a.empty() && !b.empty() &&
                        ((a[0] == 't' && !IsLetter(b[0])) || (b[0] == 't' && !IsLetter(a[0])));
        if (prefixed) {
            report.note("Ignoring Tablenames with 't' prepended to nonalpha char\n");
        } else {
            report.differ("Key Table Names do not Match " +
                          (!a.empty() && !b.empty() ? FormatText(" (%s,%s)\n", a.c_str(), b.c_str())
                                                    : std::string("\n")));
            return false;
        }
    }
    // Column names are compared in normalised form, unlike the table names above, which must be
    // equal exactly or meet the 't' rule.
    std::string mine = NormalizeName(ColumnName, true);
    std::string theirs = NormalizeName(other.ColumnName, true);
    if (mine != theirs) {
        report.differ("Key Column Names do not Match " +
                      (!mine.empty() && !theirs.empty()
                           ? FormatText(" (%s,%s)\n", mine.c_str(), theirs.c_str())
                           : std::string("\n")));
        return false;
    }
    if (keySeq == other.keySeq) return true;
    report.differ(FormatText("KeySeq's do not Match (%d,%d)\n", keySeq, other.keySeq));
    return false;
}

void KeyDataObj::print() const {
    if (!TableCatalog.empty()) std::printf("TableCatalog = %s, ", TableCatalog.c_str());
    if (!TableSchema.empty()) std::printf("TableSchema = %s, ", TableSchema.c_str());
    if (!TableName.empty()) std::printf("TableName = %s, ", TableName.c_str());
    if (!ColumnName.empty()) std::printf("ColumnName = %s, ", ColumnName.c_str());
    std::printf("keySeq = %d, ", keySeq);
    if (!keyName.empty()) std::printf("keyName = %s, ", keyName.c_str());
    std::printf("\n");
}
