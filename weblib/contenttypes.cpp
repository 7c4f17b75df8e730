#include "weblib/contenttypes.h"

#include <strings.h>

namespace {

const char kDefaultContentType[] = "text/html";

}  // namespace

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
    size_t position = path.size();
    while (position > 1 && path[position - 1] != '.') --position;
    if (position > 1) return path.substr(position - 1);
    return "." + (path.empty() ? std::string() : path.substr(1));
}

const char* FindContentType(const std::string& extension) {
    for (const ContentTypeRow* row = gContentTypes; row->extension[0] != '\0'; ++row) {
        if (::strcasecmp(row->extension, extension.c_str()) == 0) return row->type;
    }
    return kDefaultContentType;
}
