// SPDX-License-Identifier: MIT
// Device strings become text of the ANSI code page on Windows. Wine's code page follows the
// locale; Windows-1252 is the one these cases are written for.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "device/narrow_text.h"

namespace sorvane {
namespace {

TEST(AnsiNarrowTextTest, DeviceStringsInCodePage1252) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    }
    struct Case {
        std::u16string in;
        std::size_t limit;
        std::string out;
    };
    const Case cases[] = {
        {u"Gr\u00fcn \u20ac", 256, "Gr\xFCn \x80"},
        {u"\u00e9\u00e9\u00e9", 2, "\xE9\xE9"},
        {std::u16string(300, u'\u00e9'), 256, std::string(256, '\xE9')},
        // Characters the code page lacks: no look-alike and no question mark, but no text.
        {u"Gr\u00fcn \u7684", 256, ""},
        {u"\u0101", 256, ""},  // a with macron would be "a" by best fit
        {u"\U0001F5A5", 256, ""},
        {u"ab\xD800", 256, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrowFromDeviceString(c.in, c.limit), c.out);
    }
}

// The GUID line's two bytes stay as they stand on Windows: code page 950's form of one
// character, whatever the code page of this machine.
TEST(AnsiNarrowTextTest, TheGuidLineKeepsItsCodePage950Bytes) {
    EXPECT_EQ(std::string(guidLogFormat()).substr(0, 6), "HID\xAA\xBA:");
}

}  // namespace
}  // namespace sorvane
