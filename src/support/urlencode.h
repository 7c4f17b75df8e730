#pragma once

// The encoding of every query value the program puts into a URL (score events, pings, help
// messages, re-sends, chat, room commands).
//
// Letters, digits and "-", "_", ".", "*" are kept, a space becomes "+", and every other
// byte, those above 127 included, becomes "%" and two lower-case hex digits. The text ends
// at its first NUL byte. A pure function: safe on any thread at any time.

#include <string>

std::string UrlEncode(const std::string& text);

// The host part of a request's URL: the host encoded as above, except that the ":" before a
// port it is written with ("quiz-server:8080") is kept, so that the request reaches that port.
std::string UrlEncodeHost(const std::string& host);

// A file name as one segment of a link's path: letters, digits, "-", ".", "_", "~" and
// "!$&'()*+,;=@" are kept (a browser requests them as they are), every other byte, the blank,
// "%", "#", "?", "/", ":" and those above 127 included, becomes "%" and two lower-case hex
// digits. The text ends at its first NUL byte. Pure, any thread.
std::string UrlEncodePathSegment(const std::string& segment);
