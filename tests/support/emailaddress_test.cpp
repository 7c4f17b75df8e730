/*
 * Runs IsValidEmailAddress over one table of accepted and refused addresses, so a new rule needs
 * just a new row.
 */
#include "support/emailaddress.h"

#include <gtest/gtest.h>

namespace {

TEST(EmailAddress, OnlyPlainLocalAtDomainAddressesPass) {
    struct Case {
        const char* address;
        bool valid;
    };
    // The bytes \xc3\xa9 are one UTF-8 letter, accepted on both sides of the @. A dot in the
    // domain is not required, as a@b shows, but an empty label between, before or after dots is
    // refused.
    const Case cases[] = {
        {"coord@example.org", true},
        {"north.hall+help@mail.example.org", true},
        {"a@b", true},
        {"jos\xc3\xa9@exampl\xc3\xa9.org", true},
        {"", false},
        {"coord", false},
        {"@example.org", false},
        {"coord@", false},
        {"coord@@example.org", false},
        {"a@b@example.org", false},
        {"coord@example..org", false},
        {"coord@.example.org", false},
        {"coord@example.org.", false},
        {"coord@exam_ple.org", false},
        {"co ord@example.org", false},
        {"coord@example.org\r\nBcc: x@example.org", false},
        {"coord\t@example.org", false},
        {"coord@example.org\x7f", false},
        {"<coord@example.org>", false},
        {"a@example.org,b@example.org", false},
        {"a;b@example.org", false},
        {"\"a\"@example.org", false},
        {"coord@[127.0.0.1]", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.valid, IsValidEmailAddress(c.address)) << c.address;
    }
}

}  // namespace
