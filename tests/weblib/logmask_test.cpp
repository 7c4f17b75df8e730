/*
 * Runs MaskSecretsForLog over a table of requests, headers and scripts and compares the whole
 * result, so text around a secret must survive unchanged.
 */
#include "weblib/logmask.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskSecretsForLog, MasksSecretsAndKeepsTheRest) {
    // These 32 characters are cut to the first eight and "...", while the short "abc" stays whole.
    const std::string id = "0123456789abcdef0123456789abcdef";
    // Parameter names match in full and in either case: "Password" is masked, "monkey" and "keys"
    // aren't. A value ends at a blank, and empty or unclosed quoted ones stay.
    struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"GET /pingmsg?bldgroom=3&key=K1&tk=T2&qn=4 HTTP/1.0",
         "GET /pingmsg?bldgroom=3&key=***&tk=***&qn=4 HTTP/1.0"},
        {"&nonce=123&s1s=ab%2Bc%3D", "&nonce=123&s1s=***"},
        {"wait=5&token=0a1b2c&SUBMIT=Update", "wait=5&token=***&SUBMIT=Update"},
        {"Cookie: a=b; marlosessionid=" + id + "\r\n",
         "Cookie: a=b; marlosessionid=01234567...\r\n"},
        {"Set-Cookie: MARLOSESSIONID=" + id, "Set-Cookie: MARLOSESSIONID=01234567..."},
        {"marlosessionid=abc", "marlosessionid=abc"},
        {"Cookie: marlosessionid=\"" + id + "\"; a=b",
         "Cookie: marlosessionid=\"01234567...\"; a=b"},
        {"user=a&Password=p w&oldpassword=q", "user=a&Password=*** w&oldpassword=***"},
        {"monkey=1&keys=2&key=", "monkey=1&keys=2&key="},
        {"username=ann&password=0a1b&challenge=A%26b", "username=ann&password=***&challenge=***"},
        {"var challenge=\"Ab&c'd;e\";\nvar x=\"1\"", "var challenge=\"***\";\nvar x=\"1\""},
        {"password=\"\" challenge=\"open", "password=\"\" challenge=\"open"},
        {"100%", "100%"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskSecretsForLog(c.in), c.out) << c.in;
}

}  // namespace
