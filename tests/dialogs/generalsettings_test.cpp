/*
 * Runs pairs of a mail host and a service address through the settings' address check, without a
 * window or a stored tournament. For each pair the check must name the right field and return a
 * message exactly when it refuses.
 */
#include "dialogs/generalsettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GeneralSettings, TheMailHostAndTheServiceAddressMustBeHosts) {
    const struct {
        const char* smtpHost;
        const char* selkinAddress;
        int field;  // -1: both can be stored
    } cases[] = {
        {"", "", -1},
        {"mail.example.org", "selkin.example.org", -1},
        {"192.168.2.10", "192.168.2.1:8080", -1},
        {"mail-1.example.org", "results_2.example.org:80", -1},
        // A port is no part of the mail host; the service's must be a number 1..65535.
        {"mail.example.org:25", "", GeneralSettings::kSmtpHostField},
        {"", "selkin.example.org:0", GeneralSettings::kSelkinAddressField},
        {"", "selkin.example.org:http", GeneralSettings::kSelkinAddressField},
        // What would add to a mail command or a request.
        {"mail.example.org\r\nRCPT TO:<x@y>", "", GeneralSettings::kSmtpHostField},
        {"mail example.org", "", GeneralSettings::kSmtpHostField},
        {"", "selkin.example.org/getevents?limit=1#", GeneralSettings::kSelkinAddressField},
        {"", "user@selkin.example.org", GeneralSettings::kSelkinAddressField},
        {"", "http://selkin.example.org", GeneralSettings::kSelkinAddressField},
        // The mail host is told first.
        {"bad host", "bad address", GeneralSettings::kSmtpHostField},
    };
    for (const auto& c : cases) {
        // New settings for each row, so an address from the row before cannot affect the result.
        GeneralSettings settings;
        settings.smtpHost = c.smtpHost;
        settings.selkinDNS = c.selkinAddress;
        // Starts at the value that stands for no field. An accepted pair must leave it at -1, and
        // a refused one must replace it.
        int field = -1;
        const std::string problem = settings.AddressProblem(&field);
        SCOPED_TRACE(std::string(c.smtpHost) + " | " + c.selkinAddress);
        EXPECT_EQ(c.field, field);
        // Ties the two results together: the text is empty exactly when no field is named.
        EXPECT_EQ(c.field < 0, problem.empty()) << problem;
        if (c.field == GeneralSettings::kSmtpHostField) {
            // Only the start of the message is fixed here, so wording added after it does not
            // break the test.
            EXPECT_EQ(0u, problem.find("The SMTP host must be a host name or an IP address.\n"))
                << problem;
        } else if (c.field == GeneralSettings::kSelkinAddressField) {
            EXPECT_EQ(0u, problem.find("The Selkin address must be a host name or an IP address, "
                                       "optionally followed by \":port\""))
                << problem;
        }
    }
}

}  // namespace
