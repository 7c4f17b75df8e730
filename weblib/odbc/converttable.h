#pragma once

// Copies one table from one ODBC data source to another, possibly of another database
// product: describes the source table, creates a table of the same structure (column types
// rebuilt from the ODBC descriptions) with its primary key in the destination, then copies
// the rows with CopyTable. The outcome is printed and logged; a destination table once
// created stays, also when a later step fails.
//
// Options: charToVarchar creates fixed-length texts under 254 characters as variable-length
// ones; defaultKey gives a DB2 destination a generated key column when the source has no
// primary key; validate compares the tables after a copy that ran (compareTableData with the
// table as created: the columns as the destination describes what was created, the values as
// the source holds them); dropExisting replaces a
// destination table of the same name; verbose prints each step. SQLexceptions of opening the
// destination and of the copy reach the caller (as pointers to delete).

#include <string>

void convertTable(const std::string& sourceDsn, const std::string& tableName,
                  const std::string& destinationDsn, bool charToVarchar, bool defaultKey,
                  bool validate, bool dropExisting, bool verbose);
