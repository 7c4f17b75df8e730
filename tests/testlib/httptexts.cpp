/*
 * Runs curl and takes its reply apart for the tests. HeadOf and BodyOf split at the first empty
 * line, so the two together give back the whole reply.
 */
#include "testlib/httptexts.h"

#include <cstdio>
#include <cstdlib>

namespace testenv {

std::string Curl(const std::string& arguments) {
    // The shell reads this line, so callers must quote arguments with signs such as "&".
    std::string command = "curl -s -i --max-time 10 " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    pclose(pipe);
    return output;
}

std::string HeadOf(const std::string& reply) {
    size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(0, end + 4);
}

std::string BodyOf(const std::string& reply) {
    size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

std::string QueryValue(const std::string& url, const std::string& key) {
    // The leading "?" or "&" keeps the key "id" from matching inside "uid".
    size_t start = url.find("?" + key + "=");
    if (start == std::string::npos) start = url.find("&" + key + "=");
    if (start == std::string::npos) return "";
    // Skips the key, the sign before it and the "=".
    start += key.size() + 2;
    size_t end = url.find('&', start);
    std::string raw = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '+') {
            value += ' ';
        } else if (raw[i] == '%' && i + 2 < raw.size()) {
            value += static_cast<char>(std::strtol(raw.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            value += raw[i];
        }
    }
    return value;
}

}  // namespace testenv
