// tonefile <file.wav> <hz> <ms>: writes one generated tone as a wave file. The build makes the
// program's sound files with it, so no recorded sound needs to be kept in the sources.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/tonewave.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <file.wav> <hz> <ms>\n", argv[0]);
        return 2;
    }
    const int error = WriteToneWaveFile(argv[1], std::atoi(argv[2]), std::atoi(argv[3]));
    if (error != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    return 0;
}
