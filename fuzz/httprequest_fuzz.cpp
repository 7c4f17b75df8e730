// Fuzz target: the HTTP request parser with the bytes of one request as the server reads it.
//
// Beyond not crashing, it checks what the servlets rely on: a method is "GET", "POST" or
// empty; the path is bounded; parameters are bounded and never hold a NUL byte; the head
// end lies within the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "weblib/httpservletrequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::KeepLogSmall();
    const char* text = reinterpret_cast<const char*>(data);
    size_t headEnd = FindHttpHeadEnd(std::string_view(text, size));
    if (headEnd != std::string_view::npos && (headEnd < 2 || headEnd > size)) std::abort();

    HttpServletRequest request(text, size, "127.0.0.1");
    std::string method = request.getMethod();
    if (method != "GET" && method != "POST" && !method.empty()) std::abort();
    if (request.getPath().size() > HttpServletRequest::kMaxPathLength) std::abort();
    for (const std::string& name : request.getParameterNames()) {
        std::string value = request.getParameter(name);
        if (name.size() > HttpServletRequest::kMaxParameterLength ||
            value.size() > HttpServletRequest::kMaxParameterLength) {
            std::abort();
        }
        if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
            std::abort();
        }
    }
    int index = 0;
    request.getHeader("Content-Length", index);
    if (index < -1 || index >= static_cast<int>(HttpServletRequest::kMaxHeaders)) std::abort();
    return 0;
}
