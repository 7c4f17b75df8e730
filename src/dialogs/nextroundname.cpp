/*
 * Splits a round name at its first digit, adds one to the number there and joins the two again,
 * dropping any text after the number.
 */
#include "dialogs/nextroundname.h"

#include <cctype>
#include <climits>

std::optional<std::string> NextRoundName(const std::string& round) {
    size_t digit = 0;
    while (digit < round.size() && !std::isdigit(static_cast<unsigned char>(round[digit]))) {
        ++digit;
    }
    // The leading digits only; a number too long to count on gives no next round.
    long long number = 0;
    for (size_t i = digit; i < round.size() && std::isdigit(static_cast<unsigned char>(round[i]));
         ++i) {
        number = number * 10 + (round[i] - '0');
        // Checked after each digit, so the multiplication cannot overflow and the number plus one
        // is at most INT_MAX.
        if (number >= INT_MAX) return std::nullopt;
    }
    if (number == 0) return std::nullopt;
    std::string next = round.substr(0, digit);
    while (!next.empty() && next.back() == ' ') next.pop_back();
    next += " " + std::to_string(number + 1);
    // A name that starts with its number has no prefix: "12" becomes " 13" here, then "13".
    size_t first = 0;
    while (first < next.size() && next[first] == ' ') ++first;
    size_t last = next.size();
    while (last > first && next[last - 1] == ' ') --last;
    return next.substr(first, last - first);
}
