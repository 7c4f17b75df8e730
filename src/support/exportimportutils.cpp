/*
 * Replaces the current name list by way of a second file in the same folder: the source is copied
 * in pieces, the copy is flushed, synced and closed, and only then renamed over the list.
 * Finishing and installing are functions of their own, to be called in that order.
 */
#include "support/exportimportutils.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "weblib/logger.h"

namespace {

constexpr size_t kPieceSize = 32764;

}  // namespace

bool FinishNameListCopy(FILE* copy) {
    // fflush hands the stdio buffer to the system before fsync asks for the disk; the other order
    // would miss bytes still buffered.
    bool ok = std::fflush(copy) == 0 && fsync(fileno(copy)) == 0;
    if (std::fclose(copy) != 0) ok = false;
    return ok;
}

bool InstallNameListCopy(const std::string& dataFolder) {
    const std::string copy = dataFolder + kNameListCopyName;
    const std::string current = dataFolder + kNameListFileName;
    // rename replaces the old list in one step: there is never a moment without a list.
    if (std::rename(copy.c_str(), current.c_str()) != 0) {
        LogInfo("Unable to rename file Errno = %d\n%s\n%s", errno, copy.c_str(), current.c_str());
        return false;
    }
    return true;
}

bool ImportNameListFile(const std::string& dataFolder, const std::string& source) {
    const std::string copy = dataFolder + kNameListCopyName;

    FILE* in = std::fopen(source.c_str(), "rbe");
    if (in == nullptr) {
        LogInfo("Unable to open namelist input file %d\n%s", errno, source.c_str());
        return false;
    }
    FILE* out = std::fopen(copy.c_str(), "wbe");
    if (out == nullptr) {
        LogInfo("Unable to open namelist output file %d\n%s", errno, copy.c_str());
        std::fclose(in);
        return false;
    }
    // Pieces are copied by their length, so every byte (zero bytes and line ends included)
    // arrives unchanged.
    char piece[kPieceSize];
    // Counts the reads that returned data: a source of 40000 bytes gives two (32764 and 7236), an
    // empty one none.
    int pieces = 0;
    bool written = true;
    for (;;) {
        size_t got = std::fread(piece, 1, sizeof piece, in);
        if (got == 0) break;
        ++pieces;
        if (std::fwrite(piece, 1, got, out) != got) {
            written = false;
            break;
        }
    }
    std::fclose(in);
    if (!FinishNameListCopy(out)) written = false;
    if (!written) {
        LogError("Unable to write namelist output file %d\n%s", errno, copy.c_str());
        return false;
    }
    // Tested before the rename, so an empty source leaves the current list in place.
    if (pieces == 0) {
        LogInfo("Name file has no records.  It wasn't loaded.");
        return false;
    }
    return InstallNameListCopy(dataFolder);
}
