#include "weblib/odbc/copytable.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/comparetabledata.h"
#include "weblib/odbc/progressline.h"
#include "weblib/odbc/sqlexception.h"
#include "weblib/odbc/sqlrecord.h"
#include "weblib/odbc/tabletoolsupport.h"

namespace {

const int kPauseMs = 1000;
const int kLongTextBuffer = 131072;
const int kNotNullWarnings = 20;
const char kDefaultFilter[] = " ";

std::mutex gPauseLock;
std::function<void(int)> gPause;

void Pause() {
    std::function<void(int)> pause;
    {
        std::lock_guard<std::mutex> guard(gPauseLock);
        pause = gPause;
    }
    if (pause) {
        pause(kPauseMs);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
}

// One copied column: the buffer both cursors are bound to and the destination's description.
struct Slot {
    int sourceNumber = 0;
    int destinationNumber = 0;
    std::unique_ptr<FieldData> destination;
    std::vector<char> buffer;
};

// The buffer kind for a destination column: its C type and size, or false for a type the
// copier cannot carry. Whole numbers travel as 64-bit integers and numbers with decimals as
// doubles, so no value loses digits on the way.
bool BufferFor(const FieldData& source, const FieldData& destination, int& ctype, size_t& size) {
    switch (destination.sqltype) {
        case SQL_CHAR:
        case SQL_VARCHAR: {
            SQLULEN widest = std::max(source.precision, destination.precision);
            ctype = SQL_C_CHAR;
            size = widest > 0 && widest < SQLULEN(kLongTextBuffer) ? widest + 2 : kLongTextBuffer;
            return true;
        }
        case SQL_LONGVARCHAR:
            ctype = SQL_C_CHAR;
            size = kLongTextBuffer;
            return true;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            ctype = destination.scale > 0 ? SQL_C_DOUBLE : SQL_C_SBIGINT;
            size = 8;
            return true;
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_BIGINT:
            ctype = SQL_C_SBIGINT;
            size = 8;
            return true;
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            ctype = SQL_C_DOUBLE;
            size = 8;
            return true;
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            ctype = SQL_C_TIMESTAMP;
            size = sizeof(TIMESTAMP_STRUCT);
            return true;
        default:
            return false;
    }
}

int BindingLength(const FieldData& column, size_t bufferSize) {
    if (column.sqltype == SQL_CHAR || column.sqltype == SQL_VARCHAR) {
        if (column.precision > 0 && column.precision + 2 <= bufferSize) {
            return static_cast<int>(column.precision + 2);
        }
    }
    return static_cast<int>(bufferSize);
}

void CloseBoth(SQLrecord& source, SQLrecord& destination) {
    for (SQLrecord* cursor : {&source, &destination}) {
        try {
            cursor->close();
        } catch (SQLexception* e) {
            delete e;
        }
    }
}

}  // namespace

void SetCopyTablePause(std::function<void(int)> pause) {
    std::lock_guard<std::mutex> guard(gPauseLock);
    gPause = std::move(pause);
}

int CopyTable(int sleepEvery, const std::string& sourceDsn, const std::string& sourceTableName,
              const std::string& destinationDsn, const std::string& destinationTableName,
              const std::string& filter, bool validate, bool verbose) {
    SQLrecord source(sourceDsn);
    SQLrecord destination(destinationDsn);
    std::string sourceTable = QualifiedTableName(source, sourceTableName);
    std::string destinationTable = QualifiedTableName(destination, destinationTableName);
    std::string sourceText = source.quoteName(sourceTable);
    std::string destinationText = destination.quoteName(destinationTable);

    // No blank before "(*)": MariaDB takes "count (*)" for a column name.
    std::string countText = "Select count(*) from " + sourceText + " " + filter + " ";
    if (verbose) std::printf("SQL for count = %s\n", countText.c_str());
    std::optional<int64_t> counted = CountRows(source, sourceTable, countText);
    if (!counted) {
        if (verbose) std::printf("EOF encountered\n");
        LogError("CopyTable: the rows of %s could not be counted", sourceTable.c_str());
        return -1;
    }
    int64_t total = *counted;
    if (verbose) std::printf("Need to copy %lld records\n", static_cast<long long>(total));

    source.select(sourceTable, "select * from " + sourceText + filter);
    destination.select(destinationTable, "Select * from " + destinationText);

    std::vector<Slot> slots;
    for (int number = 1;; ++number) {
        std::unique_ptr<FieldData> sourceColumn(source.describeColumn(number));
        if (!sourceColumn) break;
        std::unique_ptr<FieldData> destinationColumn(destination.findColumn(sourceColumn->name));
        if (!destinationColumn) {
            // A column the destination lacks is not copied.
            if (verbose)
                std::printf("Skipping column %s: not in the destination\n",
                            sourceColumn->name.c_str());
            continue;
        }
        int ctype = 0;
        size_t size = 0;
        if (!BufferFor(*sourceColumn, *destinationColumn, ctype, size)) {
            LogError("Error trying to bind in copytable: \"Unknown type\" %d on col (%d)",
                     destinationColumn->sqltype, number);
            CloseBoth(source, destination);
            return -1;
        }
        Slot slot;
        slot.sourceNumber = number;
        slot.destinationNumber = destinationColumn->colNum;
        slot.buffer.assign(size, '\0');
        source.bindField(
            {sourceColumn->name, slot.buffer.data(), ctype, 1, BindingLength(*sourceColumn, size)});
        destination.bindField({destinationColumn->name, slot.buffer.data(), ctype, 1,
                               BindingLength(*destinationColumn, size)});
        slot.destination = std::move(destinationColumn);
        slots.push_back(std::move(slot));
    }

    ProgressLine progress;
    source.first();
    progress.show(
        FormatText("Progress: 0%% (0 of %lld) records Copied", static_cast<long long>(total)));
    int64_t done = 0;
    int64_t sinceProgress = 0;
    int notNullWarnings = 0;
    int64_t refused = 0;  // rows the destination did not take, duplicates aside
    while (!source.isEof()) {
        if (!source.isDeleted()) {
            for (Slot& slot : slots) {
                SQLLEN indicator = source.getStrlenIndex(slot.sourceNumber);
                if (indicator != SQL_NULL_DATA) {
                    destination.setStrlenIndex(slot.destinationNumber, indicator);
                } else if (slot.destination->nullable != SQL_NO_NULLS) {
                    destination.setStrlenIndex(slot.destinationNumber, SQL_NULL_DATA);
                } else {
                    ++notNullWarnings;
                    if (verbose && notNullWarnings <= kNotNullWarnings) {
                        std::printf(
                            "Warninig, Cannot Place Null in Not-Null column (Must have set prim "
                            "key col to not nullable)\n");
                    } else if (verbose && notNullWarnings == kNotNullWarnings + 1) {
                        std::printf(
                            "Warning: Not printing out anymore Not-null column warnings, you "
                            "get the picture\n");
                    }
                    FieldData* bound = destination.fieldAt(slot.destinationNumber);
                    if (!bound) {
                        std::printf(
                            "Warning: Cannot un-Null Null data intended for a non-Null column\n");
                        continue;
                    }
                    insertDefDataonNull(*bound);
                    bound->strlen_ind = SQL_NTS;
                }
            }
            try {
                destination.insert();
            } catch (SQLexception* e) {
                if (!e->isDuplicate()) {
                    ++refused;
                    LogError("CopyTable Error in Append: (%lld)%s", static_cast<long long>(done),
                             e->getMessage().c_str());
                }
                delete e;
            }
        }
        ++done;
        if (sleepEvery > 0 && done % sleepEvery == 0) Pause();
        if (sinceProgress++ > total / 20) {
            int percent =
                total > 0 ? static_cast<int>(double(done) / double(total) * 100 + 0.5) : 100;
            progress.show(FormatText("Progress: %d%% (%lld of %lld) records Copied", percent,
                                     static_cast<long long>(done), static_cast<long long>(total)));
            sinceProgress = 0;
        }
        source.next();
    }
    progress.erase();
    source.close();
    destination.close();

    std::optional<int64_t> copied =
        CountRows(destination, destinationTable, "Select count(*) from " + destinationText + " ");
    if (!copied) std::printf("EOF\n");
    if (copied && *copied == total && refused == 0) {
        std::printf("Copy: Success: Copied %lld of %lld Records                   \n",
                    static_cast<long long>(*copied), static_cast<long long>(total));
    } else {
        std::printf("Copy: Failure: Only copied %lld of %lld Records              \n",
                    static_cast<long long>(done), static_cast<long long>(total));
    }
    std::fflush(stdout);
    if (validate) {
        std::printf("Validating Table Duplication\n");
        compareTableData(sourceDsn, sourceTable, destinationDsn, destinationTable, filter, verbose);
    }
    return 0;
}

int CopyTable(const std::string& sourceDsn, const std::string& sourceTable,
              const std::string& destinationDsn, const std::string& destinationTable,
              const std::string& filter, bool validate, bool verbose) {
    return CopyTable(0, sourceDsn, sourceTable, destinationDsn, destinationTable, filter, validate,
                     verbose);
}

int CopyTable(const std::string& sourceDsn, const std::string& sourceTable,
              const std::string& destinationDsn, const std::string& destinationTable, bool validate,
              bool verbose) {
    return CopyTable(0, sourceDsn, sourceTable, destinationDsn, destinationTable, kDefaultFilter,
                     validate, verbose);
}

int CopyTable(const std::string& sourceDsn, const std::string& sourceTable,
              const std::string& destinationDsn, const std::string& destinationTable) {
    return CopyTable(0, sourceDsn, sourceTable, destinationDsn, destinationTable, kDefaultFilter,
                     false, false);
}

int CopyTable(int sleepEvery, const std::string& sourceDsn, const std::string& sourceTable,
              const std::string& destinationDsn, const std::string& destinationTable) {
    return CopyTable(sleepEvery, sourceDsn, sourceTable, destinationDsn, destinationTable,
                     kDefaultFilter, false, false);
}
