#pragma once

// Small file, text, time and random helpers shared by the whole program.
//
// Every function may be called from any thread. The random texts come from a generator
// kept per thread and seeded from the operating system, so threads never share a sequence
// and runs never repeat one.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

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

// The text cut to at most limit bytes, never in the middle of a UTF-8 sequence.
std::string CutUtf8(std::string_view text, size_t limit);

// Whether something (a file, a folder, a dangling link) exists at the path.
bool PathExists(const std::string& path);

// Milliseconds of the monotonic clock (for waits and ages, not for dates).
int64_t SteadyMs();

// Makes the creation, removal or renaming of a file in the folder durable (fsync of the
// folder); a failure is not reported, the file itself being whole either way.
void SyncFolder(const std::string& folder);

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

// Audit-level log entry, written like the other levels (the caller includes weblib/logger.h).
#define LogAudit(...) LogMessageAt("AUDIT", __FILE__, __LINE__, __VA_ARGS__)

// Creates "<folder>/dbupdate" empty (truncated when present, never through a link, mode
// 0600). 0, or -1 after logging.
int CreateDbUpdateFile(const std::string& folder);
// Removes "<folder>/dbupdate". 0, or -1 after logging the path and errno.
int RemoveDbUpdateFile(const std::string& folder);
// 0 when path is a folder; -1 after logging when it is missing or something else.
int CheckDirectory(const std::string& path);
// Removes every entry of folder last written more than days days ago ("." and ".." aside);
// each deletion and each failure is logged, and with verbose a running count every 1000
// entries and at the end. Sub-folders cannot be removed this way and are logged as failures.
void DeleteOldFiles(const std::string& folder, int days = 31, bool verbose = false);
// A placeholder for file operations this library does not offer: always -3.
int UnimplementedFileOperation(const std::string& first, const std::string& second);
// A fresh random path as MakeRandomFileName gives it. With create, the file is made empty
// (O_EXCL, no link followed, mode 0600; a name taken meanwhile is replaced by another); a
// failure is logged and the path is returned all the same.
std::string MakeRandomFile(const std::string& folder, const std::string& extension, bool create);

// Decimal text of value ("%d"); with a width "%<width>d", with both "%<width>.<precision>d".
std::string FormatInt(int value, int width = -1, int precision = -1);
std::string IntToString(int value);
// "%f", or "%<width>.<precision>f" when a width is given.
std::string FormatFloat(float value, int width = -1, int precision = -1);
std::string FormatDouble(double value, int width = -1, int precision = -1);

// In place: the text up to its first NUL, with A-Z (a-z) changed; returns the text.
std::string& ToLower(std::string& text);
std::string& ToUpper(std::string& text);
// In place: every blank (code 32) removed; other white space stays.
std::string& RemoveBlanks(std::string& text);
// In place: the trailing blanks of a NUL-terminated string cut off; returns text.
char* TrimRight(char* text);
// The names in ascending order, letter case ignored.
std::vector<std::string> SortNames(std::vector<std::string> names);
// Letters rotated by 13 places (case kept); every other byte unchanged.
std::string Rot13(const std::string& text);
// -1, 0 or 1 comparing year, month, day, hour, minute, second, fraction in turn.
int CompareTimestamps(const TimestampRecord& a, const TimestampRecord& b);

// Whether the two texts are equal, taking a time that depends only on their lengths, never on
// where they first differ; for comparing a received digest with the expected one.
bool EqualsInConstantTime(const std::string& a, const std::string& b);
