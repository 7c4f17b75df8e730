#pragma once

// Two readings that start-up makes of the machine: the web server's port setting and whether
// the host is a developer's machine.
//
// Pure functions; any thread.

#include <string>

// The web server's port when the settings have none.
inline constexpr int kDefaultServerPort = 80;

// The port of the setting "/Http/Port": a decimal number from 0 (any free port) to 65535.
// An empty setting gives the default; anything else is logged ("Illegal web server port %s;
// using %d") and gives the default too.
int WebServerPort(const std::string& setting);

// Whether the host name begins with one of the developer host-name prefixes, compared without
// regard to case over the prefix's length.
bool IsDeveloperHost(const std::string& hostName);
