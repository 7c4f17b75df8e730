/*
 * Reads a table's columns and primary key from an ODBC data source, compares two such
 * descriptions, and builds SQL that recreates the table elsewhere. init opens the table with a
 * condition no row meets, takes the settings through loadFrom, gathers the columns and then asks
 * GetPrimaryKeys for the key. createDuplicate works from that result, so init has to come first:
 * it joins the columnDef texts into one create statement, adds the key and describes the new table
 * into the destination object. Driver errors arrive as SQLexception pointers that the catching
 * method must free; they are logged and become -1.
 */
#include "weblib/odbc/tabledata.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/odbc/columnfit.h"
#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/comparereport.h"
#include "weblib/odbc/exactvalue.h"
#include "weblib/odbc/sqlexception.h"
#include "weblib/odbc/sqlrecord.h"

namespace {

// These two sizes are only reservations; a table with more columns or keys makes the vectors grow.
const size_t kReservedColumns = 80;
const size_t kReservedKeys = 35;
const SQLULEN kCharToVarcharLimit = 254;
// The most fraction digits of a second a MySQL-family DATETIME or TIME keeps.
const int kMaxFractionDigits = 6;
// This tail brings its own leading comma and closes both the identity options and the column list,
// so it follows at least one definition and replaces the plain " );" ending.
const char kDefaultKeyEnd[] =
    ", DEFPRIMKEY INTEGER NOT NULL GENERATED ALWAYS AS IDENTITY (START WITH 1, INCREMENT BY "
    "1) ) ";

// The text of a bound text column with its trailing blanks cut; "" when NULL or unbound.
std::string TextOf(SQLrecord& cursor, const char* name) {
    // The indicator is checked apart from the buffer because a NULL value still has a buffer,
    // whose content then means nothing.
    SQLLEN indicator = 0;
    char* buffer = static_cast<char*>(cursor.getFieldBuffer(name, indicator));
    if (!buffer || indicator == SQL_NULL_DATA) return "";
    return TrimRight(buffer);
}

// A whole number from a bound column of any integer or floating buffer.
int64_t WholeOf(SQLrecord& cursor, const char* name) {
    FieldData* column = cursor.getField(name);
    void* buffer = cursor.getFieldBuffer(name);
    if (!column || !buffer) return 0;
    // The buffer is untyped, so the bound C type decides how it is read; a wrong cast would read
    // the wrong width. Doubles lose their fraction (2.9 gives 2), and a type not listed gives 0.
    switch (column->ctype) {
        case SQL_C_SBIGINT:
            return *static_cast<int64_t*>(buffer);
        case SQL_C_DOUBLE:
            return static_cast<int64_t>(*static_cast<double*>(buffer));
        case SQL_C_LONG:
            return *static_cast<int32_t*>(buffer);
        default:
            return 0;
    }
}

// Runs one statement of the converter on the cursor and closes it again.
void Run(SQLrecord& cursor, const std::string& table, const std::string& text) {
    // select is used here for create, drop and alter statements as well as queries. A driver error
    // leaves as an SQLexception pointer, which createDuplicate relies on to tell that the
    // statement failed.
    cursor.select(table, text);
    cursor.close();
}

// Takes ownership of the caught exception: the message is copied before the delete, so the pointer
// must not be used afterwards.
std::string Take(SQLexception* e) {
    std::string message = e->getMessage();
    delete e;
    return message;
}

}  // namespace

TableData::TableData() {
    columns.reserve(kReservedColumns);
    keys.reserve(kReservedKeys);
    // Besides supplying the words written into create statements, this map decides which columns
    // can be copied: for a type without an entry columnDef returns -1 and createDuplicate skips
    // the column. Dates and times appear under both their ODBC 2 and ODBC 3 codes, since a driver
    // may report either.
    SqlText2Type = {{SQL_CHAR, "Char"},
                    {SQL_VARCHAR, "Varchar"},
                    {SQL_LONGVARCHAR, "Long Varchar"},
                    {SQL_INTEGER, "Integer"},
                    {SQL_SMALLINT, "Smallint"},
                    {SQL_NUMERIC, "Numeric"},
                    {SQL_DECIMAL, "Decimal"},
                    {SQL_FLOAT, "Float"},
                    {SQL_REAL, "Real"},
                    {SQL_DOUBLE, "Double"},
                    {SQL_TIME, "Time"},
                    {SQL_TYPE_TIME, "Time"},
                    {SQL_DATE, "Date"},
                    {SQL_TYPE_DATE, "Date"},
                    {SQL_TIMESTAMP, "TimeStamp"},
                    {SQL_TYPE_TIMESTAMP, "TimeStamp"},
                    // Without these a column of 64-bit, small or yes/no numbers would be left
                    // out of the copy.
                    {SQL_BIGINT, "Bigint"},
                    {SQL_TINYINT, "Tinyint"},
                    {SQL_BIT, "Boolean"}};
}

// Only the first three characters count, so "DB2/LINUX" and "db2" match while "DB" does not.
bool TableData::IsDB2(const std::string& dbms) { return strncasecmp(dbms.c_str(), "DB2", 3) == 0; }

// Columns and keys are appended to what the object already holds, so it should be called on a
// fresh object; a second call would list each column twice.
int TableData::init(const std::string& dataSourceName, const std::string& tableName) {
    try {
        SQLrecord cursor(dataSourceName);
        // The condition is false for every row, so no data is fetched, yet the statement still has
        // a result set whose columns can be counted and described.
        cursor.select(tableName, "select * from " + cursor.quoteName(tableName) + " where 1=0");
        loadFrom(cursor);
        // ODBC numbers result columns from 1. Because undescribed columns are left out,
        // columns.size() can end up below maxCol, and positions in the vector may then differ from
        // these numbers.
        for (int number = 1; number <= maxCol; ++number) {
            std::unique_ptr<FieldData> column(cursor.describeColumn(number));
            // A column the driver cannot describe is left out.
            if (!column) continue;
            // GetPrimaryKeys lowers its names too; columnDef finds key columns with an exact
            // comparison, which would miss them if only one side were lowered.
            ToLower(column->name);
            columns.push_back(*column);
        }
        cursor.close();
    } catch (SQLexception* e) {
        LogError("Unable to init TableData\n%s", Take(e).c_str());
        return -1;
    }
    // A failure here does not fail init. If no key was gathered, the table is treated from then on
    // like one without a primary key.
    if (GetPrimaryKeys(tableName, dataSourceName) != 0)
        std::printf("Can;t get Key info, too bad...\n");
    return 0;
}

// The cursor must have an open result when this is called, because maxCol comes from it; the other
// fields are plain settings of the data source.
void TableData::loadFrom(SQLrecord& cursor) {
    DBMS = cursor.getDbmsName();
    Dsn = cursor.getDataSourceName();
    Schema = cursor.getSchema();
    TableN = cursor.getTableName();
    User = cursor.getUserId();
    Pass = cursor.getPassword();
    requireupd = cursor.requireupd;
    usegrave = cursor.usegrave;
    noPosUpdate = cursor.noPosUpdate;
    noPosDelete = cursor.noPosDelete;
    db2PosUpdate = cursor.db2PosUpdate;
    db2PosDelete = cursor.db2PosDelete;
    fixFieldNames = cursor.fixFieldNames;
    maxCol = cursor.numResultCols();
}

int TableData::GetPrimaryKeys(const std::string& tableName, const std::string& dataSourceName) {
    try {
        SQLrecord cursor(dataSourceName);
        cursor.GetPrimaryKeys(tableName);
        if (!cursor.isOpen()) return 0;  // a DB2 source without schema: printed already
        // Binding comes before the first fetch, since TextOf and WholeOf read the values from the
        // bound buffers by column name.
        cursor.bindAll();
        for (cursor.first(); !cursor.isEof(); cursor.next()) {
            KeyDataObj key;
            key.TableCatalog = TextOf(cursor, "table_cat");
            key.TableSchema = TextOf(cursor, "table_schem");
            key.TableName = TextOf(cursor, "table_name");
            // The name is normalised with the data source's own fixFieldNames setting before it is
            // lowered below.
            key.ColumnName = NormalizeName(TextOf(cursor, "column_name"), cursor.fixFieldNames);
            key.keySeq = static_cast<int16_t>(WholeOf(cursor, "key_seq"));
            key.keyName = TextOf(cursor, "pk_name");
            // The loop runs over pointers so that the five members themselves are lowered, not
            // copies of them.
            for (std::string* text : {&key.TableCatalog, &key.TableSchema, &key.TableName,
                                      &key.ColumnName, &key.keyName}) {
                ToLower(*text);
            }
            keys.push_back(key);
        }
        cursor.close();
    } catch (SQLexception* e) {
        LogError("Unable to Get Primary Keys\n%s", Take(e).c_str());
        return -1;
    }
    return 0;
}

// Names read before a driver error stay in the vector even though -1 is returned.
int ListTableNames(const std::string& dataSourceName, std::vector<std::string>& names) {
    try {
        SQLrecord cursor(dataSourceName);
        cursor.GetTableNames();
        if (!cursor.isOpen()) return 0;
        cursor.bindAll();
        for (cursor.first(); !cursor.isEof(); cursor.next()) {
            std::string name = TextOf(cursor, "table_name");
            names.push_back(ToLower(name));
        }
        cursor.close();
    } catch (SQLexception* e) {
        LogError("Unable to Get Table Names: %s\n", Take(e).c_str());
        return -1;
    }
    return 0;
}

// Works on the sizes of the column lists, not on maxCol, and accepts the extra column only at the
// end of the longer list. With 5 and 6 columns, the sixth being "defprimkey", n becomes 5 and the
// result is true; otherwise n is maxCol and the result false.
bool TableData::checkDefKey(const TableData& other, int& n, bool verbose) const {
    size_t a = columns.size();
    size_t b = other.columns.size();
    const TableData* bigger = nullptr;
    if (a == b + 1) {
        if (verbose) std::printf("checkDefKey: this is 1 bigger than obj\n");
        bigger = this;
    } else if (b == a + 1) {
        if (verbose) std::printf("checkDefKey: obj is 1 bigger than this\n");
        bigger = &other;
    } else {
        if (verbose) std::printf("checkDefKey: Neither is one bigger than the other\n");
        n = maxCol;
        return false;
    }
    // Normalising lets the name match the literal below, whichever of the two tables is the longer
    // one.
    std::string extra = NormalizeName(bigger->columns.back().name, true);
    if (verbose) std::printf("checkDefKey: extran col name = %s\n", extra.c_str());
    if (extra == "defprimkey") {
        if (verbose) std::printf("Warning: Ignoring Default Prim Key in comaprisons\n");
        // One less than the longer list is exactly the length of the shorter, so compare stays
        // within both.
        n = static_cast<int>(bigger->columns.size()) - 1;
        return true;
    }
    if (verbose) {
        std::printf("checkDefKey: Extra column is not defprimkey, something is seriously wrong\n");
    }
    n = maxCol;
    return false;
}

// Columns are compared by position, so the same columns in another order do not match. The checks
// run from cheap to detailed and stop at the first difference.
bool TableData::compare(const TableData& other, bool verbose, std::string* reason,
                        ColumnMatch match) const {
    CompareReport report(verbose, reason);
    int n = 0;
    bool defaultKey = checkDefKey(other, n, verbose);
    // A recognised default key makes the counts differ by one legitimately, so the count test is
    // skipped then.
    if (!defaultKey && maxCol != other.maxCol) {
        report.differ(
            FormatText("Number of Columns Does not Match (%d,%d)\n", maxCol, other.maxCol));
        return false;
    }
    if (columns.empty() || other.columns.empty()) {
        report.differ(FormatText("No Column Data (%d,%d)\n", columns.empty() ? 1 : 0,
                                 other.columns.empty() ? 1 : 0));
        return false;
    }
    for (int i = 0; i < n; ++i) {
        // n may be maxCol, which exceeds the list when a column could not be described. The bounds
        // tests keep the index valid and turn such a gap into a mismatch.
        bool same = static_cast<size_t>(i) < columns.size() &&
                    static_cast<size_t>(i) < other.columns.size() &&
                    columns[i].compare(other.columns[i], verbose, reason, match);
        if (!same) {
            report.differ(FormatText("Columns (%d) don;t match\n", i));
            return false;
        }
    }
    // The default key column exists in one table only, so the key lists would differ by design and
    // are not compared.
    if (!defaultKey) {
        if (keys.empty() && other.keys.empty()) {
            std::printf("Warning: No key data for either table\n");
        } else if (keys.empty() || other.keys.empty()) {
            // A key known on one side only is reported as a note and does not make the comparison
            // fail.
            report.note(FormatText("No Key Data (%d,%d)\n", keys.empty() ? 1 : 0,
                                   other.keys.empty() ? 1 : 0));
        } else {
            for (size_t i = 0; i < keys.size(); ++i) {
                if (i >= other.keys.size() || !keys[i].compare(other.keys[i], verbose, reason)) {
                    std::printf("Keys (%d) don;t match\n", static_cast<int>(i));
                    return false;
                }
            }
        }
    }
    report.note("Validation Success: TableData Matches.\n");
    return true;
}

void TableData::print() const {
    // Empty texts are left out of the line, while the flags below are printed even when they are
    // 0.
    if (!DBMS.empty()) std::printf("DBMS = %s, ", DBMS.c_str());
    if (!Dsn.empty()) std::printf("Dsn = %s, ", Dsn.c_str());
    if (!Schema.empty()) std::printf("Schema = %s, ", Schema.c_str());
    if (!TableN.empty()) std::printf("TableN = %s, ", TableN.c_str());
    if (!User.empty()) std::printf("User = %s, ", User.c_str());
    std::printf("requireupd=%d, ", requireupd);
    std::printf("usegrave=%d, ", usegrave);
    std::printf("noPosUpdate=%d, ", noPosUpdate);
    std::printf("noPosDelete=%d, ", noPosDelete);
    std::printf("db2PosUpdate=%d, ", db2PosUpdate);
    std::printf("db2PosDelete=%d, ", db2PosDelete);
    std::printf("fixFieldNames=%d\n", fixFieldNames);
    std::printf("maxCol = %d\n", maxCol);
    if (columns.empty()) {
        std::printf("No Column Data\n");
    } else {
        for (const FieldData& column : columns) column.print();
    }
    if (keys.empty()) {
        std::printf("No Key Data\n");
    } else {
        for (const KeyDataObj& key : keys) key.print();
    }
}

int TableData::FractionDigits(const FieldData& column) const {
    // SQLite describes no fraction digits but keeps whatever a time stamp's text holds.
    if (IsSqlite(DBMS)) return kMaxFractionDigits;
    // The scale is held between 0 and 6: a scale of 9 gives 6, a negative one gives 0, and 3 stays
    // 3.
    return std::min(std::max(column.scale, 0), kMaxFractionDigits);
}

// Builds name, type word, length or scale, type attributes and nullability in that order. Both
// refusals come before text is first touched, which is what leaves it unchanged on -1.
int TableData::columnDef(int i, std::string& text, bool charToVarchar, bool verbose,
                         bool removeBlanks, const std::string& quote, NameCase fold,
                         const std::string& destinationDbms) const {
    const FieldData& column = columns[i];
    // A name that could change the statement is never written into it.
    std::string name =
        QuoteIdentifier(NormalizeName(column.name, removeBlanks), quote, false, fold);
    // QuoteIdentifier hands back an empty name when it refuses one, and the column is then given
    // up rather than written unquoted.
    if (name.empty()) {
        if (verbose) std::printf("Column name (%d) cannot be written into a statement\n", i);
        return -1;
    }
    int type = column.sqltype;
    // Only the local type changes. With charToVarchar a Char of 10 becomes Varchar, while one of
    // 254 is already at the limit and stays Char.
    if (type == SQL_CHAR && column.precision < kCharToVarcharLimit && charToVarchar) {
        type = SQL_VARCHAR;
        if (verbose) std::printf("Warning: Converting Field (%d) from Char to Varchar\n", i);
    }
    auto word = SqlText2Type.find(type);
    if (word == SqlText2Type.end()) {
        if (verbose) std::printf("Type (%d) Not Found in SqlText2Type Map\n", type);
        return -1;
    }
    // A copy is taken because the MySQL-family cases below replace or extend the word, and the map
    // must keep its own.
    std::string typeWord = word->second;
    bool time = IsTimeType(type);
    bool stamp = type == SQL_TIMESTAMP || type == SQL_TYPE_TIMESTAMP;
    bool mysqlFamily = IsMySqlFamily(destinationDbms);
    // A MySQL-family TIMESTAMP of the source keeps an instant, which a DATETIME does not.
    bool instant =
        stamp && IsMySqlFamily(DBMS) && strcasecmp(column.typeName.c_str(), "timestamp") == 0;
    if (mysqlFamily && (time || stamp)) {
        // A new TIMESTAMP keeps 1970 to 2038 only, as an instant; DATETIME and TIME keep the
        // wall-clock time they are given, and both the fraction digits they are given.
        typeWord = instant ? "timestamp" : stamp ? "datetime" : "time";
        int digits = FractionDigits(column);
        if (digits > 0) typeWord += "(" + IntToString(digits) + ")";
    } else if (mysqlFamily && type == SQL_BIT) {
        // Its BOOLEAN is a TINYINT, a column of other numbers.
        typeWord = "bit(1)";
    } else if (mysqlFamily && type == SQL_REAL) {
        // Its REAL is a DOUBLE; FLOAT is the 4-byte float.
        typeWord = "float";
    }
    text += name + " " + typeWord;
    // The switch looks at the column's own type, not the converted one. Both character types take
    // a length, so a converted Char(10) is written as "Varchar(10)". A decimal of precision 10 and
    // scale 2 gives "Decimal(10,2)", with scale 0 just "Decimal(10)".
    switch (column.sqltype) {
        case SQL_CHAR:
        case SQL_VARCHAR:
            text += "(" + IntToString(static_cast<int>(column.precision)) + ")";
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // Without its scale a decimal column would round every value to a whole number.
            text += "(" + IntToString(static_cast<int>(column.precision));
            if (column.scale > 0) text += "," + IntToString(column.scale);
            text += ")";
            break;
        default:
            break;
    }
    if (IsMySqlFamily(destinationDbms)) {
        // Without them an unsigned column would refuse its upper half, and a text column would
        // take the database's default character set, which may hold no more than latin1.
        ValueKind kind = KindOfSqlType(column.sqltype);
        // BIT counts as a whole number by kind but is written as "bit(1)", which takes no sign
        // attribute, so it is excepted.
        bool number =
            (kind == ValueKind::kWhole && column.sqltype != SQL_BIT) || kind == ValueKind::kDecimal;
        // Both attributes belong to the data type in MySQL's grammar and so must be written before
        // the nullability.
        if (number && column.unsignedNumber) text += " unsigned";
        if (kind == ValueKind::kText) text += " character set utf8mb4";
    }
    // Only a definite "no nulls" counts; a column whose nullability the driver does not know is
    // treated as nullable unless it is part of the key.
    bool notNull = column.nullable == SQL_NO_NULLS;
    if (notNull) {
        text += " not null";
    } else {
        // A primary key cannot hold NULL, and the key is added by a later alter statement that
        // would be refused if one of its columns had been created nullable.
        for (const KeyDataObj& key : keys) {
            if (key.ColumnName == column.name) {
                if (verbose) {
                    std::printf("Field (%s) is Primary KEY and Must be Not Null\n",
                                column.name.c_str());
                }
                text += " not null";
                notNull = true;
            }
        }
    }
    // A TIMESTAMP is NOT NULL unless it says otherwise where the server keeps its old
    // defaults (explicit_defaults_for_timestamp off).
    if (mysqlFamily && instant && !notNull) text += " null";
    return 0;
}

int TableData::createDuplicate(TableData& dst, const std::string& dataSourceName,
                               bool charToVarchar, bool defaultKey, bool dropExisting,
                               bool verbose) {
    SQLrecord cursor(dataSourceName);
    try {
        std::string name = TableN;
        if (!cursor.getSchema().empty()) {
            // With a schema the name must start with a letter, so "1orders" becomes "t1orders"
            // before the schema and a dot go in front. The cast is needed because isalpha is
            // undefined for negative char values.
            if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) {
                std::string changed = "t" + name;
                std::printf(
                    "Warning: Converting Tablename from %s to %s (must start with alpha char)\n",
                    name.c_str(), changed.c_str());
                name = changed;
            }
            name = cursor.getSchema() + "." + name;
        }
        if (columns.empty()) {
            std::printf("Can;t Create Table: No Column Data\n");
            return -1;
        }
        std::string nameText = cursor.quoteName(name);
        bool removeBlanks = cursor.fixFieldNames;
        std::string definitions;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (verbose) {
                std::printf("Processing Column (%d of %d)\n", static_cast<int>(i + 1),
                            static_cast<int>(columns.size()));
            }
            std::string definition;
            // The quote, letter case and DBMS name come from the destination's cursor, because the
            // definition has to suit the database that will run it, not the source.
            if (columnDef(static_cast<int>(i), definition, charToVarchar, verbose, removeBlanks,
                          cursor.getIdentifierQuote(), cursor.identifierCase(),
                          cursor.getDbmsName()) != 0) {
                std::printf("Invalid Column (%d)-- Skipping\n", static_cast<int>(i + 1));
                // A column that cannot be written is left out and the copy goes on without it, so
                // success does not mean that every column was created.
                continue;
            }
            // The comma depends on the text gathered so far rather than on the index, so a skipped
            // first column leaves no leading comma.
            if (!definitions.empty()) definitions += ", ";
            definitions += definition;
        }
        // The identity column is added only when the source has no known key and the destination
        // is DB2; the same conditions choose the alter statement further down, and the two must
        // stay in step.
        bool generatedKey = keys.empty() && defaultKey && IsDB2(cursor.getDbmsName());
        std::string create = "create table " + nameText + " ( " + definitions;
        if (generatedKey) {
            if (verbose) std::printf("Warning: Creating Default Primary Key for DB2 Database\n");
            create += kDefaultKeyEnd;
        } else {
            create += " );";
        }
        if (verbose) std::printf("Create SQL stmt = %s\n", create.c_str());
        try {
            Run(cursor, name, create);
        } catch (SQLexception* e) {
            std::string message = Take(e);
            // Only a table that is already there is dropped; any other failure keeps what the
            // destination holds.
            bool exists = true;
            try {
                // Selecting from the table tests its existence without driver-specific error
                // codes. A probe that fails for whatever reason counts as "not there", which leads
                // to the error return and never to a drop.
                Run(cursor, name, "select * from " + nameText + " where 1=0");
            } catch (SQLexception* probe) {
                // The probe's message is of no interest, but the exception still has to be freed
                // here.
                delete probe;
                exists = false;
            }
            if (!dropExisting || !exists) {
                // The message logged is the one from the failed create, saved before the probe
                // ran.
                LogError("Unable to Convert Table\n%s", message.c_str());
                return -1;
            }
            std::printf("Warning: Deleting Already Existing Table\n");
            std::string drop = "drop table " + nameText + "  ";
            if (verbose) std::printf("Drop SQL stmt = %s\n", drop.c_str());
            Run(cursor, name, drop);
            if (verbose) std::printf("Create SQL stmt (part2) = %s\n", create.c_str());
            // The same statement is run again. If it fails this time, the outer catch reports it,
            // and the old table has already been dropped.
            Run(cursor, name, create);
        }

        // The key is added by a separate statement after the table exists, so its columns must
        // already be there under the same normalised names that columnDef wrote.
        if (!keys.empty()) {
            std::string keyColumns;
            for (size_t i = 0; i < keys.size(); ++i) {
                for (const KeyDataObj& same : keys) {
                    if (same.keySeq != keys[i].keySeq) continue;
                    keyColumns +=
                        cursor.quoteName(NormalizeName(same.ColumnName, removeBlanks), false);
                    if (i + 1 < keys.size()) keyColumns += ", ";
                }
            }
            std::string alter =
                "alter table " + nameText + " ADD PRIMARY KEY ( " + keyColumns + " );";
            if (verbose) std::printf("SqlBuf for Keys = %s\n", alter.c_str());
            Run(cursor, name, alter);
            if (verbose) std::printf("Keys Added Successfully\n");
        } else if (defaultKey && IsDB2(cursor.getDbmsName())) {
            if (verbose) std::printf("Adding default primary key\n");
            // DEFPRIMKEY is unquoted here as in the create statement, so the database folds both
            // to the same name.
            std::string alter = "alter table " + nameText + " ADD PRIMARY KEY ( " + " DEFPRIMKEY )";
            if (verbose) std::printf("SqlBuf for Keys = %s\n", alter.c_str());
            Run(cursor, name, alter);
            if (verbose) std::printf("Keys Added Successfully\n");
        } else if (defaultKey) {
            if (verbose) {
                std::printf("Cannot create default primary key: Database is not DB2 (%s)\n",
                            cursor.getDbmsName().c_str());
            }
            std::printf("Warning: No Primary Key Data\n");
        } else {
            std::printf("Warning: No Primary Key Data\n");
        }

        // loadFrom needs an open result to count columns, so the new table is opened again without
        // fetching rows.
        cursor.select(name, "select * from " + nameText + " where 1=0");
        if (verbose) std::printf("Success open Dup DB with 1=0\n");
        cursor.setTableName(name);
        dst.loadFrom(cursor);
        if (verbose) std::printf("Success load Table Data\n");
        // init appends, so dst should come in without columns or keys.
        if (dst.init(dataSourceName, name) != 0) {
            if (verbose) std::printf("Error Initializing Duplicate Table\n");
            cursor.close();
            return -1;
        }
        cursor.close();
        return 0;
    } catch (SQLexception* e) {
        LogError("Unable to Convert Table\n%s", Take(e).c_str());
        return -1;
    }
}
