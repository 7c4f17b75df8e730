#pragma once

// Copies every row of a table in one ODBC data source into an existing table of another (or
// the same) data source, column by column by name. Each value is fetched into a buffer that
// is at the same time the insert's bound parameter: no value ever enters statement text.
//
// Both sides get connections of their own. A SQLite source is read as the copy goes (holding
// its file's read lock until the copy ends) unless the destination writes to a file the
// source has open; then, as from other drivers, its rows are read whole first. SQLite rows
// are inserted in batches (SQLrecord::stageRow), every other driver's one at a time; the
// destination commits every 1,000 rows.
//
// Rows already present under the same key are passed over silently; other insert failures
// are logged per row and the copy goes on. A NULL bound for a NOT NULL column gets its type's
// default (a blank, 0, 1792-01-01). Progress, warnings and the result line go to standard
// output. Returns 0 when the copy ran to its end (its result line tells whether every row
// arrived), -1 when a column could not be bound or the source rows could not be counted.
// SQLexceptions of opening, counting, selecting and fetching reach the caller.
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
