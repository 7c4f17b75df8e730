/*
 * Reads bounded pieces byte by byte, and counts them, measures the stream or trims a piece for the
 * log.
 */
#include "support/textlinereader.h"

#include <sys/stat.h>

#include "weblib/logmask.h"

bool TextLineReader::ReadPiece(FILE* file, size_t maxChars, std::string& piece) {
    piece.clear();
    int c = 0;
    // The length is tested before getc, so a full piece does not swallow the next byte. With
    // maxChars 4, "abcdef\n" gives "abcd", then "ef\n".
    while (piece.size() < maxChars && (c = std::getc(file)) != EOF) {
        piece.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !piece.empty();
}

int TextLineReader::CountPieces(FILE* file, size_t maxChars) {
    long start = std::ftell(file);
    int count = 0;
    std::string piece;
    while (ReadPiece(file, maxChars, piece)) ++count;
    // Counting ran into the end of the file; its flag is cleared even when ftell gave -1 and no
    // seek back is possible.
    std::clearerr(file);
    if (start >= 0) std::fseek(file, start, SEEK_SET);
    return count;
}

long long TextLineReader::FileSize(FILE* file) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return static_cast<long long>(status.st_size);
}

long long TextLineReader::Position(FILE* file) { return static_cast<long long>(ftello(file)); }

std::string TextLineReader::StripLineEnd(const std::string& piece) {
    size_t end = piece.size();
    while (end > 0 && (piece[end - 1] == '\n' || piece[end - 1] == '\r')) --end;
    return piece.substr(0, end);
}

std::string TextLineReader::ShownInLog(const std::string& piece) {
    return CutForLog(StripLineEnd(piece), kShownLineLength);
}
