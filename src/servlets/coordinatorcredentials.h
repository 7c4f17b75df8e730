#pragma once

// The building coordinators who may log in to the coordinator pages, and what the server keeps
// to check them.
//
// The credentials live in the file "coordinators" in the data folder (mode 0600, never under
// the web root), one line per coordinator: "<user>\t<salt>\t<digest>", where salt is 32
// lower-case hex digits from the operating system's random source and digest is
// MD5Hex(salt + password). The password itself is never stored, logged or sent: the login
// page's script computes the same digest from the salt it is given and the password typed, and
// answers the challenge with LoginResponse(challenge, digest). There is no built-in user; an
// operator adds coordinators with AddCoordinatorFromStream (the program's command-line switch).
//
// User names are 1 to 64 characters of letters, digits, blanks, ".", "_" and "-", compared
// exactly. A password is 1 to 256 bytes without line ends.
//
// Threads: any thread. The file is read afresh on every lookup (a coordinator added while the
// server runs can log in at once); a write replaces the file in one rename.

#include <iosfwd>
#include <optional>
#include <string>

struct CoordinatorCredential {
    std::string user;
    std::string salt;
    std::string digest;
};

// "<data folder>/coordinators".
std::string CoordinatorCredentialsPath();

// Whether the text may be a coordinator's user name.
bool IsValidCoordinatorName(const std::string& user);

// The credential of the user from the file at path, or nothing (no such user, no file, or an
// unreadable file, which is logged).
std::optional<CoordinatorCredential> FindCoordinator(const std::string& user,
                                                     const std::string& path);

// Adds the user, or gives an existing one a new salt and digest, in the file at path. The file
// is written anew with mode 0600. False (and an ERROR line naming the user only) on an invalid
// name or password, no random bytes, or a write failure; the old file is then left as it was.
bool SetCoordinatorPassword(const std::string& user, const std::string& password,
                            const std::string& path);

// The salt the login page digests the password with. For a known user its stored salt; for
// any other name a salt derived from the name and a random secret of this process, so that the
// answer does not tell which names are coordinators.
std::string LoginSaltFor(const std::string& user, const std::string& path);

// The response the login page must post: MD5Hex(challenge + digest), lower-case hex.
std::string LoginResponse(const std::string& challenge, const std::string& digest);

// Compares two texts in time that depends only on their lengths, not on where they differ.
bool ConstantTimeEquals(const std::string& a, const std::string& b);

// The program's switch for adding a coordinator: reads the password from the first line of in
// (standard input; a trailing CR is dropped), stores it for user in the file at path and
// writes one line to out saying what happened. Returns the process exit code: 0 on success,
// 1 on failure.
int AddCoordinatorFromStream(const std::string& user, std::istream& in, std::ostream& out,
                             const std::string& path);
