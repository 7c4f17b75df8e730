#pragma once

// Whether a text typed as an e-mail address can be stored as one: "local@domain", one "@",
// both parts non-empty, no control character, blank or character that would end or split an
// address in a mail header or an SMTP command ("<", ">", ",", ";", ":", quotes, brackets,
// parentheses, backslash). The domain is dot-separated labels of letters, digits, "-" and
// bytes of UTF-8 letters, none empty. Pure; any thread.

#include <string>

bool IsValidEmailAddress(const std::string& address);
