/*
 * Reads README.md under the compiled-in RH_SOURCE_DIR in one pass, first seeking the sentence,
 * then collecting the block.
 */
#include "testlib/readmeexample.h"

#include <sstream>

#include "testlib/testfiles.h"

namespace testenv {

std::string ReadmePath() { return std::string(RH_SOURCE_DIR) + "/README.md"; }

std::vector<std::string> ReadmeExampleAfter(const std::string& sentence) {
    std::istringstream readme(ReadFile(ReadmePath()));
    std::vector<std::string> example;
    bool found = false;
    std::string line;
    while (std::getline(readme, line)) {
        if (!found) {
            found = line.find(sentence) != std::string::npos;
            continue;
        }
        // Unindented lines are skipped until the block begins; after that the first one ends it,
        // even an empty line.
        if (line.compare(0, 4, "    ") == 0) {
            example.push_back(line.substr(4));
        } else if (!example.empty()) {
            break;
        }
    }
    return example;
}

}  // namespace testenv
