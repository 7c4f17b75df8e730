#include "weblib/odbc/comparetabledata.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/progressline.h"
#include "weblib/odbc/sqlexception.h"
#include "weblib/odbc/sqlrecord.h"
#include "weblib/odbc/tabledata.h"
#include "weblib/odbc/tabletoolsupport.h"

namespace {

const int kNotNullWarnings = 20;

enum class Kind { kText, kWhole, kReal, kStamp, kOther };

Kind KindOf(int sqltype) {
    switch (sqltype) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
            return Kind::kText;
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_BIGINT:
            return Kind::kWhole;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            return Kind::kReal;
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            return Kind::kStamp;
        default:
            return Kind::kOther;
    }
}

// A value read from a bound buffer in its own C type.
int64_t WholeValue(const FieldData& column, const void* buffer) {
    switch (column.ctype) {
        case SQL_C_SBIGINT:
            return *static_cast<const int64_t*>(buffer);
        case SQL_C_LONG:
            return *static_cast<const int32_t*>(buffer);
        case SQL_C_DOUBLE:
            return static_cast<int64_t>(*static_cast<const double*>(buffer));
        default:
            return 0;
    }
}

double RealValue(const FieldData& column, const void* buffer) {
    switch (column.ctype) {
        case SQL_C_DOUBLE:
            return *static_cast<const double*>(buffer);
        case SQL_C_SBIGINT:
            return static_cast<double>(*static_cast<const int64_t*>(buffer));
        case SQL_C_LONG:
            return *static_cast<const int32_t*>(buffer);
        default:
            return 0;
    }
}

// "order by" with the source's key columns, or all its columns, by position.
std::string OrderClause(const TableData& table) {
    std::string positions;
    for (const KeyDataObj& key : table.keys) {
        for (size_t i = 0; i < table.columns.size(); ++i) {
            if (NormalizeName(table.columns[i].name, true) == NormalizeName(key.ColumnName, true)) {
                positions += (positions.empty() ? "" : ", ") + IntToString(int(i) + 1);
            }
        }
    }
    if (positions.empty()) {
        for (size_t i = 0; i < table.columns.size(); ++i) {
            positions += (positions.empty() ? "" : ", ") + IntToString(int(i) + 1);
        }
    }
    return positions.empty() ? "" : " order by " + positions;
}

class Comparison {
  public:
    Comparison(bool verbose) : verbose_(verbose) {}

    // Compares column number of the current records; false when it differs.
    bool column(SQLrecord& source, SQLrecord& destination, int number, int record) {
        FieldData* from = source.getField(number);
        FieldData* to = destination.getField(number);
        if (!from || !to) {
            if (!from) std::printf("Fptr for FROM Rec(%d), Col (%d) is NUll\n", record, number);
            if (!to) std::printf("Fptr for TO Rec(%d), Col (%d) is NUll\n", record, number);
            return false;
        }
        SQLLEN fromIndicator = 0;
        SQLLEN toIndicator = 0;
        const void* fromValue = source.getFieldBuffer(from->name, fromIndicator);
        const void* toValue = destination.getFieldBuffer(from->name, toIndicator);
        if (!fromValue || !toValue) {
            if (!toValue) std::printf("Fptr for TO Rec(%d), Col (%d) is NUll\n", record, number);
            return false;
        }
        bool fromNull = fromIndicator == SQL_NULL_DATA;
        bool toNull = toIndicator == SQL_NULL_DATA;
        if (fromNull && toNull) return true;
        const char* name = from->name.c_str();
        switch (KindOf(from->sqltype)) {
            case Kind::kText: {
                // A value cut by its buffer is never compared.
                for (auto [column, indicator] :
                     {std::pair{from, fromIndicator}, std::pair{to, toIndicator}}) {
                    if (indicator != SQL_NULL_DATA && indicator >= column->maxlen) {
                        std::printf(
                            "Found Invalid record[%d](char) Column %s(%d), value longer than its "
                            "buffer\n",
                            record, name, number);
                        return false;
                    }
                }
                std::string a = fromNull ? "" : TrimmedText(fromValue, from->maxlen);
                std::string b = toNull ? "" : TrimmedText(toValue, to->maxlen);
                if (toNull) {
                    std::printf(
                        "Found Invalid record[%d](char) Column %s(%d), valFrom=(%s), "
                        "valTo=(NULL)\n",
                        record, name, number, a.c_str());
                    return false;
                }
                if (fromNull) {
                    if (from->nullable == SQL_NULLABLE && to->nullable == SQL_NO_NULLS) {
                        ++notNullWarnings_;
                        if (verbose_ && notNullWarnings_ <= kNotNullWarnings) {
                            std::printf("Warning: Changed col type to not null for prim key\n");
                        } else if (verbose_ && notNullWarnings_ == kNotNullWarnings + 1) {
                            std::printf(
                                "Warning: No more warnings for: Changed col type to not null for "
                                "prim key\n");
                        }
                        return true;
                    }
                    std::printf(
                        "Found Invalid record[%d](char) Column %s(%d), valFrom=(NULL), "
                        "valTo=(%s)\n",
                        record, name, number, b.c_str());
                    return false;
                }
                if (a == b) return true;
                std::printf(
                    "Found Invalid record[%d](char) Column %s(%d), valFrom=(%s), "
                    "valTo=(%s)\n",
                    record, name, number, a.c_str(), b.c_str());
                return false;
            }
            case Kind::kWhole: {
                long long a = WholeValue(*from, fromValue);
                long long b = WholeValue(*to, toValue);
                if (toNull) {
                    std::printf(
                        "Found Invalid record[%d](int) Column %s(%d), valFrom=(%lld), "
                        "valTo=(NULL)\n",
                        record, name, number, a);
                    return false;
                }
                if (fromNull) {
                    std::printf(
                        "Found Invalid record[%d](char) Column %s(%d), valFrom=(NULL), "
                        "valTo=(%lld)\n",
                        record, name, number, b);
                    return false;
                }
                if (a == b) return true;
                std::printf(
                    "Found Invalid record[%d](int) Column %s(%d), valFrom=%lld, valTo=%lld\n",
                    record, name, number, a, b);
                return false;
            }
            case Kind::kReal: {
                double a = RealValue(*from, fromValue);
                double b = RealValue(*to, toValue);
                if (toNull) {
                    std::printf(
                        "Found Invalid record[%d](double) Column %s(%d), valFrom=(%f), "
                        "valTo=(NULL)\n",
                        record, name, number, a);
                    return false;
                }
                if (fromNull) {
                    std::printf(
                        "Found Invalid record[%d](char) Column %s(%d), valFrom=(NULL), "
                        "valTo=(%f)\n",
                        record, name, number, b);
                    return false;
                }
                if (a == b) return true;
                std::printf("Found Invalid record[%d](doub) Column %s(%d), valFrom=%f, valTo=%f\n",
                            record, name, number, a, b);
                return false;
            }
            case Kind::kStamp: {
                TIMESTAMP_STRUCT a;
                TIMESTAMP_STRUCT b;
                ClearTimestamp(a);
                ClearTimestamp(b);
                if (from->ctype == SQL_C_TIMESTAMP)
                    a = *static_cast<const TIMESTAMP_STRUCT*>(fromValue);
                if (to->ctype == SQL_C_TIMESTAMP)
                    b = *static_cast<const TIMESTAMP_STRUCT*>(toValue);
                if (toNull) {
                    std::printf(
                        "Found Invalid record[%d](stamp) Column %s(%d), to Stamp (NULL), "
                        "From Stamp:\n",
                        record, name, number);
                    PrintTimestamp(a);
                    std::printf("\n");
                    return false;
                }
                if (fromNull) {
                    std::printf(
                        "Found Invalid record[%d](stamp) Column %s(%d), From Stamp (NULL), "
                        "To Stamp:\n",
                        record, name, number);
                    PrintTimestamp(b);
                    std::printf("\n");
                    return false;
                }
                if (CompareTimestamps(ToTimestampRecord(a), ToTimestampRecord(b)) == 0) return true;
                std::printf("Found Invalid record[%d](stamp) Column %s(%d), ", record, name,
                            number);
                PrintTimestamp(a);
                std::printf(", ");
                PrintTimestamp(b);
                std::printf("\n");
                return false;
            }
            case Kind::kOther:
            default:
                LogError("Error: \"Unknown type\" %d", from->sqltype);
                return true;
        }
    }

  private:
    static std::string TrimmedText(const void* buffer, int maxlen) {
        const char* text = static_cast<const char*>(buffer);
        size_t length = strnlen(text, static_cast<size_t>(maxlen));
        while (length > 0 && text[length - 1] == ' ') --length;
        return std::string(text, length);
    }

    bool verbose_;
    int notNullWarnings_ = 0;
};

}  // namespace

void compareTableData(const std::string& sourceDsn, const std::string& sourceTableName,
                      const std::string& destinationDsn, const std::string& destinationTableName,
                      const std::string& filter, bool verbose) {
    SQLrecord source(sourceDsn);
    SQLrecord destination(destinationDsn);
    std::string sourceTable = QualifiedTableName(source, sourceTableName);
    std::string destinationTable = QualifiedTableName(destination, destinationTableName);
    std::string sourceText = source.quoteName(sourceTable);
    std::string destinationText = destination.quoteName(destinationTable);

    TableData from;
    TableData to;
    from.init(sourceDsn, sourceTable);
    to.init(destinationDsn, destinationTable);
    if (!from.compare(to, verbose)) {
        std::printf("Validation Failed: Error in compareTableData\n");
        return;
    }
    std::optional<int64_t> fromCount =
        CountRows(source, sourceTable, "Select count(*) from " + sourceText + " " + filter + " ");
    if (!fromCount) {
        std::printf("Validation Failed: Can't get Count of From Records\n");
        return;
    }
    std::optional<int64_t> toCount =
        CountRows(destination, destinationTable, "Select count(*) from " + destinationText + " ;");
    if (!toCount) {
        std::printf("Validation Failed: Can't get Count of To Records\n");
        return;
    }
    long long sourceCount = *fromCount;
    long long destinationCount = *toCount;
    if (sourceCount != destinationCount) {
        std::printf("Validation Failed: Count of Records Different (%lld,%lld)\n", sourceCount,
                    destinationCount);
        return;
    }
    if (verbose) std::printf("Validation Success: Count of Records Match (%lld)\n", sourceCount);

    // Both sides in the order of the source's key, so that row n of one is row n of the other.
    std::string order = OrderClause(from);
    source.select(sourceTable, "Select * from " + sourceText + " " + filter + " " + order);
    destination.select(destinationTable, "Select * from " + destinationText + order + " ;");
    source.bindAll();
    destination.bindAll();
    source.first();
    destination.first();
    if (verbose) std::printf("Validating...Need to Validate %lld records\n", sourceCount);
    ProgressLine progress;
    progress.show(FormatText("Progress: 0%% (0 of %lld) records Validated", sourceCount));

    Comparison comparison(verbose);
    long long record = 1;
    long long sinceProgress = 0;
    bool mismatch = false;
    while (!source.isEof() && !destination.isEof() && !mismatch) {
        for (int number = 1; number <= from.maxCol; ++number) {
            if (!comparison.column(source, destination, number, static_cast<int>(record))) {
                mismatch = true;
                // A missing description does not end the record's columns by itself.
                if (source.getField(number) && destination.getField(number)) break;
            }
        }
        ++record;
        if (sinceProgress++ > sourceCount / 20) {
            int percent = sourceCount > 0
                              ? static_cast<int>(double(record) / double(sourceCount) * 100 + 0.5)
                              : 100;
            progress.show(FormatText("Progress: %d%% (%lld of %lld) records Validated", percent,
                                     record, sourceCount));
            sinceProgress = 0;
        }
        source.next();
        destination.next();
    }
    source.close();
    destination.close();
    progress.erase();
    if (!mismatch) {
        std::printf("Success: %lld of %lld Records Validated                           \n",
                    sourceCount, destinationCount);
    } else {
        std::printf("Failure: %lld of %lld Records Validated                           \n", record,
                    destinationCount);
    }
    std::fflush(stdout);
}
