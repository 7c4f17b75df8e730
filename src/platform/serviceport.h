#pragma once

// Port numbers from the system's services database (/etc/services and its equivalents).

#include <string>

// The TCP port of the named service (for example "mail"), or fallback when the database has
// no such entry. Thread-safe.
int ServicePort(const std::string& name, int fallback);
