#pragma once

// The texts that MariaDB's UUID, INET6 and INET4 columns give back for a value they were sent,
// formatted as the server formats them: such a column keeps a text as it was sent only when
// it is already in this form ('6CCD780C-...' reads back as '6ccd780c-...', '0:0:0:0:0:0:0:1'
// as '::1').
//
// Each function reads text as the server reads a value of its type and writes that value's
// form into canonical; false when text is no value of the type. Plain functions, safe on any
// thread.

#include <string>
#include <string_view>

// 32 hex digits, hyphens between them allowed: lower case in groups of 8-4-4-4-12.
bool CanonicalUuid(std::string_view text, std::string& canonical);

// Four dotted numbers of 0 to 255: without leading zeros.
bool CanonicalInet4(std::string_view text, std::string& canonical);

// Eight groups of hex digits, "::" once for a run of zero groups, the last two groups perhaps
// in dotted form: lower-case groups without leading zeros, the longest run of zero groups
// (the first of runs as long, also a run of one group) written "::", and an IPv4-mapped
// (::ffff:a.b.c.d) or IPv4-compatible (::a.b.c.d) address with its last two groups dotted.
bool CanonicalInet6(std::string_view text, std::string& canonical);
