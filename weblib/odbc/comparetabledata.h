#pragma once

// Checks that a table and its copy in another (or the same) ODBC data source hold the same
// data: the two descriptions, the row counts, then every row column by column in the order of
// the source's primary key (of all its columns when it has none), with a progress line and a
// one-line verdict on standard output. filter is a condition text of the calling program
// (for example " where tdrri > 5"), applied to the source only; it is never built from
// outside input. Table names must be plain or schema-qualified identifiers.
//
// Texts keep their trailing blanks unless a fixed-length (CHAR) column takes part. Dates, time
// stamps and times are read as text, as the copier carries them (so a zero date is itself,
// not NULL): times compared with their sign and every fraction digit, dates and time stamps
// as the ODBC time stamps they stand for, and a text that is no date as its text. Both sides
// read on connections of their own; a MySQL-family session reads a TIMESTAMP as its UTC time
// (UseUtcTimeZone), so that two instants never read alike. Values of SQLite, read with their
// storage class, differ when their classes do (5 and '5'; a text and a blob of its bytes), as
// a SQLite value does from another driver's of the other class (a number or a text). Descriptions
// that differ print "Validation Failed: Error in compareTableData" and, also without verbose,
// the reason. The verdict counts the records compared, the one that differed included.
//
// Returns nothing: the printed lines are the result. SQLexceptions of the ODBC layer reach
// the caller (as pointers to delete).

#include <string>

class TableData;

void compareTableData(const std::string& sourceDsn, const std::string& sourceTable,
                      const std::string& destinationDsn, const std::string& destinationTable,
                      const std::string& filter, bool verbose);

// The check of a table the converter created and filled. Its driver may describe a created
// column otherwise than the source's although every value arrives exactly (SQLite describes a
// FLOAT as a DOUBLE and a SMALLINT one digit wider; MariaDB a time stamp of SQLite with six
// fraction digits): so the destination's columns are held to the source's by name and number,
// and to created (the converter's reading of the table it made) by their whole descriptions.
// The counts and every value are then compared as above, each in the source column's kind.
void compareTableData(const std::string& sourceDsn, const std::string& sourceTable,
                      const std::string& destinationDsn, const std::string& destinationTable,
                      const std::string& filter, bool verbose, const TableData& created);
