#pragma once

// A room of the tests' own: builds score-event requests from the protocol as documented
// (SHA-1 over the nonce, the shared key and the fields, in base64), independently of the
// program's own request builder, and the reply the server must give.

#include <string>

namespace servlettest {

// The shared key the tests configure ("/Tournament/SharedKey").
inline constexpr char kTestSharedKey[] = "k3y0fth3t3stsz9q8w7e6r5t4y3u2i1o0pasdfghjkl";

struct EventFields {
    std::string bldgroom = "North 7";
    std::string key = "room-key-7";
    std::string tk = "tk-1";
    std::string tn = "Spring";
    std::string dn = "Senior";
    std::string rm = "Room 7";
    std::string rd = "1";
    std::string qn = "1";
    std::string e = "0";
    std::string n = "Eagles";
    std::string t = "0";
    std::string q = "0";
    std::string ec = "TN";
    std::string p1 = "";
    std::string p2 = "";
    std::string ts = "1300000000";
    std::string md5 = "0123456789abcdef0123456789abcdef";
    std::string nonce = "12345678901234567890";
};

// Every byte but letters and digits as %XX.
std::string PercentEncode(const std::string& text);
// The check value of the fields under key.
std::string CheckValue(const EventFields& fields, const std::string& key);
// "/scoreevent?bldgroom=...&s1s=..." with the check value under key.
std::string EventPath(const EventFields& fields, const std::string& key = kTestSharedKey);
// The same with s1s given as is.
std::string EventPathWithCheck(const EventFields& fields, const std::string& s1s);
// "sha1sum=" and the base64 SHA-1 of nonce and key, then "\n".
std::string ExpectedReply(const std::string& nonce, const std::string& key = kTestSharedKey);

}  // namespace servlettest
