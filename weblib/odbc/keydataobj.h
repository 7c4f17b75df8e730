#pragma once

// One primary-key column of a table, as the driver's primary-key catalog gives it. A plain
// value: copyable, compared field by field.

#include <cstdint>
#include <string>

class KeyDataObj {
  public:
    bool operator==(const KeyDataObj& other) const;

    // Whether this key column matches the other table's: table names (a "t" put before a
    // name that began with a non-letter is ignored), normalised column names and positions.
    // With verbose, the reason of a mismatch is printed on standard output; it is also
    // appended to reason when given.
    bool compare(const KeyDataObj& other, bool verbose, std::string* reason = nullptr) const;
    // Prints the non-empty fields on standard output.
    void print() const;

    std::string TableCatalog;
    std::string TableSchema;
    std::string TableName;
    std::string ColumnName;
    int16_t keySeq = 0;  // position within the key, from 1
    std::string keyName;
};
