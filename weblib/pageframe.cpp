/*
 * Builds the opening and closing markup of the program's own pages and converts text to and from
 * character references. PageHeader puts the head together from the global name and version and
 * from LocalTimeText, and leaves BODY and HTML open, so a page is complete once PageFooter's text
 * follows its content. EscapeHtml works character by character, while DecodeHtml looks for
 * references and hands candidate names to AppendReference, which passes numeric ones on to
 * AppendUtf8.
 */
#include "weblib/pageframe.h"

#include "weblib/misc.h"
#include "weblib/programglobals.h"

namespace {

const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The longest reference DecodeHtml reads ("&#x10FFFF;").
constexpr size_t kMaxReference = 10;

// The character with that code point as UTF-8; false for one that is not a character.
bool AppendUtf8(unsigned long code, std::string& out) {
    // Refused before anything is appended, so out is unchanged when the result is false. 0xD800 to
    // 0xDFFF are the UTF-16 surrogates, which have no UTF-8 form.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    // The lead byte's high bits tell how many bytes follow, and each following byte carries six
    // bits of the code. For 0xE9 (233) the two-byte form applies: 233 >> 6 is 3, giving 0xC3, and
    // 233 & 0x3F is 0x29, giving 0xA9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
}

// The reference's name between "&" and ";" decoded onto out; false when it names nothing.
bool AppendReference(const std::string& name, std::string& out) {
    static const struct {
        const char* name;
        char character;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    // Names are compared exactly, so upper-case spellings such as "AMP" are not recognised.
    for (const auto& named : kNamed) {
        if (name == named.name) {
            out += named.character;
            return true;
        }
    }
    // The shortest numeric name is "#" with one digit; the size test also makes reading name[1]
    // valid.
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    unsigned long code = 0;
    for (char c : digits) {
        int value;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        } else {
            return false;
        }
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(value);
        // Tested after each digit, so the largest value ever computed is 0x10FFFF * 16 + 15. That
        // fits in 32 bits, and a long run of digits cannot wrap round to a valid code.
        if (code > 0x10FFFF) return false;
    }
    return AppendUtf8(code, out);
}

}  // namespace

std::string LocalTimeText(time_t time) {
    struct tm local;
    if (localtime_r(&time, &local) == nullptr) return std::string();
    int day = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    // The day is padded to three columns, which also supplies the blank after the month. tm_year
    // counts from 1900, so 93 is printed as 1993.
    return FormatText("%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[day], kMonths[month], local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec, 1900 + local.tm_year);
}

std::string PageHeader(int refreshSeconds, const std::string& refreshUrl,
                       const std::string& subtitle, bool navigation,
                       const std::string& previousUrl) {
    std::string text;
    // A refresh URL counts only together with a positive interval; otherwise the last branch
    // writes the head without a META line.
    if (refreshSeconds > 0 && !refreshUrl.empty()) {
        text = FormatText(
            "<HTML><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"%d; %s\"><BODY bgcolor=ffcc33><KBD>"
            "<CENTER><BLOCKQUOTE><H3>%s ",
            refreshSeconds, refreshUrl.c_str(), gProgramName.c_str());
    } else if (refreshSeconds > 0) {
        text = FormatText(
            "<HTML><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"%d\"><BODY bgcolor=ffcc33><KBD>"
            "<CENTER><BLOCKQUOTE><H3>%s ",
            refreshSeconds, gProgramName.c_str());
    } else {
        // No blank is added before "Version" here because gProgramName ends with one.
        text = "<HTML><BODY bgcolor=ffcc33><KBD><CENTER><BLOCKQUOTE><H3>" + gProgramName;
    }
    text += "Version ";
    text += gVersionString;
    text += " " + LocalTimeText(std::time(nullptr));
    text += "</H3></BLOCKQUOTE></CENTER></KBD>";
    if (!subtitle.empty()) text += "<CENTER><H3>" + subtitle + "</H3></CENTER>\n";
    if (navigation) {
        text += "<HR><A HREF=/>Main</A>&nbsp;<A HREF=" + previousUrl + ">Previous</A>&nbsp;";
        text += "<a href=\"#\" onClick=\"history.go(-1)\">Back</a><HR>";
    }
    return text;
}

std::string PlainPageHeader(int refreshSeconds) {
    return PageHeader(refreshSeconds, std::string(), std::string(), false, std::string());
}

std::string PageFooter() { return "</BODY></HTML>"; }

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string DecodeHtml(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t amp = text.find('&', at);
        if (amp == std::string::npos) break;
        decoded.append(text, at, amp - at);
        const size_t semicolon = text.find(';', amp + 1);
        // The length limit keeps a lone "&" from being paired with a semicolon far away in the
        // text. AppendReference leaves decoded untouched when it fails, so the else branch can
        // still write the "&" itself.
        if (semicolon != std::string::npos && semicolon - amp - 1 <= kMaxReference &&
            AppendReference(text.substr(amp + 1, semicolon - amp - 1), decoded)) {
            // Scanning goes on behind the semicolon, so decoded characters are not decoded again:
            // "&amp;lt;" becomes "&lt;", not "<".
            at = semicolon + 1;
        } else {
            // Only the "&" is passed over, since a valid reference may start right behind it:
            // "&&lt;" becomes "&<".
            decoded += '&';
            at = amp + 1;
        }
    }
    decoded.append(text, at, std::string::npos);
    return decoded;
}
