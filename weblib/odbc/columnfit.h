#pragma once

// Whether a value the table copier carries to a destination column arrives there unchanged.
//
// Most databases keep a value only within the limits of the column as the driver describes it:
// the digits and scale of a decimal, the fraction digits of a time stamp or a time, the width
// of a floating-point number, the length of a text in characters, the range of a whole
// number, a real date. Beyond them a MySQL-family server rounds, cuts or clamps with at most
// a warning, so those values are refused before they are sent.
//
// Some MySQL-family columns convert values that the description cannot tell them from: YEAR
// (described as a small whole number) reads 1 as 2001, ENUM and SET (described as CHAR) take
// a number for the index of a member and a member in any letter case, DOUBLE(M,D) and
// FLOAT(M,D) (described as plain reals) round to D digits, and UUID, INET6 and INET4
// (described as CHAR) give back their own form of a text ('0:0:0:0:0:0:0:1' as '::1'). Their
// declared type, as SHOW COLUMNS gives it, tells them apart: such a column takes only what it
// keeps as it is. No MySQL-family column holds an infinity.
//
// SQLite keeps whatever it is given, whatever the column's description says, with one
// exception: a column whose declared type gives it numeric affinity turns a text that reads as
// a number into that number (an integer where it is whole and fits 64 bits, else a double,
// which keeps about 16 digits). There the value must survive that conversion. Its driver
// describes a column without a declared type as a text; its declared type, as PRAGMA
// table_info gives it, tells it apart: such a column keeps each value in the storage class it
// is given (keepsEachKind), so the value must be given in its own.
//
// Plain values, safe on any thread.

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weblib/odbc/exactvalue.h"

class FieldData;

class ColumnFit {
  public:
    ColumnFit() = default;
    // destination as its driver describes it; dbms the driver's DBMS name; declared its
    // declared type where it is known ("enum('a','b')", "year(4)", "double(10,2)", on SQLite
    // "" for none).
    ColumnFit(const FieldData& destination, const std::string& dbms,
              const std::optional<std::string>& declared = std::nullopt);

    // Whether the value arrives unchanged. It is carried as the destination's kind carries
    // values: a 64-bit integer (kWhole), a double (kReal), else a text of length bytes; number
    // says whether it stands for a number (else a text must stay the same text). false with
    // the reason ("has 3 fraction digits; the column keeps 2") when it would change.
    bool fits(const void* data, SQLLEN length, bool number, std::string& reason) const;
    // Whether the column keeps each value in the storage class it is given (SQLite, no
    // declared type): an integer, a real, a text and a blob each stay what they are, so each
    // must be sent as what it is.
    bool keepsEachKind() const { return sqlite_ && affinity_ == Affinity::kBlob; }

  private:
    enum class Affinity { kText, kNumeric, kInteger, kReal, kBlob };
    static Affinity AffinityOf(const std::string& declaredType);

    bool sqliteKeeps(const void* data, SQLLEN length, bool number, std::string& reason) const;
    // Members kNone: not an ENUM or SET column.
    enum class Members { kNone, kEnum, kSet, kUnknown };
    void readDeclared(const std::string& declared);

    bool wholeFits(int64_t value, std::string& reason) const;
    bool realFits(double value, std::string& reason) const;
    bool decimalFits(const std::string& text, std::string& reason) const;
    // Whether a number's text has at most scale fraction digits and precision - scale before
    // the point (and no sign in an unsigned column).
    bool digitsFit(const std::string& text, size_t precision, int scale, std::string& reason) const;
    bool memberFits(std::string_view text, std::string& reason) const;
    bool formFits(std::string_view text, std::string& reason) const;
    bool stampFits(const std::string& text, std::string& reason) const;
    bool textFits(const char* text, size_t length, std::string& reason) const;

    ValueKind kind_ = ValueKind::kNone;
    bool sqlite_ = false;
    bool mysqlFamily_ = false;
    Affinity affinity_ = Affinity::kBlob;
    int sqltype_ = 0;
    size_t precision_ = 0;
    int scale_ = 0;
    bool unsigned_ = false;
    int wholeCType_ = SQL_C_SBIGINT;
    bool year_ = false;
    Members members_ = Members::kNone;
    std::vector<std::string> memberList_;
    // A column that gives back its own form of a text: kNone, or its type's form.
    enum class Form { kNone, kUuid, kInet6, kInet4 };
    Form form_ = Form::kNone;
    // The M and D of DOUBLE(M,D) and FLOAT(M,D); 0: none.
    size_t realPrecision_ = 0;
    int realScale_ = 0;
};

// Whether a DBMS name is MySQL's or MariaDB's; SQLite's.
bool IsMySqlFamily(const std::string& dbms);
bool IsSqlite(const std::string& dbms);

// The bytes a text buffer for a column of the DBMS needs: TextBufferBytes's, and the long-text
// size for a SQLite column its driver describes with the width it gives a declared type that
// names none (no type, "long varchar", "clob"; a "varchar(255)" alike), as SQLite keeps texts
// of any length there.
size_t TextBufferBytes(const FieldData& column, const std::string& dbms);

// A time of day or span as "[-]H:MM:SS[.fraction]": the hours without leading zeros, the
// fraction without trailing zeros, no sign on zero ("-01:00:00.500" -> "-1:00:00.5"), so that
// two texts of one time are equal. false when text is no time.
bool CanonicalTime(const std::string& text, std::string& canonical);
