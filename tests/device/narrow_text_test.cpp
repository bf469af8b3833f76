// SPDX-License-Identifier: MIT
// Narrow text from device strings.
#include <gtest/gtest.h>

#include "device/narrow_text.h"

namespace sorvane {
namespace {

TEST(NarrowTextTest, ConvertsDeviceStringsWithinTheLimit) {
    struct Case {
        std::u16string in;
        std::size_t limit;
        std::string out;
    };
    const Case cases[] = {
        {u"USBLab", 256, "USBLab"},
#ifndef _WIN32  // UTF-8; the ANSI code pages of Windows are tested with the Win32 layer
        {u"Gr\u00fcn \u7684 \U0001F5A5", 256, "Gr\xC3\xBCn \xE7\x9A\x84 \xF0\x9F\x96\xA5"},
        {u"\u00e9\u00e9\u00e9", 5, "\xC3\xA9\xC3\xA9"},  // cut at a whole character
#endif
        {std::u16string(u"ab\0cd", 5), 256, "ab"},  // ends at the first NUL
        {u"abcdef", 4, "abcd"},
        {u"abc\xD800", 256, ""},  // a lone high surrogate
        {u"\xDC00x", 256, ""},    // a lone low surrogate
        {u"", 256, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrowFromDeviceString(c.in, c.limit), c.out);
    }
}

}  // namespace
}  // namespace sorvane
