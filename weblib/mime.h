#pragma once

// Taking a received mail file apart.
//
// DeMimeFile reads the sender from the "From:" header and writes the named parts of a
// multipart message into the working folder: 7bit parts as they are, quoted-printable parts
// decoded, base64 parts through the external decoder "uudeview" (run without a shell, with
// "-i" and "+o", on the whole mail file; its name is returned only when the decoder wrote
// that file, and the rest of the mail file is then left to the decoder).
//
// A part's file name comes from the mail, so it chooses no folder: only its last component
// (after "/" or "\") is used; an empty name, ".", ".." and names holding a NUL byte are
// refused, and a part's file is always created new (O_EXCL): an existing file is never
// overwritten. Header names are compared without regard to case; lines may end with CRLF
// or LF.
//
// Each call keeps its own decoding state, so calls may run on several threads at once (the
// written files share the working folder). Failures are logged at ERROR; nothing throws.

#include <string>
#include <vector>

// Decodes the mail file at path. Returns the names of the files written (relative to the
// working folder), in order; empty when the file cannot be opened or is not multipart.
// sender gets the text after "From:" (with its leading blank, without the line end) when
// the file has such a line, and is left alone otherwise.
std::vector<std::string> DeMimeFile(const std::string& path, std::string& sender);
