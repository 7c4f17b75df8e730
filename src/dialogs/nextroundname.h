#pragma once

// The round that follows a round, by its name: the text before the name's first decimal
// digit, trailing blanks removed, a blank, then the number that starts at that digit plus
// one; blanks at both ends of the result are removed. "Round 9" gives "Round 10", "R3" gives
// "R 4", "12" gives "13", "Semi 2 final" gives "Semi 3". A name without a number, or whose
// number is 0, gives nothing. Pure; any thread.

#include <optional>
#include <string>

std::optional<std::string> NextRoundName(const std::string& round);
