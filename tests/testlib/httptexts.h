#pragma once

// Helpers of the tests that talk HTTP: curl's whole reply, the parts of a reply, and the
// decoded value of a query key.

#include <string>

namespace testenv {

// What "curl -s -i --max-time 10 <arguments>" printed (headers included, stderr too).
std::string Curl(const std::string& arguments);
// The head of a reply, up to and including the empty line ("" without one).
std::string HeadOf(const std::string& reply);
// The body of a reply, after the empty line ("" without one).
std::string BodyOf(const std::string& reply);
// The value of a query key of a URL, "+" and percent escapes decoded; "" when absent.
std::string QueryValue(const std::string& url, const std::string& key);

}  // namespace testenv
