#include "weblib/odbc/copytable.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/odbc/columnfit.h"
#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/comparetabledata.h"
#include "weblib/odbc/exactvalue.h"
#include "weblib/odbc/progressline.h"
#include "weblib/odbc/sqlexception.h"
#include "weblib/odbc/sqlrecord.h"
#include "weblib/odbc/tabletoolsupport.h"

namespace {

const int kPauseMs = 1000;
const int kNotNullWarnings = 20;
// Rows passed over that are logged one by one; the rest are counted only.
const int64_t kPassedOverLogged = 20;
// Added to the session's own modes on a MySQL-family destination: refuse rather than cut, and
// keep a 0 in an AUTO_INCREMENT column rather than take it for the next number.
const char kStrictMode[] =
    "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES', "
    "'NO_ZERO_IN_DATE', 'NO_ZERO_DATE', 'NO_AUTO_VALUE_ON_ZERO')";
const char kDefaultFilter[] = " ";
const char kUnwritableName[] = "its name cannot be written into a statement";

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

// Bytes a text of n characters may take: UTF-8 needs up to four per character.
// Room for the text of a number or a time stamp whatever its column's size says.
const size_t kNumberText = 48;
const size_t kStampText = 64;
// Room for a database file's path.
const size_t kPathText = 4096;
// Room for a column's name and its declared type in SHOW COLUMNS; a longer type is read cut.
const size_t kNameText = 1024;
const size_t kDeclaredText = 65536;
// Fetch and insert states that say a value was cut or rounded on the way.
const char* const kCutStates[] = {"01004", "01S07", "22001"};
// Rows inserted between two commits.
const int64_t kBatchRows = 1000;

// One copied column: the buffer bound as the insert's parameter, which the source fetches
// into as well when it hands out the value in the buffer's own C type; otherwise the source
// fetches into raw, in the C type that carries its own values (or tagged), and the copier
// converts, refusing any value that would change.
struct Slot {
    std::string name;
    int sourceNumber = 0;
    int destinationNumber = 0;
    ValueKind kind = ValueKind::kNone;  // of the destination column
    int ctype = SQL_C_CHAR;
    int rawType = SQL_C_CHAR;  // of raw
    bool tagged = false;
    std::unique_ptr<FieldData> destination;
    std::vector<char> buffer;
    std::vector<char> raw;
    // The bound columns of the two cursors, whose indicators each row sets.
    FieldData* read = nullptr;
    FieldData* written = nullptr;
    ExactValue value;     // kept from row to row, so that its text keeps its memory
    ColumnFit fit;        // whether a value arrives in the destination column unchanged
    bool number = false;  // whether the source's values stand for numbers
    // The destination keeps each value in the storage class it is given (SQLite, no declared
    // type): each value goes in the C type of its own kind, chosen row by row.
    bool keepsEachKind = false;
    // The destination is SQLite, which keeps a blob as a blob in a column of any type.
    bool sqlite = false;
    int rowCType = SQL_C_CHAR;  // the C type of this row's value in buffer
};

bool IsNumberKind(ValueKind kind) {
    return kind == ValueKind::kDecimal || kind == ValueKind::kWhole || kind == ValueKind::kReal;
}

bool IsTextCarried(ValueKind kind) {
    return kind == ValueKind::kText || kind == ValueKind::kDecimal || kind == ValueKind::kStamp;
}

// The size of the buffer that carries the values of source into destination.
size_t CarrierSize(ValueKind kind, const FieldData& source, const std::string& sourceDbms,
                   const FieldData& destination, const std::string& destinationDbms) {
    switch (kind) {
        case ValueKind::kText:
            return std::max(TextBufferBytes(source, sourceDbms),
                            TextBufferBytes(destination, destinationDbms));
        case ValueKind::kDecimal:
            return std::max<size_t>(kNumberText,
                                    std::max(source.precision, destination.precision) + 4);
        case ValueKind::kStamp:
            return kStampText;
        default:
            return 8;
    }
}

// Puts value into the slot's buffer in the slot's C type: its indicator, or false with the
// reason when the value would change on the way.
bool Put(Slot& slot, const ExactValue& value, SQLLEN& indicator, std::string& reason) {
    switch (slot.kind) {
        case ValueKind::kWhole: {
            int64_t whole = 0;
            uint64_t unsignedWhole = 0;
            bool isUnsigned = slot.ctype == SQL_C_UBIGINT;
            if (isUnsigned ? !value.toUnsigned(unsignedWhole) : !value.toWhole(whole)) {
                reason = "is not a whole number in range";
                return false;
            }
            if (isUnsigned) {
                std::memcpy(slot.buffer.data(), &unsignedWhole, sizeof unsignedWhole);
            } else {
                std::memcpy(slot.buffer.data(), &whole, sizeof whole);
            }
            indicator = sizeof whole;
            return true;
        }
        case ValueKind::kReal: {
            double real = 0;
            if (!value.toReal(real)) {
                reason = "cannot be held exactly by a double";
                return false;
            }
            std::memcpy(slot.buffer.data(), &real, sizeof real);
            indicator = sizeof real;
            return true;
        }
        default: {
            std::string converted;
            const std::string* text = &value.bytes;
            if (value.type == ExactValue::kReal && !std::isfinite(value.real)) {
                reason = "is an infinity, which no text stands for";
                return false;
            }
            if (value.type != ExactValue::kText && value.type != ExactValue::kBlob) {
                if (!value.toText(converted)) {
                    reason = "has no text";
                    return false;
                }
                text = &converted;
            }
            if (text->size() >= slot.buffer.size()) {
                reason = "is longer than its buffer";
                return false;
            }
            std::memcpy(slot.buffer.data(), text->data(), text->size());
            slot.buffer[text->size()] = '\0';
            indicator = static_cast<SQLLEN>(text->size());
            // SQLite keeps a blob as a blob whatever the column's type.
            if (value.type == ExactValue::kBlob && slot.sqlite) slot.rowCType = SQL_C_BINARY;
            return true;
        }
    }
}

// Puts value into the buffer of a slot that keeps each value's kind, in the C type of the
// value's storage class: integers, reals, texts and blobs as what they are. A number another
// driver reads as text (a decimal, an unsigned above 2^63) goes as the number SQLite would
// make of it, an integer or a real, where that keeps its digits. false with the reason when
// the value would change on the way.
bool PutKeepingKind(Slot& slot, const ExactValue& value, SQLLEN& indicator, std::string& reason) {
    ExactValue::Type type = value.type;
    int64_t whole = value.integer;
    double real = value.real;
    if (type == ExactValue::kText && slot.number && !slot.tagged) {
        if (value.toWhole(whole)) {
            type = ExactValue::kInteger;
        } else if (value.toReal(real)) {
            type = ExactValue::kReal;
        } else {
            reason = "would lose digits as a SQLite number";
            return false;
        }
    }
    switch (type) {
        case ExactValue::kInteger:
            slot.rowCType = SQL_C_SBIGINT;
            std::memcpy(slot.buffer.data(), &whole, sizeof whole);
            indicator = sizeof whole;
            return true;
        case ExactValue::kReal:
            slot.rowCType = SQL_C_DOUBLE;
            std::memcpy(slot.buffer.data(), &real, sizeof real);
            indicator = sizeof real;
            return true;
        default: {
            bool blob = type == ExactValue::kBlob;
            // A text keeps room for its NUL.
            if (value.bytes.size() + (blob ? 0 : 1) > slot.buffer.size()) {
                reason = "is longer than its buffer";
                return false;
            }
            slot.rowCType = blob ? SQL_C_BINARY : SQL_C_CHAR;
            std::memcpy(slot.buffer.data(), value.bytes.data(), value.bytes.size());
            if (!blob) slot.buffer[value.bytes.size()] = '\0';
            indicator = static_cast<SQLLEN>(value.bytes.size());
            return true;
        }
    }
}

// The destination's rows committed every kBatchRows inserted rows, and the rest at the end,
// also when the copy is left by an exception. A commit that fails ends the copy: the rows
// since the last commit are gone, and the connection with them as a rule.
class Batch {
  public:
    explicit Batch(SQLrecord& destination) : destination_(destination) {
        destination_.setAutoCommit(false);
    }
    ~Batch() {
        if (open_) end();
    }
    // Counts rows inserted: false when the commit they called for failed.
    bool added(int64_t rows) {
        int64_t before = rows_ / kBatchRows;
        rows_ += rows;
        if (rows_ / kBatchRows != before) commit();
        return !failed_;
    }
    // Commits the last rows and goes back to autocommit: false when a commit failed.
    bool end() {
        if (!failed_) commit();
        open_ = false;
        try {
            destination_.setAutoCommit(true);
        } catch (SQLexception* e) {
            delete e;
        }
        return !failed_;
    }
    // Gives up the rows since the last commit without trying again.
    void abandon() { failed_ = true; }
    int64_t committed() const { return committed_; }

  private:
    void commit() {
        try {
            destination_.commit();
            committed_ = rows_;
        } catch (SQLexception* e) {
            delete e;  // logged by the record
            failed_ = true;
        }
    }

    SQLrecord& destination_;
    int64_t rows_ = 0;
    int64_t committed_ = 0;
    bool open_ = true;
    bool failed_ = false;
};

// What became of the rows of one copy.
struct Tally {
    int64_t inserted = 0;     // rows the destination took
    int64_t passedOver = 0;   // rows whose key (or another unique value) was there already
    int64_t refused = 0;      // rows the destination refused for another reason
    int64_t wouldChange = 0;  // rows not sent: a value would not have arrived unchanged
    int64_t altered = 0;      // rows or batches stored with a value the driver says it cut
    int64_t nulls = 0;        // NULLs for NOT NULL columns replaced by their type's default
    int leftOut = 0;          // source columns the destination lacks
    bool lost = false;        // the destination's connection, or a commit, failed

    bool complete() const {
        return passedOver == 0 && refused == 0 && wouldChange == 0 && altered == 0 &&
               leftOut == 0 && !lost;
    }
};

bool HasCutState(const std::string& states) {
    for (const char* state : kCutStates) {
        if (states.find(state) != std::string::npos) return true;
    }
    return false;
}

// The real paths of the files a SQLite connection has open (its main and attached
// databases); nullopt when the record cannot say.
std::optional<std::set<std::string>> DatabaseFiles(SQLrecord& record) {
    std::set<std::string> files;
    std::vector<char> file(kPathText, '\0');
    try {
        record.select("", "PRAGMA database_list");
        record.bindField({"file", file.data(), SQL_C_CHAR, 0, static_cast<int>(file.size())});
        for (record.first(); !record.isEof(); record.next()) {
            SQLLEN length = record.getStrlenInd("file");
            if (length == SQL_NULL_DATA || length == 0) continue;  // a memory database
            if (length < 0 || static_cast<size_t>(length) >= file.size()) {
                record.close();
                return std::nullopt;
            }
            std::string path(file.data(), static_cast<size_t>(length));
            char* real = realpath(path.c_str(), nullptr);
            files.insert(real ? std::string(real) : path);
            free(real);
        }
        record.close();
    } catch (SQLexception* e) {
        delete e;
        try {
            record.close();
        } catch (SQLexception* again) {
            delete again;
        }
        return std::nullopt;
    }
    return files;
}

// Whether the source may be read as it goes: a SQLite cursor that does so keeps its read lock
// until the copy ends, and a destination writing to the same file would wait on it for good.
bool MayStream(SQLrecord& source, SQLrecord& destination) {
    if (!ReadsTagged(source)) return false;
    if (!ReadsTagged(destination)) return true;
    if (source.getDataSourceName() == destination.getDataSourceName()) return false;
    std::optional<std::set<std::string>> read = DatabaseFiles(source);
    std::optional<std::set<std::string>> written = DatabaseFiles(destination);
    if (!read || !written) return false;
    for (const std::string& file : *read) {
        if (written->count(file) != 0) return false;
    }
    return true;
}

// The declared types of the columns of a table by normalised name, which tell apart columns
// its driver describes alike: on a MySQL-family server as SHOW COLUMNS gives them
// ("enum('a','b')", "year(4)", "double(10,2)"), on SQLite as the table was created (PRAGMA
// table_info: "" for a column without a type). Empty for other drivers, and (logged) when
// they cannot be read.
std::map<std::string, std::string> DeclaredTypes(SQLrecord& cursor, const std::string& table) {
    std::map<std::string, std::string> types;
    bool sqlite = IsSqlite(cursor.getDbmsName());
    if (!sqlite && !IsMySqlFamily(cursor.getDbmsName())) return types;
    std::string text;
    const char* nameField = sqlite ? "name" : "field";
    if (sqlite) {
        size_t dot = table.find('.');
        text = dot == std::string::npos
                   ? "PRAGMA table_info(" + cursor.quoteName(table, false) + ")"
                   : "PRAGMA " + cursor.quoteName(table.substr(0, dot), false) + ".table_info(" +
                         cursor.quoteName(table.substr(dot + 1), false) + ")";
    } else {
        std::string qualified = table.find('.') == std::string::npos && !cursor.getSchema().empty()
                                    ? cursor.getSchema() + "." + table
                                    : table;
        text = "SHOW COLUMNS FROM " + cursor.quoteName(qualified);
    }
    std::vector<char> field(kNameText, '\0');
    std::vector<char> type(kDeclaredText, '\0');
    try {
        cursor.select(table, text);
        cursor.bindField({nameField, field.data(), SQL_C_CHAR, 0, static_cast<int>(field.size())});
        cursor.bindField({"type", type.data(), SQL_C_CHAR, 0, static_cast<int>(type.size())});
        for (cursor.first(); !cursor.isEof(); cursor.next()) {
            SQLLEN name = cursor.getStrlenInd(nameField);
            SQLLEN declared = cursor.getStrlenInd("type");
            if (name < 0 || static_cast<size_t>(name) >= field.size() || declared < 0) continue;
            // A type cut to the buffer keeps its start, and a list of members cut short
            // reads as one that could not be read.
            size_t length = std::min(static_cast<size_t>(declared), type.size() - 1);
            types[cursor.normalizeName(std::string(field.data(), static_cast<size_t>(name)))] =
                std::string(type.data(), length);
        }
        cursor.close();
    } catch (SQLexception* e) {
        LogWarning("CopyTable: the declared column types of %s could not be read: %s",
                   table.c_str(), e->getMessage().c_str());
        delete e;
        try {
            cursor.close();
        } catch (SQLexception* again) {
            delete again;
        }
    }
    return types;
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
    // Connections of their own: the source's reads the rows as the copy goes where it can
    // (rather than holding them all in memory), and the destination's commits them in
    // batches, which must not take in the statements of other records on a shared connection.
    SQLrecord source(sourceDsn, SQLrecord::Connection::kStreaming);
    SQLrecord destination(destinationDsn, SQLrecord::Connection::kOwn);
    std::string sourceTable = QualifiedTableName(source, sourceTableName);
    std::string destinationTable = QualifiedTableName(destination, destinationTableName);
    std::string sourceText = source.quoteName(sourceTable);
    std::string destinationText = destination.quoteName(destinationTable);
    const std::string& sourceDbms = source.getDbmsName();
    const std::string& destinationDbms = destination.getDbmsName();
    // A TIMESTAMP is read and written as its instant's UTC time on both sides.
    UseUtcTimeZone(source);
    UseUtcTimeZone(destination);
    if (IsMySqlFamily(destinationDbms)) {
        // The server then refuses what it would otherwise cut, clamp or zero with a warning.
        // Without it the copier's own checks still hold back every value they know to change.
        try {
            destination.select(destinationTable, kStrictMode);
            destination.close();
        } catch (SQLexception* e) {
            LogWarning("CopyTable: strict modes not set: %s", e->getMessage().c_str());
            delete e;
        }
    }
    std::map<std::string, std::string> declaredTypes = DeclaredTypes(destination, destinationTable);
    // A column that cannot be copied stops the copy before any row, with one line.
    auto refuse = [&](const std::string& column, const std::string& why) {
        LogError("CopyTable: column %s cannot be copied: %s", column.c_str(), why.c_str());
        std::printf("Copy: Failure: column %s cannot be copied: %s\n", column.c_str(), why.c_str());
        std::fflush(stdout);
        CloseBoth(source, destination);
        return -1;
    };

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

    // The source's columns, described once before the rows are selected.
    std::vector<std::unique_ptr<FieldData>> sourceColumns;
    source.select(sourceTable, "select * from " + sourceText + " where 1=0");
    const int columnCount = source.numResultCols();
    for (int number = 1; number <= columnCount; ++number) {
        std::unique_ptr<FieldData> column(source.describeColumn(number));
        if (!column) break;
        sourceColumns.push_back(std::move(column));
    }
    source.close();
    bool tagged = ReadsTagged(source);
    // Every column is written by name: into the destination's insert, and from SQLite into
    // the tagged select. Two columns under one name would be one column to both.
    std::set<std::string> names;
    for (const auto& column : sourceColumns) {
        if (!names.insert(column->name).second) {
            return refuse(column->name, "two columns share its name");
        }
        if (tagged && !source.canQuoteName(column->name, false)) {
            return refuse(column->name, kUnwritableName);
        }
    }
    std::string rowsText = "select * from " + sourceText + filter;
    if (tagged) {
        std::string items;
        for (const auto& column : sourceColumns) {
            items += (items.empty() ? "" : ", ") +
                     TaggedSelectItem(source.quoteName(column->name, false));
        }
        rowsText = "select " + items + " from " + sourceText + filter;
    }
    source.forwardOnly = MayStream(source, destination);
    source.select(sourceTable, rowsText);
    // Only the descriptions of the destination's columns are needed, not its rows.
    destination.select(destinationTable, "Select * from " + destinationText + " where 1=0");

    Tally tally;
    std::vector<Slot> slots;
    for (size_t i = 0; i < sourceColumns.size(); ++i) {
        const FieldData& sourceColumn = *sourceColumns[i];
        int number = static_cast<int>(i) + 1;
        std::unique_ptr<FieldData> destinationColumn(destination.findColumn(sourceColumn.name));
        if (!destinationColumn) {
            // Not copied, and so the copy cannot succeed.
            std::printf("Column %s not copied: the destination has no such column\n",
                        sourceColumn.name.c_str());
            ++tally.leftOut;
            continue;
        }
        Slot slot;
        slot.kind = KindOfSqlType(destinationColumn->sqltype);
        ValueKind sourceKind = KindOfSqlType(sourceColumn.sqltype);
        if (slot.kind == ValueKind::kNone || sourceKind == ValueKind::kNone) {
            const FieldData& unknown =
                slot.kind == ValueKind::kNone ? *destinationColumn : sourceColumn;
            LogError("Error trying to bind in copytable: \"Unknown type\" %d on col (%d)",
                     unknown.sqltype, number);
            std::printf(
                "Copy: Failure: column %s cannot be copied: no value of its type (%d) is "
                "carried\n",
                sourceColumn.name.c_str(), unknown.sqltype);
            CloseBoth(source, destination);
            return -1;
        }
        if (!destination.canQuoteName(destinationColumn->name, false)) {
            return refuse(sourceColumn.name, kUnwritableName);
        }
        slot.name = sourceColumn.name;
        slot.sourceNumber = number;
        slot.destinationNumber = destinationColumn->colNum;
        slot.ctype = CarrierCType(*destinationColumn);
        slot.tagged = tagged;
        auto declared = declaredTypes.find(destinationColumn->name);
        slot.fit = ColumnFit(*destinationColumn, destinationDbms,
                             declared == declaredTypes.end()
                                 ? std::nullopt
                                 : std::optional<std::string>(declared->second));
        slot.keepsEachKind = slot.fit.keepsEachKind();
        slot.sqlite = IsSqlite(destinationDbms);
        slot.number = IsNumberKind(sourceKind);
        // Room for a whole number or a double also where the column is described as a text.
        slot.buffer.assign(std::max(CarrierSize(slot.kind, sourceColumn, sourceDbms,
                                                *destinationColumn, destinationDbms),
                                    sizeof(int64_t)),
                           '\0');
        destination.bindField({destinationColumn->name, slot.buffer.data(), slot.ctype, 1,
                               static_cast<int>(slot.buffer.size())});
        // Numbers are read as numbers: a driver's text of a real may round it (MariaDB's of
        // a FLOAT keeps six digits), and a signed carrier would wrap an unsigned BIGINT.
        slot.rawType = tagged ? SQL_C_CHAR : CarrierCType(sourceColumn);
        bool direct =
            !tagged && !slot.keepsEachKind && slot.rawType == slot.ctype &&
            (sourceKind == slot.kind || (IsTextCarried(sourceKind) && IsTextCarried(slot.kind)));
        if (direct) {
            source.bindField({sourceColumn.name, slot.buffer.data(), slot.ctype, 1,
                              static_cast<int>(slot.buffer.size())});
        } else if (slot.rawType != SQL_C_CHAR) {
            slot.raw.assign(sizeof(int64_t), '\0');
            source.bindField({sourceColumn.name, slot.raw.data(), slot.rawType, 0,
                              static_cast<int>(slot.raw.size())});
        } else {
            // The source's value as text (tagged or the driver's own), converted here.
            size_t text = std::max(
                CarrierSize(ValueKind::kText, sourceColumn, sourceDbms, sourceColumn, sourceDbms),
                CarrierSize(slot.kind, sourceColumn, sourceDbms, *destinationColumn,
                            destinationDbms));
            slot.raw.assign(tagged ? 2 * text + 8 : text, '\0');
            source.bindField({sourceColumn.name, slot.raw.data(), SQL_C_CHAR, 0,
                              static_cast<int>(slot.raw.size())});
        }
        slot.destination = std::move(destinationColumn);
        slots.push_back(std::move(slot));
    }

    for (Slot& slot : slots) {
        slot.read = source.getField(slot.sourceNumber);
        slot.written = destination.getField(slot.destinationNumber);
        // Each column is bound on both sides, or none is copied.
        if (!slot.read || !slot.written) return refuse(slot.name, "it could not be bound");
    }
    // Rows go to the destination in batches where its driver gains by them; a batch that
    // fails goes again row by row, so that duplicates are still passed over one at a time.
    const int batchRows = destination.batchRows();
    std::vector<int64_t> stagedNumbers;  // the row numbers of the staged rows

    ProgressLine progress;
    Batch batch(destination);
    source.first();
    progress.show(
        FormatText("Progress: 0%% (0 of %lld) records Copied", static_cast<long long>(total)));
    int64_t done = 0;
    int64_t sinceProgress = 0;
    auto passOver = [&](int64_t number) {
        ++tally.passedOver;
        if (tally.passedOver <= kPassedOverLogged) {
            LogWarning("CopyTable: row (%lld) passed over: key already present",
                       static_cast<long long>(number));
        } else if (tally.passedOver == kPassedOverLogged + 1) {
            LogWarning("CopyTable: further rows passed over are counted, not logged");
        }
    };
    auto inserted = [&](int64_t rows) {
        tally.inserted += rows;
        if (!batch.added(rows)) tally.lost = true;
    };
    // A row counts as inserted only when the table took it: a statement can succeed without
    // (a conflict clause IGNORE, a value MariaDB refuses with a warning only).
    auto notTaken = [&](int64_t first, int64_t last, SQLLEN rows, SQLLEN taken) {
        tally.refused += rows - taken;
        std::string states = destination.lastInfoStates();
        std::string said = states.empty() ? std::string() : " (" + states + ")";
        if (rows == 1) {
            LogError("CopyTable Error in Append: (%lld)the destination did not take the row%s",
                     static_cast<long long>(first), said.c_str());
        } else {
            LogError(
                "CopyTable Error in Append: (%lld) to (%lld): the destination took %lld of these "
                "%lld rows%s",
                static_cast<long long>(first), static_cast<long long>(last),
                static_cast<long long>(taken), static_cast<long long>(rows), said.c_str());
        }
    };
    auto insertRow = [&](int64_t number) {
        try {
            if (destination.insert() == 0) {
                notTaken(number, number, 1, 0);
                return;
            }
            inserted(1);
            if (HasCutState(destination.lastInfoStates())) {
                ++tally.altered;
                LogError("CopyTable: row (%lld) stored with a value cut: %s",
                         static_cast<long long>(number), destination.lastInfoStates().c_str());
            }
        } catch (SQLexception* e) {
            if (e->isConnectionLost()) {
                tally.lost = true;
            } else if (e->isDuplicate()) {
                passOver(number);
            } else {
                ++tally.refused;
                LogError("CopyTable Error in Append: (%lld)%s", static_cast<long long>(number),
                         e->getMessage().c_str());
            }
            delete e;
        }
    };
    // A full batch in one statement; what is left at the end, or a batch the statement
    // refused, row by row.
    auto insertStaged = [&](bool whole) {
        int rows = destination.stagedRows();
        if (rows == 0) return;
        SQLLEN taken = 0;
        if (whole) {
            try {
                taken = destination.insertStaged();
            } catch (SQLexception* e) {
                // The rows alone meet the same failure and report it; a lost connection ends
                // the copy.
                if (e->isConnectionLost()) tally.lost = true;
                delete e;
            }
        }
        if (taken > 0 && taken < rows) {
            // Which rows the table passed over is not known: they are counted as a range.
            inserted(taken);
            notTaken(stagedNumbers.front(), stagedNumbers.back(), rows, taken);
        } else if (taken > 0) {
            inserted(rows);
            if (HasCutState(destination.lastInfoStates())) {
                ++tally.altered;
                LogError("CopyTable: a row of rows (%lld) to (%lld) stored with a value cut: %s",
                         static_cast<long long>(stagedNumbers.front()),
                         static_cast<long long>(stagedNumbers.back()),
                         destination.lastInfoStates().c_str());
            }
        } else {
            for (int r = 0; r < rows && !tally.lost; ++r) {
                destination.unstageRow(r);
                insertRow(stagedNumbers[r]);
            }
        }
        destination.clearStaged();
        stagedNumbers.clear();
    };
    int notNullWarnings = 0;
    while (!source.isEof() && !tally.lost) {
        if (!source.isDeleted()) {
            std::string failure;
            if (HasCutState(source.lastInfoStates())) {
                failure = "a value was cut when it was read: " + source.lastInfoStates();
            }
            int64_t nulls = 0;
            for (Slot& slot : slots) {
                if (!failure.empty()) break;
                SQLLEN indicator = slot.read->strlen_ind;
                if (indicator == SQL_NULL_DATA) {
                    if (slot.destination->nullable != SQL_NO_NULLS) {
                        slot.written->strlen_ind = SQL_NULL_DATA;
                        continue;
                    }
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
                    FieldData* bound = slot.written;
                    if (!bound) {
                        std::printf(
                            "Warning: Cannot un-Null Null data intended for a non-Null column\n");
                        continue;
                    }
                    // The default in the C type of the column's kind.
                    bound->ctype = slot.ctype;
                    insertDefDataonNull(*bound);
                    bound->strlen_ind = SQL_NTS;
                    ++nulls;
                    continue;
                }
                std::vector<char>& read = slot.raw.empty() ? slot.buffer : slot.raw;
                bool isText = (slot.raw.empty() ? slot.ctype : slot.rawType) == SQL_C_CHAR;
                if (isText && (indicator == SQL_NO_TOTAL || indicator < 0 ||
                               static_cast<size_t>(indicator) >= read.size())) {
                    failure = "the value of column " + slot.name + " is longer than its buffer";
                    break;
                }
                // Set by whatever refuses the value.
                std::string reason;
                slot.rowCType = slot.ctype;
                if (!slot.raw.empty()) {
                    ExactValue& value = slot.value;
                    bool decoded = true;
                    if (slot.tagged) {
                        decoded = ExactValue::FromTagged(read.data(), indicator, value);
                    } else {
                        value.assign(slot.rawType, read.data(), indicator);
                    }
                    if (!decoded) reason = "could not be read";
                    bool put = decoded &&
                               (slot.keepsEachKind ? PutKeepingKind(slot, value, indicator, reason)
                                                   : Put(slot, value, indicator, reason));
                    if (!put) {
                        failure = "the value of column " + slot.name + " " + reason;
                        break;
                    }
                }
                // A tagged value says itself whether it is a number. A blob stays a blob in
                // any SQLite column, as does every value in a column that keeps each kind.
                bool number = slot.tagged ? slot.value.type == ExactValue::kInteger ||
                                                slot.value.type == ExactValue::kReal
                                          : slot.number;
                bool kept = slot.keepsEachKind || slot.rowCType == SQL_C_BINARY;
                if (!kept && !slot.fit.fits(slot.buffer.data(), indicator, number, reason)) {
                    failure = "the value of column " + slot.name + " " + reason;
                    break;
                }
                slot.written->ctype = slot.rowCType;
                slot.written->strlen_ind = indicator;
            }
            if (!failure.empty()) {
                ++tally.wouldChange;
                LogError("CopyTable Error in Append: (%lld)%s", static_cast<long long>(done),
                         failure.c_str());
            } else {
                tally.nulls += nulls;
                if (batchRows > 1) {
                    try {
                        stagedNumbers.push_back(done);
                        if (destination.stageRow() == batchRows) insertStaged(true);
                    } catch (SQLexception* e) {
                        stagedNumbers.resize(destination.stagedRows());
                        ++tally.refused;
                        LogError("CopyTable Error in Append: (%lld)%s",
                                 static_cast<long long>(done), e->getMessage().c_str());
                        delete e;
                    }
                } else {
                    insertRow(done);
                }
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
        if (!tally.lost) source.next();
    }
    if (!tally.lost) insertStaged(false);
    progress.erase();
    if (tally.lost) batch.abandon();
    if (!batch.end()) tally.lost = true;
    if (tally.lost) {
        // Nothing more can be asked of the destination: what it holds is what was committed.
        CloseBoth(source, destination);
        std::printf("Copy: Failure: connection lost; %lld rows committed\n",
                    static_cast<long long>(batch.committed()));
        std::fflush(stdout);
        return -1;
    }
    source.close();
    destination.close();

    std::optional<int64_t> copied =
        CountRows(destination, destinationTable, "Select count(*) from " + destinationText + " ");
    if (!copied) std::printf("EOF\n");
    if (tally.passedOver > 0) {
        std::printf("Copy: %lld rows passed over: key already present\n",
                    static_cast<long long>(tally.passedOver));
    }
    if (tally.wouldChange > 0) {
        std::printf("Copy: %lld rows not copied: a value would not arrive unchanged\n",
                    static_cast<long long>(tally.wouldChange));
    }
    if (tally.refused > 0) {
        std::printf("Copy: %lld rows refused by the destination\n",
                    static_cast<long long>(tally.refused));
    }
    if (tally.altered > 0) {
        std::printf("Copy: %lld rows stored with a value cut\n",
                    static_cast<long long>(tally.altered));
    }
    if (tally.leftOut > 0) std::printf("Copy: %d columns left out\n", tally.leftOut);
    // Every row went in, yet the count differs: the destination's other rows are why.
    if (tally.complete() && tally.inserted == total && copied && *copied != tally.inserted) {
        long long difference = *copied - tally.inserted;
        if (difference > 0) {
            std::printf(
                "Copy: the destination holds %lld rows, %lld more than this copy inserted (rows "
                "there before, or added meanwhile)\n",
                static_cast<long long>(*copied), difference);
        } else {
            std::printf(
                "Copy: the destination holds %lld rows, %lld fewer than this copy inserted (rows "
                "removed meanwhile)\n",
                static_cast<long long>(*copied), -difference);
        }
    }
    std::string nulls = tally.nulls > 0 ? FormatText("; %lld NULLs replaced by defaults",
                                                     static_cast<long long>(tally.nulls))
                                        : std::string();
    // Success: every row is in the destination as it is in the source, and nothing else is.
    if (tally.complete() && tally.inserted == total && copied && *copied == total) {
        std::printf("Copy: Success: Copied %lld of %lld Records%s                   \n",
                    static_cast<long long>(*copied), static_cast<long long>(total), nulls.c_str());
    } else {
        std::printf("Copy: Failure: Only copied %lld of %lld Records%s              \n",
                    static_cast<long long>(tally.inserted), static_cast<long long>(total),
                    nulls.c_str());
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
