#pragma once

// The README's examples as a reader finds them: an indented block (lines that begin with four
// blanks) after the sentence that introduces it. Tests feed them to the program as a newcomer
// would, so that the README says what works.

#include <string>
#include <vector>

namespace testenv {

// The lines of the first indented block after the first line of README.md that holds sentence,
// each without its indent; empty when there is no such block.
std::vector<std::string> ReadmeExampleAfter(const std::string& sentence);

// The path of the repository's README.md.
std::string ReadmePath();

}  // namespace testenv
