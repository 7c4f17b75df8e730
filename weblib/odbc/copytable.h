#pragma once

// Copies every row of a table in one ODBC data source into an existing table of another (or
// the same) data source, column by column by name. Each value is fetched into a buffer that
// is at the same time the insert's bound parameter: no value ever enters statement text.
//
// Both sides get connections of their own. A SQLite source is read as the copy goes (holding
// its file's read lock until the copy ends) unless the destination writes to a file the
// source has open; then, as from other drivers, its rows are read whole first. Rows are
// inserted in batches where the driver gains by them (SQLrecord::stageRow); the destination
// commits every 1,000 rows.
//
// A row arrives as it is in the source or is not sent: a value that the destination column
// would not keep unchanged (ColumnFit: scale, fraction digits, float width, length, range, a
// real date, the members of an ENUM or SET, a YEAR, the D of DOUBLE(M,D), the form of a UUID,
// INET6 or INET4, an infinity; on SQLite the conversion of numeric affinity) refuses its row,
// logged. Numbers are read from the source as numbers (never as a driver's text, which may
// round a real), unsigned BIGINTs as unsigned. A SQLite column without a declared type keeps
// each value in the storage class it is sent in: each goes as what it is (an integer, a real,
// a text, a blob; another driver's decimal as the integer or real SQLite would make of it, or
// refused), and a blob goes as a blob into any SQLite column. On MySQL-family servers both
// sessions read and write a TIMESTAMP as its UTC time (UseUtcTimeZone), so that it arrives
// with its instant whatever the sessions' zones. A MySQL-family destination's session gets
// strict modes, so that the server refuses, rather than cuts, anything left, and keeps a 0 in
// an AUTO_INCREMENT column. Rows whose key (or
// another unique value) is there already are passed over, counted and logged (the first 20);
// rows the destination refuses otherwise, or does not take although its statement succeeded
// (by the statement's row count), are logged and counted; the copy goes on. A NULL bound for a NOT
// NULL column gets its type's default (a blank, 0, 1792-01-01), counted on the result line. A
// connection exception (state 08) or a failed commit ends the copy at once with "Copy: Failure:
// connection lost; N rows committed" and -1.
//
// "Copy: Success" only when every row was inserted, nothing was passed over, refused or left
// out, and the destination then holds exactly as many rows as the source gave. Progress,
// warnings, one line per kind of row not copied (or, when every row went in, one that says how
// many rows the destination holds beside them) and the result line go to standard output.
// Returns 0 when the copy ran to its end (its result line tells whether every row arrived),
// -1 when a column cannot be copied (its type carries no value, as binary columns, or its name
// cannot be written into a statement, or two columns share it: one line naming the column,
// before any row), the source rows could not be counted or the connection was lost. SQLexceptions
// of opening, counting, selecting and fetching reach the caller.
//
// filter is a condition text of the calling program appended to the source's queries (with
// a blank in front, for example " where tdrri > 5"); never built from outside input. Table
// names must be plain or schema-qualified identifiers. sleepEvery > 0 pauses 1000 ms after
// every sleepEvery-th row.

#include <functional>
#include <string>

int CopyTable(int sleepEvery, const std::string& sourceDsn, const std::string& sourceTable,
              const std::string& destinationDsn, const std::string& destinationTable,
              const std::string& filter, bool validate, bool verbose);
int CopyTable(const std::string& sourceDsn, const std::string& sourceTable,
              const std::string& destinationDsn, const std::string& destinationTable,
              const std::string& filter, bool validate, bool verbose);
int CopyTable(const std::string& sourceDsn, const std::string& sourceTable,
              const std::string& destinationDsn, const std::string& destinationTable, bool validate,
              bool verbose);
int CopyTable(const std::string& sourceDsn, const std::string& sourceTable,
              const std::string& destinationDsn, const std::string& destinationTable);
int CopyTable(int sleepEvery, const std::string& sourceDsn, const std::string& sourceTable,
              const std::string& destinationDsn, const std::string& destinationTable);

// The pause between rows; tests replace it (an empty function restores the real sleep).
void SetCopyTablePause(std::function<void(int milliseconds)> pause);
