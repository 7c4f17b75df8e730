/*
 * Signs a set of event fields and turns them into a request path, and works out the reply that
 * acknowledges it. The check value is taken over the raw field values; percent-encoding comes only
 * afterwards, when the path is written. Signing and path building are separate steps, so a test
 * can send a check value that does not fit its fields. The functions share no state, and the same
 * arguments give the same result.
 */
#include "servlets/scoreeventclient.h"

#include <cctype>
#include <cstdio>

#include "weblib/sha1.h"

namespace servlettest {

std::string PercentEncode(const std::string& text) {
    std::string out;
    // As unsigned char, bytes above 127 stay positive: isalnum is undefined for other negative
    // values, and the format would print more than two digits.
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the closing null; a space becomes %20.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string CheckValue(const EventFields& f, const std::string& key) {
    // The order is part of the protocol and nothing separates the values: the default fields from
    // rm to ec add "Room 7110Eagles00TN". ts and md5 are sent but not covered.
    const std::string message = f.nonce + key + f.bldgroom + f.key + f.tk + f.tn + f.dn + f.rm +
                                f.rd + f.qn + f.e + f.n + f.t + f.q + f.ec + f.p1 + f.p2;
    Sha1Context context = Sha1New();
    Sha1Add(context, message.size(), message.data());
    return Sha1Base64(context);
}

std::string EventPathWithCheck(const EventFields& f, const std::string& s1s) {
    const std::pair<const char*, const std::string*> keys[] = {{"bldgroom", &f.bldgroom},
                                                               {"key", &f.key},
                                                               {"tk", &f.tk},
                                                               {"tn", &f.tn},
                                                               {"dn", &f.dn},
                                                               {"rm", &f.rm},
                                                               {"rd", &f.rd},
                                                               {"qn", &f.qn},
                                                               {"e", &f.e},
                                                               {"n", &f.n},
                                                               {"t", &f.t},
                                                               {"q", &f.q},
                                                               {"ec", &f.ec},
                                                               {"p1", &f.p1},
                                                               {"p2", &f.p2},
                                                               {"ts", &f.ts},
                                                               {"md5", &f.md5},
                                                               {"nonce", &f.nonce},
                                                               {"s1s", &s1s}};
    std::string path = "/scoreevent";
    // The first pair follows "?" and the others "&", giving
    // "/scoreevent?bldgroom=North%207&key=room%2Dkey%2D7" and so on.
    char separator = '?';
    for (const auto& [name, value] : keys) {
        path += separator;
        path += name;
        path += "=" + PercentEncode(*value);
        separator = '&';
    }
    return path;
}

std::string EventPath(const EventFields& fields, const std::string& key) {
    return EventPathWithCheck(fields, CheckValue(fields, key));
}

std::string ExpectedReply(const std::string& nonce, const std::string& key) {
    const std::string message = nonce + key;
    Sha1Context context = Sha1New();
    Sha1Add(context, message.size(), message.data());
    // The newline belongs to the body, which the tests compare whole.
    return "sha1sum=" + Sha1Base64(context) + "\n";
}

}  // namespace servlettest
