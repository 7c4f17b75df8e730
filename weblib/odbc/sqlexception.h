#pragma once

// The one exception type of the ODBC layer.
//
// The layer always throws a pointer to an SQLexception made with new; whoever catches it
// owns it and deletes it. The text never holds a password.

#include <string>

class SQLexception {
  public:
    SQLexception() = default;
    explicit SQLexception(const std::string& text) : message(text) {}

    std::string getMessage() const { return message; }
    void setMessage(const std::string& text) { message = text; }
    // True when the driver reported a duplicate key (see SQLrecord::fillException).
    bool isDuplicate() const { return duplicate; }
    // True when the driver reported a connection exception (SQL state class 08): the
    // connection is gone, and so is the work of its open transaction.
    bool isConnectionLost() const { return connectionLost; }

    std::string message;
    // The row status of a fetch that met a row error (5); 0 otherwise.
    int code = 0;
    bool duplicate = false;
    bool connectionLost = false;
};
