#pragma once

// The encoding of every query value the program puts into a URL (score events, pings, help
// messages, re-sends, chat, room commands).
//
// Letters, digits and "-", "_", ".", "*" are kept, a space becomes "+", and every other
// byte, those above 127 included, becomes "%" and two lower-case hex digits. The text ends
// at its first NUL byte. A pure function: safe on any thread at any time.

#include <string>

std::string UrlEncode(const std::string& text);
