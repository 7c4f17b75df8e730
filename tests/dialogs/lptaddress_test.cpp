/*
 * Covers the functions behind the port address field: reading typed hexadecimal text, stepping it
 * with the arrows, judging whether it is usable and turning the stored decimal setting into the
 * shown text. Parsing and usability are separate checks, so a text can parse and still be refused.
 */
#include "dialogs/lptaddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A leading blank and digits in either case pass, but the prefix must be a lower-case "0x". 0xfffe
// parses although it is not usable.
TEST(LptAddress, TypedTextsParseOnlyInTheirHexadecimalForm) {
    struct Case {
        const char* text;
        bool parses;
        long value;
    };
    const Case cases[] = {
        {"0x378", true, 888}, {" 0x3BC", true, 956}, {"0x3bc", true, 956}, {"0xfffe", true, 65534},
        {"0x0", true, 0},     {"888", false, 0},     {"", false, 0},       {"0X378", false, 0},
        {"x378", false, 0},   {"0xzz", false, 0},
    };
    for (const Case& c : cases) {
        long value = -1;
        EXPECT_EQ(c.parses, ParseLptAddress(c.text, &value)) << c.text;
        if (c.parses) {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
}

// Wrapping is no plain modulo: 0x4 less 8 lands on 0xfff8, not on 0xfffc.
TEST(LptAddress, ArrowsStepByEightAndWrapAtBothEnds) {
    struct Case {
        const char* text;
        long up;
        long down;
    };
    const Case cases[] = {
        {"0x378", 0x380, 0x370},
        {"0xfff8", 0x0, 0xfff0},
        {"0x4", 0xc, 0xfff8},
        {"0x0", 0x8, 0xfff8},
        // An unreadable text steps to the default in either direction.
        {"", 0x378, 0x378},
        {"888", 0x378, 0x378},
        {"junk", 0x378, 0x378},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.up, LptAddressStepUp(c.text)) << c.text;
        EXPECT_EQ(c.down, LptAddressStepDown(c.text)) << c.text;
    }
}

// The registers lie at the base, base + 1 and base + 2. 0xfffd + 2 is 0xffff, the last port, so
// 0xfffe is one too high.
TEST(LptAddress, OnlyBasesWhoseThreeRegistersArePortsAreUsable) {
    struct Case {
        long value;
        bool usable;
    };
    const Case cases[] = {{0, false},      {1, true},       {888, true},      {0xfffd, true},
                          {0xfffe, false}, {0xffff, false}, {0x10000, false}, {-8, false}};
    for (const Case& c : cases) EXPECT_EQ(c.usable, IsUsableLptAddress(c.value)) << c.value;
    // A negative typed number never comes through as a small address.
    long value = 0;
    ASSERT_TRUE(ParseLptAddress("0x-8", &value));
    EXPECT_FALSE(IsUsableLptAddress(value));
}

// The setting is decimal: "956" shows as 0x3bc. Unreadable or unusable values give 0x378, which is
// 888.
TEST(LptAddress, TheDialogOpensWithTheStoredAddressOrTheDefault) {
    struct Case {
        const char* setting;
        const char* shown;
    };
    const Case cases[] = {{"956", "0x3bc"}, {"", "0x378"},       {"0", "0x378"},
                          {"-5", "0x378"},  {"65533", "0xfffd"}, {"65534", "0x378"},
                          {"abc", "0x378"}, {"888", "0x378"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, FormatLptAddress(LptAddressFromSetting(c.setting))) << c.setting;
    }
}

}  // namespace
