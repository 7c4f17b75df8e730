#include "weblib/odbc/keydataobj.h"

#include <cctype>
#include <cstdio>
#include <tuple>

#include "weblib/odbc/columnhelpers.h"

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool KeyDataObj::operator==(const KeyDataObj& other) const {
    return std::tie(TableCatalog, TableSchema, TableName, ColumnName, keySeq, keyName) ==
           std::tie(other.TableCatalog, other.TableSchema, other.TableName, other.ColumnName,
                    other.keySeq, other.keyName);
}

bool KeyDataObj::compare(const KeyDataObj& other, bool verbose) const {
    if (TableName != other.TableName) {
        const std::string& a = TableName;
        const std::string& b = other.TableName;
        bool prefixed = !a.empty() && !b.empty() &&
                        ((a[0] == 't' && !IsLetter(b[0])) || (b[0] == 't' && !IsLetter(a[0])));
        if (prefixed) {
            if (verbose) std::printf("Ignoring Tablenames with 't' prepended to nonalpha char\n");
        } else {
            if (verbose) {
                std::printf("Key Table Names do not Match ");
                if (!a.empty() && !b.empty()) {
                    std::printf(" (%s,%s)\n", a.c_str(), b.c_str());
                } else {
                    std::printf("\n");
                }
            }
            return false;
        }
    }
    std::string mine = NormalizeName(ColumnName, true);
    std::string theirs = NormalizeName(other.ColumnName, true);
    if (mine != theirs) {
        if (verbose) {
            std::printf("Key Column Names do not Match ");
            if (!mine.empty() && !theirs.empty()) {
                std::printf(" (%s,%s)\n", mine.c_str(), theirs.c_str());
            } else {
                std::printf("\n");
            }
        }
        return false;
    }
    if (keySeq == other.keySeq) return true;
    if (verbose) std::printf("KeySeq's do not Match (%d,%d)\n", keySeq, other.keySeq);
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
