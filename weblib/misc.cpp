/*
 * Copies, names, removes and checks files, formats and edits text, and compares digests and time
 * stamps, mostly as free functions that keep nothing between calls. The one lasting state is a
 * random generator per thread; file names and digit strings both draw from it through a single
 * bounded helper. Random file creation builds on the name search, which builds on the existence
 * test, and the final word on whether a name is free belongs to the exclusive open. File
 * operations that report a result log the failure first and then return a negative number, so
 * callers need only test the value.
 */
#include "weblib/misc.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "platform/osrandom.h"
#include "weblib/logger.h"
#include "weblib/md5.h"

namespace {

const size_t kCopyBlockSize = 32768;
const char kFileNameAlphabet[] = "abcdefghijklmnopqrstuvwxyz1234567890";
const int kFileNameLength = 8;
const int kNonceNumbers = 16;
const int kNonceNumberMax = 32767;

// The lambda runs once per thread, on that thread's first draw, and the reference stays valid
// until the thread ends. Because no two threads touch the same generator, no lock is needed; the
// reference must not be handed to another thread.
std::mt19937_64& ThreadGenerator() {
    thread_local std::mt19937_64 generator = [] {
        uint64_t seed[4];
        if (!OsRandomBytes(seed, sizeof seed)) {
            // Without the kernel's source, the clocks and the thread still give every thread
            // and run its own sequence.
            seed[0] = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
            seed[1] = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
            seed[2] = std::hash<std::thread::id>()(std::this_thread::get_id());
            seed[3] = uint64_t(getpid());
        }
        // seed_seq keeps only 32 bits of each value it is given, so every 64-bit seed word is
        // passed as a low and a high half; passing the four words whole would drop half of the
        // seed.
        std::seed_seq sequence{
            uint32_t(seed[0]), uint32_t(seed[0] >> 32), uint32_t(seed[1]), uint32_t(seed[1] >> 32),
            uint32_t(seed[2]), uint32_t(seed[2] >> 32), uint32_t(seed[3]), uint32_t(seed[3] >> 32)};
        return std::mt19937_64(sequence);
    }();
    return generator;
}

// Gives 0 to bound - 1, each equally likely. The distribution includes both its ends, hence the
// subtraction, and bound must be at least 1.
int RandomBelow(int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(ThreadGenerator());
}

// Opens the target like fopen(path, "wb") would, but a file it creates is private.
FILE* OpenTarget(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        // close may change errno, and CopyFileContents logs errno after this returns, so the
        // reason fdopen failed is kept across the close.
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return file;
}

}  // namespace

int CopyFileContents(const std::string& source, const std::string& target, int pauseMs) {
    LogInfo("Task: \"Copying %s -> %s\"", source.c_str(), target.c_str());
    // The source is opened before the target, so a source that cannot be read leaves an existing
    // target untruncated. The "e" keeps the descriptor out of programs started by exec.
    FILE* in = std::fopen(source.c_str(), "rbe");
    if (!in) {
        LogError("Error: \"Unable to open %s (Errno: %d).\"", source.c_str(), errno);
        return -1;
    }
    FILE* out = OpenTarget(target);
    if (!out) {
        LogError("Error: \"Unable to open %s (Errno: %d).\"", target.c_str(), errno);
        std::fclose(in);
        return -1;
    }
    std::string block(kCopyBlockSize, '\0');
    int result = 0;
    for (;;) {
        size_t got = std::fread(&block[0], 1, block.size(), in);
        if (got > 0) {
            if (std::fwrite(block.data(), 1, got, out) < got) {
                LogError("Error: \"Unable to write to %s.\"", target.c_str());
                result = -1;
                break;
            }
            if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        // A short read means the end of the file or an error, and only ferror tells them apart. A
        // source of 65536 bytes gives two full blocks and then a read of 0, which ends the loop
        // without a write or a pause.
        if (got < block.size()) {
            if (std::ferror(in)) {
                LogError("Error: \"%s\"", std::strerror(errno));
                result = -1;
            }
            break;
        }
    }
    std::fclose(in);
    // Buffered bytes are written by the close; losing them is a failed write too.
    if (std::fclose(out) != 0 && result == 0) {
        LogError("Error: \"Unable to write to %s.\"", target.c_str());
        result = -1;
    }
    return result;
}

std::string MakeRandomFileName(const std::string& folder, const std::string& extension) {
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    for (;;) {
        std::string path = prefix;
        for (int i = 0; i < kFileNameLength; ++i) {
            // sizeof counts the closing NUL of the alphabet, so 1 is taken off: 37 - 1 = 36 gives
            // indexes 0 to 35, and the NUL can't get into a name.
            path += kFileNameAlphabet[RandomBelow(sizeof kFileNameAlphabet - 1)];
        }
        path += '.';
        path += extension;
        if (!PathExists(path)) return path;
    }
}

// Formats twice: the first pass writes nothing and only measures, the second fills a string of
// exactly that length. A negative length, which reports a format error, gives an empty text.
std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and the original stays fresh
    // for the second pass.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size passed is one more than the text, since vsnprintf counts the closing NUL; that NUL
    // lands on the terminator the string already holds.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

std::string WithoutLineEnd(const std::string& line) {
    size_t end = line.find_last_not_of("\r\n");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// For the bytes 61 C3 A9 and a limit of 2, text[2] is A9, a continuation byte, so end steps back
// to 1, where C3 starts the sequence. The result is the single byte 61. Reading text[limit] is in
// range because shorter texts have already returned.
std::string CutUtf8(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    size_t end = limit;
    // Step back over continuation bytes to the start of the sequence that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

bool PathExists(const std::string& path) {
    struct stat info;
    // Any lstat failure counts as absent, including a folder that may not be searched. A false
    // result is therefore no promise that a create will succeed.
    return lstat(path.c_str(), &info) == 0;
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

std::string DigestHex(const unsigned char digest[16]) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte goes first and both halves are written even when zero, so 0x0A
        // becomes "0a" and the length stays at 32.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

std::string ToLowerCopy(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

void TimeToTimestamp(TimestampRecord& stamp, time_t when) {
    struct tm local;
    std::memset(&local, 0, sizeof local);
    localtime_r(&when, &local);
    // struct tm counts years from 1900 and months from 0: January 2024 arrives as 124 and 0 and is
    // stored as 2024 and 1. The other fields are copied as they are.
    stamp.year = static_cast<int16_t>(local.tm_year + 1900);
    stamp.month = static_cast<uint16_t>(local.tm_mon + 1);
    stamp.day = static_cast<uint16_t>(local.tm_mday);
    stamp.hour = static_cast<uint16_t>(local.tm_hour);
    stamp.minute = static_cast<uint16_t>(local.tm_min);
    stamp.second = static_cast<uint16_t>(local.tm_sec);
    stamp.fraction = 0;
}

std::string MD5Hex(const std::string& text) {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, text.data(), text.size());
    unsigned char digest[16];
    MD5Final(digest, &context);
    return DigestHex(digest);
}

std::string RandomDigitString() {
    std::string digits;
    for (int i = 0; i < kNonceNumbers; ++i) {
        // The bound is one past the maximum so that 32767 itself can be drawn. Numbers are not
        // padded, so 7 followed by 12 adds "712" and the total length varies.
        digits += std::to_string(RandomBelow(kNonceNumberMax + 1));
    }
    return digits;
}

namespace {

// The name carries its own slash and is appended straight to the folder, so an empty folder means
// the root folder here, not the working folder as in MakeRandomFileName.
const char kDbUpdateFileName[] = "/dbupdate";
const long kSecondsPerDay = 86400;
const int kDeleteReportEvery = 1000;

std::string FolderChild(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

int CreateDbUpdateFile(const std::string& folder) {
    std::string path = folder + kDbUpdateFileName;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogError("Error: \"Couldn't create dbupdate file\"");
        return -1;
    }
    close(fd);
    LogInfo("Task: \"Created new dbupdate file\"");
    return 0;
}

int RemoveDbUpdateFile(const std::string& folder) {
    std::string path = folder + kDbUpdateFileName;
    if (unlink(path.c_str()) != 0) {
        LogError("Error: \"Unable to delete dbupdate file %s\nerrno=%d\"", path.c_str(), errno);
        return -1;
    }
    LogInfo("Task: \"Removed dbupdate file\"");
    return 0;
}

int CheckDirectory(const std::string& path) {
    struct stat info;
    // stat follows links, so a link to a folder passes as a folder. Every stat failure is logged
    // as a missing path, whatever its cause.
    if (stat(path.c_str(), &info) != 0) {
        LogError("Error: \"%s doesn't exist\"", path.c_str());
        return -1;
    }
    if (S_ISDIR(info.st_mode)) return 0;
    LogError("Error: \"%s isn't a directory\"", path.c_str());
    return -1;
}

void DeleteOldFiles(const std::string& folder, int days, bool verbose) {
    // With 31 days the cutoff lies 31 * 86400 = 2678400 seconds back. An entry written exactly at
    // the cutoff is kept, as the test below is strict.
    time_t cutoff = time(nullptr) - static_cast<time_t>(days) * kSecondsPerDay;
    int searched = 0;
    int deleted = 0;
    DIR* listing = opendir(folder.c_str());
    if (listing) {
        while (struct dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string path = FolderChild(folder, name);
            struct stat info;
            // lstat judges a link by its own age, and unlink then removes the link, not what it
            // points to. An entry that lstat cannot read is left in place but still counted as
            // searched.
            if (lstat(path.c_str(), &info) == 0 && info.st_mtime < cutoff) {
                LogInfo("\"Deleting %s\"", name.c_str());
                if (unlink(path.c_str()) != 0) {
                    LogError("Error: \"Deleting %s errno=%d", path.c_str(), errno);
                } else {
                    ++deleted;
                }
            }
            ++searched;
            if (verbose && searched % kDeleteReportEvery == 0) {
                LogInfo("Searched %d files Deleted %d files", searched, deleted);
            }
        }
        closedir(listing);
    }
    if (verbose) LogInfo("Searched %d files Deleted %d files", searched, deleted);
}

int UnimplementedFileOperation(const std::string& first, const std::string& second) { return -3; }

std::string MakeRandomFile(const std::string& folder, const std::string& extension, bool create) {
    for (;;) {
        std::string path = MakeRandomFileName(folder, extension);
        // Without create the path is only a suggestion: nothing reserves it, and another process
        // may take it before the caller does.
        if (!create) return path;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        // Another process took the name between the look and the create: draw again.
        if (errno == EEXIST) continue;
        LogError("Unable to create ranfile file %s\nerrno=%d", path.c_str(), errno);
        return path;
    }
}

// -1 stands for "not given", and a precision without a width is ignored. Precision sets the least
// number of digits: value 7, width 5, precision 3 gives two blanks and "007".
std::string FormatInt(int value, int width, int precision) {
    if (width == -1) return FormatText("%d", value);
    if (precision == -1) return FormatText("%*d", width, value);
    return FormatText("%*.*d", width, precision, value);
}

std::string IntToString(int value) { return FormatInt(value); }

std::string FormatFloat(float value, int width, int precision) {
    return FormatDouble(static_cast<double>(value), width, precision);
}

std::string FormatDouble(double value, int width, int precision) {
    if (width == -1) return FormatText("%f", value);
    // A precision of -1 needs no branch of its own, because printf treats a negative precision as
    // left out and uses six decimals: 1.5 with width 10 gives two blanks and "1.500000".
    return FormatText("%*.*f", width, precision, value);
}

std::string& ToLower(std::string& text) {
    if (text.empty()) return text;
    // ToLowerCopy converts past a NUL, so the cut has to happen first. Without a NUL, find gives
    // npos and substr takes the whole text.
    text = ToLowerCopy(text.substr(0, text.find('\0')));
    return text;
}

std::string& ToUpper(std::string& text) {
    if (text.empty()) return text;
    // find gives npos, the largest size_t, when there is no NUL, so min then picks the current
    // size and nothing is cut.
    text.resize(std::min(text.size(), text.find('\0')));
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string& RemoveBlanks(std::string& text) {
    // remove only moves the kept characters forward and returns their new end; erase then cuts the
    // leftover tail.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

char* TrimRight(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
    return text;
}

std::vector<std::string> SortNames(std::vector<std::string> names) {
    // The stable sort keeps names that differ only in case in the order they came: "b", "A", "a"
    // becomes "A", "a", "b".
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

std::string Rot13(const std::string& text) {
    std::string rotated = text;
    for (char& c : rotated) {
        if (c >= 'a' && c <= 'z') {
            // The remainder wraps the second half of the alphabet: 'n' is 13, 13 + 13 = 26, and 26
            // % 26 = 0 gives 'a'. Applying the function twice restores the text.
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>('A' + (c - 'A' + 13) % 26);
        }
    }
    return rotated;
}

int CompareTimestamps(const TimestampRecord& a, const TimestampRecord& b) {
    // Comparing instead of subtracting keeps the result at -1, 0 or 1 and cannot wrap around for
    // the unsigned fields. The generic lambda serves the three field types alike.
    auto order = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    int fields[] = {order(a.year, b.year),        order(a.month, b.month),
                    order(a.day, b.day),          order(a.hour, b.hour),
                    order(a.minute, b.minute),    order(a.second, b.second),
                    order(a.fraction, b.fraction)};
    // The first field that differs decides, so the array must stay ordered from year down to
    // fraction: December 2023 against January 2024 gives -1 on the year, and the month is not
    // consulted.
    for (int result : fields) {
        if (result != 0) return result;
    }
    return 0;
}

bool EqualsInConstantTime(const std::string& a, const std::string& b) {
    // Every byte of the longer text is read whatever the contents.
    const size_t length = a.size() > b.size() ? a.size() : b.size();
    // Unequal lengths are recorded up front because the shorter text is padded with zeros below;
    // otherwise a text and the same text with a NUL byte added would compare as equal.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        // Differences are gathered with OR, so a bit once set stays set, and the loop has no early
        // exit that would show where the texts part.
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}
