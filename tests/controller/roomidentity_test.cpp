/*
 * Checks how a room machine's key is built, and that it is generated once and then kept. A key is
 * 16 hex digits of time followed by an MD5 digest over the constant, the addresses, the host name,
 * the time and the random digits. The storing test works through gConfig and the settings file, so
 * it installs its own settings before it makes a model.
 */
#include "controller/roomidentity.h"

#include <gtest/gtest.h>

#include <cctype>

#include "model/genericmodel.h"
#include "model/modeltestsupport.h"
#include "testlib/testfiles.h"
#include "weblib/config.h"
#include "weblib/misc.h"

namespace {

using modeltest::ScopedSettings;

TEST(RoomIdentity, TheKeyIsTheTimeAndTheDigestOfEverythingMixed) {
    EXPECT_EQ(sizeof kKey4ServerConstant - 1, 40u);
    for (const char* c = kKey4ServerConstant; *c; ++c) EXPECT_TRUE(std::isprint(*c));

    std::string key = MakeKey4Server({"00:11:22:33:44:55", "66:77:88:99:aa:bb"}, {"10.0.0.5"},
                                     "room-b", 0x4d4c0f0aLL, "1234");
    // The parts are joined without separators, and the time enters the digest in its padded form:
    // 0x4d4c0f0a becomes 000000004d4c0f0a. Sixteen digits plus 32 from MD5 give the 48 below.
    EXPECT_EQ(key, std::string("000000004d4c0f0a") +
                       MD5Hex(std::string(kKey4ServerConstant) +
                              "00:11:22:33:44:5566:77:88:99:aa:bb10.0.0.5room-b"
                              "000000004d4c0f0a1234"));
    EXPECT_EQ(key.size(), 48u);
}

TEST(RoomIdentity, RandomDigitsAreOneToSixtyOneNumbers) {
    for (int i = 0; i < 20; ++i) {
        std::string digits = Key4ServerRandomDigits();
        EXPECT_GE(digits.size(), 1u);
        // The bound allows 61 numbers of up to ten decimal digits each.
        EXPECT_LE(digits.size(), 61u * 10u);
        for (char c : digits) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
    }
}

TEST(RoomIdentity, AKeyIsMadeAndStoredOnlyWhenTheSettingsHaveNone) {
    ScopedSettings settings("[RallyHall]\n/Tournament/Key4Server=\n");
    GenericModel model;
    size_t mark = testenv::LogMark();
    GenerateKey4Server(model);
    std::string key = gConfig->Get(kConfigTournamentKey4Server);
    ASSERT_EQ(key.size(), 48u);
    EXPECT_EQ(key.substr(0, 8), "00000000");
    EXPECT_EQ(model.GetKey4Server(), key);
    EXPECT_NE(settings.Text().find("/Tournament/Key4Server=" + key), std::string::npos)
        << "the settings file is saved";
    // The part from position 16 on is the digest, after the digits of the time.
    EXPECT_EQ(testenv::LogSince(mark).find(key.substr(16)), std::string::npos)
        << "the key is never logged";

    // A model made now reads the machine's key; the generator leaves a model alone while the
    // settings have a key.
    GenericModel other;
    EXPECT_EQ(other.GetKey4Server(), key);
    other.SetKey4Server("");
    GenerateKey4Server(other);
    EXPECT_EQ(gConfig->Get(kConfigTournamentKey4Server), key) << "an existing key stays";
    EXPECT_EQ(other.GetKey4Server(), "");
}

}  // namespace
