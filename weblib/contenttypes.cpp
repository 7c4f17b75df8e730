/*
 * Gives the content type for a file extension, and cuts that extension out of a request path.
 * PathExtension returns its text with a leading ".", the form in which the table is keyed, so the
 * result can go straight into FindContentType. The rows of gContentTypes are the source of the
 * types; the first lookup turns them into a hash map that later lookups share and only read. An
 * extension without a row ends as "text/html", not as an error.
 */
#include "weblib/contenttypes.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "weblib/misc.h"

namespace {

const char kDefaultContentType[] = "text/html";

}  // namespace

// Among the typed rows, order matters only where an extension repeats: ".jpeg" and ".jpe" each
// appear twice, and the upper row counts. The row of empty texts must stay last, since Types stops
// at the first empty extension and would ignore rows behind it.
const ContentTypeRow gContentTypes[] = {
    {"application/java", ".class"},
    {"application/java", ".jar"},
    {"text/html", ".asp"},
    {"text/html", ".htm"},
    {"text/html", ".html"},
    {"image/gif", ".gif"},
    {"image/jpeg", ".jpg"},
    {"image/jpeg", ".jpeg"},
    {"image/jpeg", ".jpe"},
    {"text/css", ".css"},
    {"text/plain", ".txt"},
    {"application/binary", ".exe"},
    {"application/compress", ".z"},
    {"application/gzip", ".gz"},
    {"application/octet-stream", ".bin"},
    {"application/oda", ".oda"},
    {"application/pdf", ".pdf"},
    {"application/postscript", ".ai"},
    {"application/postscript", ".eps"},
    {"application/postscript", ".ps"},
    {"application/rtf", ".rtf"},
    {"application/x-bcpio", ".bcpio"},
    {"application/x-cpio", ".cpio"},
    {"application/x-csh", ".csh"},
    {"application/x-dvi", ".dvi"},
    {"application/x-gtar", ".gtar"},
    {"application/x-hdf", ".hdf"},
    {"application/x-latex", ".latex"},
    {"application/x-mif", ".mif"},
    {"application/x-netcdf", ".nc"},
    {"application/x-netcdf", ".cdf"},
    {"application/x-ns-proxy-autoconfig", ".pac"},
    {"application/x-patch", ".patch"},
    {"application/x-sh", ".sh"},
    {"application/x-shar", ".shar"},
    {"application/x-sv4cpio", ".sv4cpio"},
    {"application/x-sv4crc", ".sv4crc"},
    {"application/x-tar", ".tar"},
    {"application/x-tcl", ".tcl"},
    {"application/x-tex", ".tex"},
    {"application/x-texinfo", ".texinfo"},
    {"application/x-texinfo", ".texi"},
    {"application/x-troff", ".t"},
    {"application/x-troff", ".tr"},
    {"application/x-troff", ".roff"},
    {"application/x-troff-man", ".man"},
    {"application/x-troff-me", ".me"},
    {"application/x-troff-ms", ".ms"},
    {"application/x-ustar", ".ustar"},
    {"application/x-wais-source", ".src"},
    {"application/zip", ".zip"},
    {"audio/basic", ".au"},
    {"audio/basic", ".snd"},
    {"audio/x-aiff", ".aif"},
    {"audio/x-aiff", ".aiff"},
    {"audio/x-aiff", ".aifc"},
    {"audio/x-wav", ".wav"},
    {"audio/x-wav", ".ram"},
    {"image/ief", ".ief"},
    {"image/jpeg", ".jpeg"},
    {"image/jpeg", ".jpe"},
    {"image/tiff", ".tiff"},
    {"image/tiff", ".tif"},
    {"image/x-cmu-raster", ".ras"},
    {"image/x-portable-anymap", ".pnm"},
    {"image/x-portable-bitmap", ".pbm"},
    {"image/x-portable-graymap", ".pgm"},
    {"image/x-portable-pixmap", ".ppm"},
    {"image/x-rgb", ".rgb"},
    {"image/x-xbitmap", ".xbm"},
    {"image/x-xpixmap", ".xpm"},
    {"image/x-xwindowdump", ".xwd"},
    {"text/html", ".cfm"},
    {"text/html", ".shtm"},
    {"text/html", ".shtml"},
    {"text/richtext", ".rtx"},
    {"text/tab-separated-values", ".tsv"},
    {"text/x-setext", ".etx"},
    {"video/mpeg", ".mpeg"},
    {"video/mpeg", ".mpg"},
    {"video/mpeg", ".mpe"},
    {"video/quicktime", ".qt"},
    {"video/quicktime", ".mov"},
    {"video/x-msvideo", ".avi"},
    {"video/x-sgi-movie", ".movie"},
    {"", ""},
};

std::string PathExtension(const std::string& path) {
    // position is one past the character being tested, so stopping at 1 leaves path[0] untested.
    // "/a/b.gif" stops at 5 and gives ".gif"; "/index" runs down to 1 and gives ".index".
    size_t position = path.size();
    while (position > 1 && path[position - 1] != '.') --position;
    if (position > 1) return path.substr(position - 1);
    // The empty path needs its own case because substr(1) would throw on it.
    return "." + (path.empty() ? std::string() : path.substr(1));
}

namespace {

// The table by lower-case extension, the first row of an extension winning: every static file
// the server sends looks its type up.
struct TypesByExtension {
    std::unordered_map<std::string, const char*> types;
    size_t longest = 0;
};

const TypesByExtension& Types() {
    // A function-local static is initialised once even when several threads make the first call
    // together, so the map needs no lock.
    static const TypesByExtension* byExtension = [] {
        auto* made = new TypesByExtension;  // lives until exit
        for (const ContentTypeRow* row = gContentTypes; row->extension[0] != '\0'; ++row) {
            const std::string key = ToLowerCopy(row->extension);
            // emplace leaves an existing key alone, which is what makes the first row win; an
            // assignment would let the last one win.
            made->types.emplace(key, row->type);
            made->longest = std::max(made->longest, key.size());
        }
        return made;
    }();
    return *byExtension;
}

}  // namespace

const char* FindContentType(const std::string& extension) {
    const TypesByExtension& types = Types();
    // No key is longer than 8 characters (".texinfo"), so a longer text cannot match and is
    // answered before it is copied and hashed.
    if (extension.size() > types.longest) return kDefaultContentType;
    auto found = types.types.find(ToLowerCopy(extension));
    return found == types.types.end() ? kDefaultContentType : found->second;
}
