/*
 * Folds only the bytes A-Z, whatever the locale, and uses that one fold for both the direct
 * comparison and the map key, so the two agree.
 */
#include "support/textcompare.h"

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

std::string NoCaseKey(const std::string& text) {
    std::string key = text;
    for (char& c : key) c = FoldAscii(c);
    return key;
}
