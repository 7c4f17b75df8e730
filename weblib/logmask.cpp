/*
 * Copies a text in one pass and replaces secret values on the way. At each "=" the name is what
 * lies after the last boundary character, and the value runs up to the next one; the helpers judge
 * the name, and the value is then shortened, masked or copied. A separate function limits the
 * length of a text.
 */
#include "weblib/logmask.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "weblib/httpsession.h"
#include "weblib/misc.h"

namespace {

const char kSessionCookie[] = "marlosessionid=";
const char kMask[] = "***";
const char* const kSecretNames[] = {"tk", "key", "s1s", "token", kBrowserMarkCookie};

// Characters that end a parameter name going backwards, or a value going forwards.
bool IsBoundary(char c) { return strchr("?&; \t\r\n\"'<>,", c) != nullptr || c == '\0'; }

// A listed name must match whole, in any letter case: "TK" is secret, "monkey" is not. The
// substring search then catches names such as "newPassword2". Sizes are compared first because a
// string_view need not end in a zero.
bool IsSecretName(std::string_view name) {
    for (const char* secret : kSecretNames) {
        if (name.size() == strlen(secret) && strncasecmp(name.data(), secret, name.size()) == 0) {
            return true;
        }
    }
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered.find("password") != std::string::npos ||
           lowered.find("challenge") != std::string::npos;
}

bool SessionCookieEndsAt(std::string_view text, size_t equals) {
    // The name is counted without its "="; the length test below keeps the comparison from
    // starting before the text.
    const size_t nameLength = strlen(kSessionCookie) - 1;
    return equals >= nameLength &&
           strncasecmp(text.data() + equals - nameLength, kSessionCookie, nameLength) == 0;
}

}  // namespace

std::string MaskSecretsForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t nameStart = 0;  // where the name before the next "=" would begin
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '=') {
            out += c;
            if (IsBoundary(c)) nameStart = i + 1;
            ++i;
            continue;
        }
        out += c;
        size_t valueStart = i + 1;
        size_t valueEnd = valueStart;
        while (valueEnd < text.size() && !IsBoundary(text[valueEnd])) ++valueEnd;
        std::string_view value = text.substr(valueStart, valueEnd - valueStart);
        std::string_view name = text.substr(nameStart, i - nameStart);
        const bool sessionCookie = SessionCookieEndsAt(text, i);
        // A double quote is itself a boundary, so a quoted value looks empty here and needs its
        // own search for the closing quote.
        if (value.empty() && valueStart < text.size() && text[valueStart] == '"' &&
            (IsSecretName(name) || sessionCookie)) {
            size_t close = text.find('"', valueStart + 1);
            if (close != std::string_view::npos && close > valueStart + 1) {
                out += '"';
                out += sessionCookie ? ShortSessionId(std::string(
                                           text.substr(valueStart + 1, close - valueStart - 1)))
                                     : kMask;
                out += '"';
                i = close + 1;
                nameStart = i;
                continue;
            }
        }
        if (sessionCookie) {
            out += ShortSessionId(std::string(value));
        } else if (!value.empty() && IsSecretName(name)) {
            out += kMask;
        } else {
            out += value;
        }
        // In "?tk=abc&n=5" the scan resumes at the "&" (index 7), which is copied and moves
        // nameStart to 8, where "n" begins.
        i = valueEnd;
        nameStart = i;
    }
    return out;
}

std::string CutForLog(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // The dots come on top of limit, so the default of 200 gives up to 203 bytes.
    return CutUtf8(text, limit) + "...";
}
