// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/linux/sysfs_file.h"
#include "device/linux/utf16_text.h"

namespace sorvane {
namespace {

TEST(Utf16Text, ConvertsEveryLength) {
    EXPECT_EQ(hidStringFromUtf8("USBLab"), u"USBLab");
    EXPECT_EQ(hidStringFromUtf8(""), u"");
    EXPECT_EQ(hidStringFromUtf8("\xc3\x89mul\xc3\xa9 \xe2\x82\xac"), u"\u00c9mul\u00e9 \u20ac");
    EXPECT_EQ(hidStringFromUtf8("\xf0\x9f\x94\x8c"), u"\U0001F50C");
    EXPECT_EQ(hidStringFromUtf8("\xf4\x8f\xbf\xbf"), u"\U0010FFFF");
}

TEST(Utf16Text, RejectsInvalidUtf8) {
    for (const char* text : {
             "\x80",              // continuation without a lead
             "ab\xc3",            // cut off
             "\xe2\x82",          // cut off
             "\xc3\x28",          // lead followed by a non-continuation
             "\xc0\xaf",          // overlong '/'
             "\xe0\x80\xaf",      // overlong
             "\xed\xa0\x80",      // surrogate
             "\xf4\x90\x80\x80",  // above U+10FFFF
             "\xf8\x88\x80\x80\x80",
             "\xff",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(hidStringFromUtf8(text));
    }
}

TEST(Utf16Text, CutsAt255UnitsOnAWholeCharacter) {
    EXPECT_EQ(hidStringFromUtf8(std::string(300, 'a')), std::u16string(255, u'a'));
    // 254 units and a character that needs two: the pair is not split, so 254 remain.
    EXPECT_EQ(hidStringFromUtf8(std::string(254, 'a') + "\xf0\x9f\x94\x8c"),
              std::u16string(254, u'a'));
    EXPECT_EQ(hidStringFromUtf8(std::string(253, 'a') + "\xf0\x9f\x94\x8c" + "b"),
              std::u16string(253, u'a') + u"\U0001F50C");
    // Bad bytes beyond the cut still make the string invalid.
    EXPECT_FALSE(hidStringFromUtf8(std::string(300, 'a') + "\xff"));
}

TEST(SysfsNumbers, AsTheKernelPrintsThem) {
    EXPECT_EQ(parseDecimalAttribute(" 2\n"), 2u);
    EXPECT_EQ(parseDecimalAttribute("12\n"), 12u);
    EXPECT_EQ(parseHexAttribute("0100\n"), 0x100u);
    EXPECT_EQ(parseHexAttribute("01\n", 0xFF), 1u);
    EXPECT_EQ(parseHexAttribute("ABcd"), 0xabcdu);
    EXPECT_FALSE(parseHexAttribute("", 0xFF));
    EXPECT_FALSE(parseHexAttribute("\n"));
    EXPECT_FALSE(parseHexAttribute("0x10"));
    EXPECT_FALSE(parseHexAttribute("1 0"));
    EXPECT_FALSE(parseHexAttribute("100", 0xFF));
    EXPECT_FALSE(parseHexAttribute("fffffffff"));
    EXPECT_FALSE(parseDecimalAttribute("-1"));
    EXPECT_FALSE(parseDecimalAttribute("2a"));
}

}  // namespace
}  // namespace sorvane
