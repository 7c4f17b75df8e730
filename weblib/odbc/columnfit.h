#pragma once

// Whether a value the table copier carries to a destination column arrives there unchanged.
//
// Most databases keep a value only within the limits of the column as the driver describes it:
// the digits and scale of a decimal, the fraction digits of a time stamp or a time, the width
// of a floating-point number, the length of a text in characters, the range of a whole
// number, a real date. Beyond them a MySQL-family server rounds, cuts or clamps with at most
// a warning, so those values are refused before they are sent.
//
// SQLite keeps whatever it is given, whatever the column's description says, with one
// exception: a column whose declared type gives it numeric affinity turns a text that reads as
// a number into that number (an integer where it is whole and fits 64 bits, else a double,
// which keeps about 16 digits). There the value must survive that conversion.
//
// Plain values, safe on any thread.

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "weblib/odbc/exactvalue.h"

class FieldData;

class ColumnFit {
  public:
    ColumnFit() = default;
    // destination as its driver describes it; dbms the driver's DBMS name.
    ColumnFit(const FieldData& destination, const std::string& dbms);

    // Whether the value arrives unchanged. It is carried as the destination's kind carries
    // values: a 64-bit integer (kWhole), a double (kReal), else a text of length bytes; number
    // says whether it stands for a number (else a text must stay the same text). false with
    // the reason ("has 3 fraction digits; the column keeps 2") when it would change.
    bool fits(const void* data, SQLLEN length, bool number, std::string& reason) const;

  private:
    enum class Affinity { kText, kNumeric, kInteger, kReal, kBlob };
    static Affinity AffinityOf(const std::string& declaredType);

    bool sqliteKeeps(const void* data, SQLLEN length, bool number, std::string& reason) const;
    bool wholeFits(int64_t value, std::string& reason) const;
    bool realFits(double value, std::string& reason) const;
    bool decimalFits(const std::string& text, std::string& reason) const;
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
};

// Whether a DBMS name is MySQL's or MariaDB's; SQLite's.
bool IsMySqlFamily(const std::string& dbms);
bool IsSqlite(const std::string& dbms);
