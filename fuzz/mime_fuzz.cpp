// Fuzz target: taking a received mail file apart. Each input is written as a mail file into
// the working folder and decoded; the part files it writes are removed again.
//
// The external base64 decoder is kept out of reach (PATH names no folder), so base64 parts
// take the decoder's failure path and no other program runs.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "weblib/mime.h"

namespace {

const char kMailFile[] = "fuzz-mail.eml";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("PATH", "/nonexistent-fuzz-path", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::KeepLogSmall();
    FILE* mail = std::fopen(kMailFile, "wb");
    if (mail == nullptr) return 0;
    std::fwrite(data, 1, size, mail);
    std::fclose(mail);
    std::string sender = "unchanged";
    std::vector<std::string> written = DeMimeFile(kMailFile, sender);
    for (const std::string& name : written) {
        // A part's file is always a plain name of the working folder.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
            std::abort();
        }
        ::unlink(name.c_str());
    }
    ::unlink(kMailFile);
    return 0;
}
