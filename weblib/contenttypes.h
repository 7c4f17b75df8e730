#pragma once

// The table of content types by file extension used for static files, and the extension
// rule of the file sender.
//
// The table is constant data, readable from any thread.

#include <string>

struct ContentTypeRow {
    const char* type;       // for example "image/gif"
    const char* extension;  // with its leading ".", for example ".gif"
};

// 85 rows searched in order (the first matching row wins, so later repetitions of an
// extension are never reached), then a row of two empty texts that ends the table.
extern const ContentTypeRow gContentTypes[];

// The extension of a request path: the characters after the last "." that follows the
// path's first character, with a leading "."; the first character itself is never part of
// it. A path ending in "." gives "."; a path without such a "." gives "." followed by all of
// the path but its first character.
std::string PathExtension(const std::string& path);

// The type of the first row whose extension equals extension ignoring letter case;
// "text/html" when none does.
const char* FindContentType(const std::string& extension);
