/*
 * Keeps the coordinators as lines of three tab-separated fields and computes both sides of the
 * salted login digest. Every lookup and every change first loads the whole file through one
 * reader, which passes over lines that do not check out; a change then edits the list in memory
 * and writes all of it back. Such lines are therefore gone after the next successful change. Salts
 * and digests share one shape, 32 lower-case hex digits, and the reader relies on it. Only the
 * secret behind the made-up salts is held in memory between calls.
 */
#include "servlets/coordinatorcredentials.h"

#include <cerrno>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "platform/datafolder.h"
#include "platform/osrandom.h"
#include "platform/privatefile.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

constexpr char kFileName[] = "coordinators";
constexpr size_t kMaxUserLength = 64;
constexpr size_t kMaxPasswordLength = 256;
// 16 bytes give the 32 hex digits that IsHexDigest demands; with another size ReadAll would skip
// every entry written.
constexpr size_t kSaltBytes = 16;

bool RandomHex(size_t bytes, std::string& hex) {
    hex = OsRandomHex(bytes);
    return !hex.empty();
}

bool IsHexDigest(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Every well-formed line of the file; false when the file exists but cannot be read.
bool ReadAll(const std::string& path, std::vector<CoordinatorCredential>& all) {
    all.clear();
    std::ifstream file(path);
    if (!file) {
        // A file that does not exist counts as an empty list, so the first coordinator can be
        // added; any other open error fails, which keeps SetCoordinatorPassword from overwriting
        // entries it could not read.
        if (errno == ENOENT) return true;
        LogError("Unable to read coordinator file %s %d", path.c_str(), errno);
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        line = WithoutLineEnd(line);
        size_t first = line.find('\t');
        // Without a first tab, second becomes npos as well, so the one test below covers both
        // cases. A surplus tab ends up in the digest field, which IsHexDigest then refuses.
        size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        CoordinatorCredential entry{line.substr(0, first),
                                    line.substr(first + 1, second - first - 1),
                                    line.substr(second + 1)};
        if (IsValidCoordinatorName(entry.user) && IsHexDigest(entry.salt) &&
            IsHexDigest(entry.digest)) {
            all.push_back(entry);
        }
    }
    return true;
}

bool WriteAll(const std::string& path, const std::vector<CoordinatorCredential>& all) {
    std::string text;
    for (const CoordinatorCredential& entry : all) {
        // The fields need no escaping: a valid name holds neither tab nor line end, and the other
        // two are hex digits.
        text += entry.user + "\t" + entry.salt + "\t" + entry.digest + "\n";
    }
    return WritePrivateFile(path, text);
}

// Made at the first call and constant afterwards, so an unknown name gets the same salt each time
// it is asked for, just as a stored one does.
const std::string& ProcessSecret() {
    static const std::string secret = [] {
        std::string hex;
        if (!RandomHex(kSaltBytes, hex)) hex = RandomDigitString();
        return hex;
    }();
    return secret;
}

}  // namespace

std::string CoordinatorCredentialsPath() { return GetAppDataFolderCached() + "/" + kFileName; }

bool IsValidCoordinatorName(const std::string& user) {
    if (user.empty() || user.size() > kMaxUserLength) return false;
    for (char c : user) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == ' ' || c == '.' || c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

std::optional<CoordinatorCredential> FindCoordinator(const std::string& user,
                                                     const std::string& path) {
    std::vector<CoordinatorCredential> all;
    if (!IsValidCoordinatorName(user) || !ReadAll(path, all)) return std::nullopt;
    for (const CoordinatorCredential& entry : all) {
        // Case counts here: "Ann" does not find "ann". Of several lines with one name the first
        // wins.
        if (entry.user == user) return entry;
    }
    return std::nullopt;
}

bool SetCoordinatorPassword(const std::string& user, const std::string& password,
                            const std::string& path) {
    if (!IsValidCoordinatorName(user)) {
        LogError("Coordinator name not allowed");
        return false;
    }
    if (password.empty() || password.size() > kMaxPasswordLength ||
        password.find_first_of("\r\n") != std::string::npos) {
        LogError("Password for coordinator %s not allowed", user.c_str());
        return false;
    }
    std::vector<CoordinatorCredential> all;
    if (!ReadAll(path, all)) return false;
    CoordinatorCredential entry{user, "", ""};
    // A password change draws a new salt too, so even the same password gets a different digest.
    if (!RandomHex(kSaltBytes, entry.salt)) {
        LogError("Unable to read random bytes for coordinator %s", user.c_str());
        return false;
    }
    entry.digest = MD5Hex(entry.salt + password);
    bool replaced = false;
    for (CoordinatorCredential& old : all) {
        // The loop does not stop at the first match, so duplicate lines of a name all receive the
        // new entry and no old password lives on in one of them.
        if (old.user == user) {
            old = entry;
            replaced = true;
        }
    }
    if (!replaced) all.push_back(entry);
    if (!WriteAll(path, all)) {
        LogError("Unable to write coordinator file %s for %s", path.c_str(), user.c_str());
        return false;
    }
    LogInfo("Coordinator %s %s", user.c_str(), replaced ? "password changed" : "added");
    return true;
}

std::string LoginSaltFor(const std::string& user, const std::string& path) {
    if (std::optional<CoordinatorCredential> entry = FindCoordinator(user, path)) {
        return entry->salt;
    }
    return MD5Hex(ProcessSecret() + "\n" + user);
}

std::string LoginResponse(const std::string& challenge, const std::string& digest) {
    return MD5Hex(challenge + digest);
}

bool ConstantTimeEquals(const std::string& a, const std::string& b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    // With unequal lengths a is compared with itself, and the 1 already in diff decides. For "ab"
    // and "abc" both rounds add 0, diff stays 1 and the result is false; b is never indexed past
    // its end.
    const std::string& walk = a.size() == b.size() ? b : a;  // same loop length either way
    for (size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ walk[i]);
    }
    return diff == 0;
}

int AddCoordinatorFromStream(const std::string& user, std::istream& in, std::ostream& out,
                             const std::string& path) {
    if (!IsValidCoordinatorName(user)) {
        out << "A coordinator name is 1 to 64 letters, digits, blanks, '.', '_' or '-'.\n";
        return 1;
    }
    std::string password;
    std::getline(in, password);
    password = WithoutLineEnd(password);
    // Covers both an empty first line and input that ends at once.
    if (password.empty()) {
        out << "No password was given on standard input.\n";
        return 1;
    }
    bool stored = SetCoordinatorPassword(user, password, path);
    password.assign(password.size(), '\0');
    if (!stored) {
        out << "Unable to store the coordinator " << user << " in " << path << ".\n";
        return 1;
    }
    out << "Coordinator " << user << " stored in " << path << ".\n";
    return 0;
}
