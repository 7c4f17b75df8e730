#include "weblib/odbc/comparetabledata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/odbc/columnfit.h"
#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/exactvalue.h"
#include "weblib/odbc/progressline.h"
#include "weblib/odbc/sqlexception.h"
#include "weblib/odbc/sqlrecord.h"
#include "weblib/odbc/tabledata.h"
#include "weblib/odbc/tabletoolsupport.h"

namespace {

const int kNotNullWarnings = 20;
const size_t kNumberText = 64;

// The storage class of a value: SQLite's typeof() of it, or what the values of its column's
// kind are on another driver (kNumber: an integer or a real).
enum class Storage { kAny, kInteger, kReal, kNumber, kText, kBlob };

bool IsNumber(Storage storage) {
    return storage == Storage::kInteger || storage == Storage::kReal || storage == Storage::kNumber;
}

// Whether two values may be equal by their storage classes: 5 and '5' are not.
bool SameStorage(Storage a, Storage b) {
    if (a == b || a == Storage::kAny || b == Storage::kAny) return true;
    return (a == Storage::kNumber && IsNumber(b)) || (b == Storage::kNumber && IsNumber(a));
}

Storage StorageOf(ExactValue::Type type) {
    switch (type) {
        case ExactValue::kInteger:
            return Storage::kInteger;
        case ExactValue::kReal:
            return Storage::kReal;
        case ExactValue::kText:
            return Storage::kText;
        case ExactValue::kBlob:
            return Storage::kBlob;
        default:
            return Storage::kAny;
    }
}

// One value of a row in the form it is compared in: that of the source column's kind. A
// value that cannot take that form (a text in a number column) is compared as its text.
struct Cell {
    bool null = false;
    bool cut = false;   // longer than the buffer it was read into: never equal
    bool typed = true;  // holds the kind's form, else text
    bool time = false;  // a time, compared as CanonicalTime's text
    Storage storage = Storage::kAny;
    int64_t whole = 0;
    double real = 0;
    std::string text;
    std::string shown;  // the value as read, for the messages
    TIMESTAMP_STRUCT stamp = {};
};

using Row = std::vector<Cell>;

// How one column of one side is read.
struct Reader {
    ValueKind kind = ValueKind::kNone;  // the source column's: the form of the cells
    int ctype = SQL_C_CHAR;
    bool tagged = false;
    std::vector<char> buffer;
    SQLLEN indicator = 0;
    // The longest value the column's buffer holds read plainly: a tagged read holds more
    // (room for its hex form), and a longer value counts as cut all the same.
    size_t limit = 0;
    // Texts compared without their trailing blanks: a fixed-length column pads with them.
    bool trimBlanks = false;
    // A time: compared as CanonicalTime's text, with its sign, its hours beyond a day and
    // every fraction digit, which the ODBC time stamp has no room for.
    bool time = false;
    // The storage class of a value not read tagged: that of the column's kind.
    Storage storage = Storage::kAny;
};

int Order(const Cell& a, const Cell& b, ValueKind kind) {
    if (a.null != b.null) return a.null ? -1 : 1;
    if (a.null) return 0;
    if (a.typed != b.typed) return a.typed ? -1 : 1;
    if (a.typed) {
        switch (kind) {
            case ValueKind::kWhole:
                return a.whole < b.whole ? -1 : a.whole > b.whole;
            case ValueKind::kReal:
                return a.real < b.real ? -1 : a.real > b.real;
            case ValueKind::kStamp:
                if (a.time) break;  // canonical texts
                return CompareTimestamps(ToTimestampRecord(a.stamp), ToTimestampRecord(b.stamp));
            default:
                break;
        }
    }
    int c = a.text.compare(b.text);
    return c < 0 ? -1 : c > 0;
}

bool Equal(const Cell& a, const Cell& b, ValueKind kind) {
    return !a.cut && !b.cut && SameStorage(a.storage, b.storage) && Order(a, b, kind) == 0;
}

// A text for the messages, with embedded NULs shown.
std::string Shown(const std::string& text) {
    std::string shown;
    for (char c : text) shown += c ? std::string(1, c) : std::string("\\0");
    return shown;
}

// A value as SQLite's quote() writes it, which tells its storage class: 5, 5.0, '5', X'35'.
std::string Quoted(const Cell& cell) {
    switch (cell.storage) {
        case Storage::kReal:
            return cell.shown.find_first_not_of("-0123456789") == std::string::npos
                       ? cell.shown + ".0"
                       : cell.shown;
        case Storage::kText: {
            std::string quoted = "'";
            for (char c : Shown(cell.shown)) {
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            }
            return quoted + "'";
        }
        case Storage::kBlob: {
            static const char kHex[] = "0123456789ABCDEF";
            std::string quoted = "X'";
            for (unsigned char c : cell.shown) {
                quoted += kHex[c >> 4];
                quoted += kHex[c & 0xf];
            }
            return quoted + "'";
        }
        default:
            return Shown(cell.shown);
    }
}

class TableSide {
  public:
    TableSide(SQLrecord& cursor, const TableData& table, const TableData& source)
        : cursor_(cursor), table_(table), source_(source) {}

    // Selects the rows (condition follows the table name) and binds every compared column;
    // the texts of the columns marked in trimBlanks lose their trailing blanks.
    void open(const std::string& tableText, const std::string& condition, int columns,
              const std::vector<bool>& trimBlanks) {
        bool tagged = ReadsTagged(cursor_);
        std::string items;
        for (int i = 0; i < columns && i < static_cast<int>(table_.columns.size()); ++i) {
            const FieldData& column = table_.columns[i];
            std::string name = cursor_.quoteName(column.name, false);
            items += (items.empty() ? "" : ", ") + (tagged ? TaggedSelectItem(name) : name);
        }
        cursor_.select(table_.TableN, "Select " + (tagged ? items : std::string("*")) + " from " +
                                          tableText + condition);
        readers_.resize(columns);
        for (int i = 0; i < columns && i < static_cast<int>(table_.columns.size()); ++i) {
            const FieldData& column = table_.columns[i];
            Reader& reader = readers_[i];
            reader.kind = KindOfSqlType(source_.columns[i].sqltype);
            reader.trimBlanks = trimBlanks[i];
            reader.time = IsTimeType(source_.columns[i].sqltype);
            ValueKind own = KindOfSqlType(column.sqltype);
            if (reader.kind == ValueKind::kNone || own == ValueKind::kNone) continue;
            reader.tagged = tagged;
            bool number =
                own == ValueKind::kWhole || own == ValueKind::kReal || own == ValueKind::kDecimal;
            // A tagged value says its storage class itself.
            reader.storage = tagged ? Storage::kAny : (number ? Storage::kNumber : Storage::kText);
            size_t size = TextBufferBytes(column, table_.DBMS);
            reader.limit = size;
            // Dates and time stamps are read as text, as the copier carries them: the ODBC
            // time stamp holds no zero date, which a driver then hands out as NULL.
            if (reader.tagged) {
                size = 2 * std::max(size, kNumberText) + 8;
            } else if (own == ValueKind::kWhole || own == ValueKind::kReal) {
                reader.ctype = CarrierCType(column);
                size = sizeof(int64_t);
            } else if (own == ValueKind::kDecimal || own == ValueKind::kStamp) {
                size = std::max(kNumberText, column.precision + 4);
            }
            reader.buffer.assign(size, '\0');
            FieldBinding binding;
            binding.name = column.name;
            binding.data = reader.buffer.data();
            binding.ctype = reader.ctype;
            binding.updateable = 0;
            binding.length = static_cast<int>(size);
            cursor_.bindField(binding);
        }
    }

    // Every row, in the order of the key columns (of all columns when there is none).
    std::vector<Row> rows(const std::vector<int>& key) {
        std::vector<Row> all;
        for (cursor_.first(); !cursor_.isEof(); cursor_.next()) {
            Row row(readers_.size());
            for (size_t i = 0; i < readers_.size(); ++i) {
                FieldData* bound = cursor_.getField(static_cast<int>(i) + 1);
                row[i] = cell(readers_[i], bound ? bound->strlen_ind : SQL_NULL_DATA);
            }
            all.push_back(std::move(row));
        }
        std::stable_sort(all.begin(), all.end(), [&](const Row& a, const Row& b) {
            for (int i : key) {
                int c = Order(a[i], b[i], readers_[i].kind);
                if (c != 0) return c < 0;
            }
            return false;
        });
        return all;
    }

    ValueKind kind(int i) const { return readers_[i].kind; }

  private:
    Cell cell(const Reader& reader, SQLLEN indicator) const {
        Cell cell;
        if (reader.kind == ValueKind::kNone || reader.buffer.empty()) return cell;
        if (indicator == SQL_NULL_DATA) {
            cell.null = true;
            return cell;
        }
        cell.storage = reader.storage;
        ExactValue value;
        if (reader.ctype != SQL_C_CHAR) {
            value.assign(reader.ctype, reader.buffer.data(), indicator);
        } else if (indicator == SQL_NO_TOTAL || indicator < 0 ||
                   static_cast<size_t>(indicator) >= reader.buffer.size()) {
            cell.cut = true;
            cell.typed = false;
            return cell;
        } else if (!reader.tagged) {
            value = ExactValue::Text(std::string(reader.buffer.data(), indicator));
        } else if (!ExactValue::FromTagged(reader.buffer.data(), indicator, value)) {
            value = ExactValue::Text(std::string(reader.buffer.data(), indicator));
        } else if (value.bytes.size() >= reader.limit) {
            cell.cut = true;
            cell.typed = false;
            return cell;
        } else {
            cell.storage = StorageOf(value.type);
        }
        value.toText(cell.text);
        cell.shown = cell.text;
        switch (reader.kind) {
            case ValueKind::kText:
                while (reader.trimBlanks && !cell.text.empty() && cell.text.back() == ' ') {
                    cell.text.pop_back();
                }
                break;
            case ValueKind::kDecimal: {
                std::string canonical;
                cell.typed = CanonicalDecimal(cell.text, canonical);
                if (cell.typed) cell.text = canonical;
                break;
            }
            case ValueKind::kWhole:
                cell.typed = value.toWhole(cell.whole);
                break;
            case ValueKind::kReal:
                if (value.type == ExactValue::kReal) {
                    cell.real = value.real;
                } else if (value.type == ExactValue::kInteger) {
                    cell.real = static_cast<double>(value.integer);
                } else {
                    char* end = nullptr;
                    cell.real = std::strtod(cell.text.c_str(), &end);
                    cell.typed = !cell.text.empty() && *end == '\0';
                }
                break;
            case ValueKind::kStamp:
                if (reader.time) {
                    std::string canonical;
                    cell.time = true;
                    cell.typed = CanonicalTime(cell.text, canonical);
                    if (cell.typed) cell.text = canonical;
                } else {
                    cell.typed = ParseTimestamp(cell.text, cell.stamp);
                }
                break;
            default:
                break;
        }
        return cell;
    }

    SQLrecord& cursor_;
    const TableData& table_;
    const TableData& source_;
    std::vector<Reader> readers_;
};

class Comparison {
  public:
    explicit Comparison(bool verbose) : verbose_(verbose) {}

    // Compares column number of two records; false (with the line printed) when it differs.
    bool column(const Cell& from, const Cell& to, ValueKind kind, const FieldData& fromColumn,
                const FieldData& toColumn, int number, int record) {
        if (from.null && to.null) return true;
        const char* name = fromColumn.name.c_str();
        if (from.cut || to.cut) {
            std::printf(
                "Found Invalid record[%d](char) Column %s(%d), value longer than its buffer\n",
                record, name, number);
            return false;
        }
        if (!from.null && !to.null && !SameStorage(from.storage, to.storage)) {
            std::printf("Found Invalid record[%d](%s) Column %s(%d), valFrom=(%s), valTo=(%s)\n",
                        record, Tag(kind), name, number, Quoted(from).c_str(), Quoted(to).c_str());
            return false;
        }
        switch (kind) {
            case ValueKind::kText: {
                if (to.null) {
                    std::printf(
                        "Found Invalid record[%d](char) Column %s(%d), valFrom=(%s), "
                        "valTo=(NULL)\n",
                        record, name, number, Shown(from.text).c_str());
                    return false;
                }
                if (from.null) {
                    // The copier's default for a NULL in a NOT NULL column is a blank.
                    if (fromColumn.nullable == SQL_NULLABLE && toColumn.nullable == SQL_NO_NULLS &&
                        to.text.find_first_not_of(' ') == std::string::npos) {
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
                        record, name, number, Shown(to.text).c_str());
                    return false;
                }
                if (Equal(from, to, kind)) return true;
                std::printf(
                    "Found Invalid record[%d](char) Column %s(%d), valFrom=(%s), valTo=(%s)\n",
                    record, name, number, Shown(from.text).c_str(), Shown(to.text).c_str());
                return false;
            }
            case ValueKind::kWhole: {
                if (to.null) {
                    std::printf(
                        "Found Invalid record[%d](int) Column %s(%d), valFrom=(%s), "
                        "valTo=(NULL)\n",
                        record, name, number, Number(from, kind).c_str());
                    return false;
                }
                if (from.null) {
                    std::printf(
                        "Found Invalid record[%d](char) Column %s(%d), valFrom=(NULL), "
                        "valTo=(%s)\n",
                        record, name, number, Number(to, kind).c_str());
                    return false;
                }
                if (Equal(from, to, kind)) return true;
                std::printf("Found Invalid record[%d](int) Column %s(%d), valFrom=%s, valTo=%s\n",
                            record, name, number, Number(from, kind).c_str(),
                            Number(to, kind).c_str());
                return false;
            }
            case ValueKind::kReal:
            case ValueKind::kDecimal: {
                if (to.null) {
                    std::printf(
                        "Found Invalid record[%d](double) Column %s(%d), valFrom=(%s), "
                        "valTo=(NULL)\n",
                        record, name, number, Number(from, kind).c_str());
                    return false;
                }
                if (from.null) {
                    std::printf(
                        "Found Invalid record[%d](char) Column %s(%d), valFrom=(NULL), "
                        "valTo=(%s)\n",
                        record, name, number, Number(to, kind).c_str());
                    return false;
                }
                if (Equal(from, to, kind)) return true;
                std::string a = Number(from, kind);
                std::string b = Number(to, kind);
                if (a == b && kind == ValueKind::kReal) {
                    // Six decimals hide the difference: every digit then.
                    a = FormatText("%.17g", from.real);
                    b = FormatText("%.17g", to.real);
                }
                std::printf("Found Invalid record[%d](doub) Column %s(%d), valFrom=%s, valTo=%s\n",
                            record, name, number, a.c_str(), b.c_str());
                return false;
            }
            case ValueKind::kStamp: {
                if (to.null) {
                    std::printf(
                        "Found Invalid record[%d](stamp) Column %s(%d), to Stamp (NULL), "
                        "From Stamp:\n",
                        record, name, number);
                    PrintStamp(from);
                    std::printf("\n");
                    return false;
                }
                if (from.null) {
                    std::printf(
                        "Found Invalid record[%d](stamp) Column %s(%d), From Stamp (NULL), "
                        "To Stamp:\n",
                        record, name, number);
                    PrintStamp(to);
                    std::printf("\n");
                    return false;
                }
                if (Equal(from, to, kind)) return true;
                // A time, and a text that is no date (a zero date), as they were read.
                if (from.time || to.time || !from.typed || !to.typed) {
                    std::printf(
                        "Found Invalid record[%d](stamp) Column %s(%d), valFrom=(%s), "
                        "valTo=(%s)\n",
                        record, name, number, Shown(from.shown).c_str(), Shown(to.shown).c_str());
                    return false;
                }
                std::printf("Found Invalid record[%d](stamp) Column %s(%d), ", record, name,
                            number);
                PrintTimestamp(from.stamp);
                std::printf(", ");
                PrintTimestamp(to.stamp);
                std::printf("\n");
                return false;
            }
            default:
                LogError("Error: \"Unknown type\" %d", fromColumn.sqltype);
                return true;
        }
    }

  private:
    // The tag of a kind in the messages.
    static const char* Tag(ValueKind kind) {
        switch (kind) {
            case ValueKind::kWhole:
                return "int";
            case ValueKind::kReal:
            case ValueKind::kDecimal:
                return "doub";
            case ValueKind::kStamp:
                return "stamp";
            default:
                return "char";
        }
    }

    // A date or time stamp as the time-stamp record prints it; a time, or a text that is no
    // date (a zero date), as it was read, followed by a line end.
    static void PrintStamp(const Cell& cell) {
        if (cell.typed && !cell.time) {
            PrintTimestamp(cell.stamp);
        } else {
            std::printf("%s\n", Shown(cell.shown).c_str());
        }
    }

    // A number as the messages show it: whole numbers in full, reals with six decimals,
    // decimals and values that are no number as they were read.
    static std::string Number(const Cell& cell, ValueKind kind) {
        if (cell.typed && kind == ValueKind::kWhole) {
            return FormatText("%lld", static_cast<long long>(cell.whole));
        }
        if (cell.typed && kind == ValueKind::kReal) return FormatText("%f", cell.real);
        return Shown(cell.shown);
    }

    bool verbose_;
    int notNullWarnings_ = 0;
};

// The comparison of both entry points; created: the destination's descriptions when the
// converter made it, which its columns are held to instead of the source's.
void CompareTables(const std::string& sourceDsn, const std::string& sourceTableName,
                   const std::string& destinationDsn, const std::string& destinationTableName,
                   const std::string& filter, bool verbose, const TableData* created) {
    // Connections of their own, whose sessions read a TIMESTAMP as its UTC time.
    SQLrecord source(sourceDsn, SQLrecord::Connection::kOwn);
    SQLrecord destination(destinationDsn, SQLrecord::Connection::kOwn);
    UseUtcTimeZone(source);
    UseUtcTimeZone(destination);
    std::string sourceTable = QualifiedTableName(source, sourceTableName);
    std::string destinationTable = QualifiedTableName(destination, destinationTableName);
    std::string sourceText = source.quoteName(sourceTable);
    std::string destinationText = destination.quoteName(destinationTable);

    TableData from;
    TableData to;
    from.init(sourceDsn, sourceTable);
    to.init(destinationDsn, destinationTable);
    std::string reason;
    bool structure = created ? from.compare(to, verbose, &reason, ColumnMatch::kName) &&
                                   created->compare(to, verbose, &reason)
                             : from.compare(to, verbose, &reason);
    if (!structure) {
        std::printf("Validation Failed: Error in compareTableData\n");
        // Printed above already when verbose.
        if (!verbose) std::printf("%s", reason.c_str());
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

    // Each side's rows are read whole and put in one order of the source's key here: each
    // database would order texts by its own collation.
    int columns =
        std::min(from.maxCol, static_cast<int>(std::min(from.columns.size(), to.columns.size())));
    std::vector<int> key;
    for (const KeyDataObj& k : from.keys) {
        for (int i = 0; i < columns; ++i) {
            if (NormalizeName(from.columns[i].name, true) == NormalizeName(k.ColumnName, true)) {
                key.push_back(i);
            }
        }
    }
    if (key.empty()) {
        for (int i = 0; i < columns; ++i) key.push_back(i);
    }
    // Trailing blanks count in variable-length texts; where a fixed-length column takes part
    // they are padding.
    std::vector<bool> trimBlanks(columns);
    for (int i = 0; i < columns; ++i) {
        trimBlanks[i] = IsFixedLengthText(from.columns[i]) || IsFixedLengthText(to.columns[i]);
    }
    TableSide fromSide(source, from, from);
    TableSide toSide(destination, to, from);
    fromSide.open(sourceText, " " + filter + " ", columns, trimBlanks);
    toSide.open(destinationText, " ;", columns, trimBlanks);
    std::vector<Row> fromRows = fromSide.rows(key);
    std::vector<Row> toRows = toSide.rows(key);
    source.close();
    destination.close();
    if (verbose) std::printf("Validating...Need to Validate %lld records\n", sourceCount);
    ProgressLine progress;
    progress.show(FormatText("Progress: 0%% (0 of %lld) records Validated", sourceCount));

    Comparison comparison(verbose);
    long long compared = 0;  // records compared, the one that differed included
    long long sinceProgress = 0;
    bool mismatch = false;
    for (size_t r = 0; r < fromRows.size() && r < toRows.size() && !mismatch; ++r) {
        int record = static_cast<int>(compared + 1);
        for (int i = 0; i < columns; ++i) {
            if (!comparison.column(fromRows[r][i], toRows[r][i], fromSide.kind(i), from.columns[i],
                                   to.columns[i], i + 1, record)) {
                mismatch = true;
                break;
            }
        }
        ++compared;
        if (sinceProgress++ > sourceCount / 20) {
            int percent = sourceCount > 0
                              ? static_cast<int>(double(compared) / double(sourceCount) * 100 + 0.5)
                              : 100;
            progress.show(FormatText("Progress: %d%% (%lld of %lld) records Validated", percent,
                                     compared, sourceCount));
            sinceProgress = 0;
        }
    }
    // Rows that vanished between the count and the read.
    if (fromRows.size() != toRows.size()) mismatch = true;
    progress.erase();
    if (!mismatch) {
        std::printf("Success: %lld of %lld Records Validated                           \n",
                    sourceCount, destinationCount);
    } else {
        std::printf("Failure: %lld of %lld Records Validated                           \n",
                    compared, destinationCount);
    }
    std::fflush(stdout);
}

}  // namespace

void compareTableData(const std::string& sourceDsn, const std::string& sourceTable,
                      const std::string& destinationDsn, const std::string& destinationTable,
                      const std::string& filter, bool verbose) {
    CompareTables(sourceDsn, sourceTable, destinationDsn, destinationTable, filter, verbose,
                  nullptr);
}

void compareTableData(const std::string& sourceDsn, const std::string& sourceTable,
                      const std::string& destinationDsn, const std::string& destinationTable,
                      const std::string& filter, bool verbose, const TableData& created) {
    CompareTables(sourceDsn, sourceTable, destinationDsn, destinationTable, filter, verbose,
                  &created);
}
