#pragma once

// Small file, text, time and random helpers shared by the whole program.
//
// Every function may be called from any thread. The random texts come from a generator
// kept per thread and seeded from the operating system, so threads never share a sequence
// and runs never repeat one.

#include <cstdint>
#include <ctime>
#include <string>

// A database time stamp: local clock time split into its fields.
struct TimestampRecord {
    int16_t year;       // four digits
    uint16_t month;     // 1-12
    uint16_t day;       // 1-31
    uint16_t hour;      // 0-23
    uint16_t minute;    // 0-59
    uint16_t second;    // 0-60
    uint32_t fraction;  // always 0
};

// Copies source to target in blocks of 32768 bytes, sleeping pauseMs milliseconds after each
// block when pauseMs > 0. A new target is created with mode 0600; an existing one is
// truncated. Returns 0, or -1 after logging the failure; a failed copy leaves whatever part
// of the target was written, and a missing source creates no target.
int CopyFileContents(const std::string& source, const std::string& target, int pauseMs);

// A path "<folder>/<8 random characters of a-z and 1-0>.<extension>" naming nothing that
// exists yet; the file is not created. A folder ending in "/" gets no second one; an empty
// folder gives a name relative to the working folder.
std::string MakeRandomFileName(const std::string& folder, const std::string& extension);

// Each character through the C library's lower-case conversion; the length stays.
std::string ToLowerCopy(const std::string& text);

// printf into a std::string of any length ("" when the format cannot be applied).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether text begins with prefix, comparing ASCII letters without regard to case.
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

// The line without its trailing CR and LF characters.
std::string WithoutLineEnd(const std::string& line);

// Whether something (a file, a folder, a dangling link) exists at the path.
bool PathExists(const std::string& path);

// The 16 bytes of a digest as 32 lower-case hexadecimal digits.
std::string DigestHex(const unsigned char digest[16]);

// The text without leading and trailing blanks (code 32 only; tabs and line ends stay).
std::string Trim(const std::string& text);

// Fills stamp with the local clock time of when (daylight saving applied); fraction is 0.
void TimeToTimestamp(TimestampRecord& stamp, time_t when);

// The MD5 digest of the text's bytes as 32 lower-case hexadecimal digits.
std::string MD5Hex(const std::string& text);

// The nonce of a score event: 16 random numbers of 0..32767, each in decimal, joined
// without separators (16 to 80 digits).
std::string RandomDigitString();
