// SPDX-License-Identifier: MIT
// UTF-8 and UTF-16 by hand: the encoder at each length's edges, and the decoder's cut at a
// cap other than the device limit (tests/device_linux/text_test.cpp checks that one and the
// rejection of invalid UTF-8).
#include <gtest/gtest.h>

#include <string>

#include "base/utf_text.h"

namespace sorvane {
namespace {

TEST(UtfTextTest, EncodesEachLengthToItsEdges) {
    struct Case {
        char32_t codePoint;
        std::string utf8;
    };
    const Case cases[] = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, "x" + c.utf8) << std::hex << static_cast<unsigned>(c.codePoint);
        // What is encoded decodes back to the same single character.
        const auto back = utf8ToUtf16(c.utf8, 2);
        ASSERT_TRUE(back);
        if (c.codePoint >= 0x10000) {
            ASSERT_EQ(back->size(), 2u);
            EXPECT_TRUE(isHighSurrogate((*back)[0]) && isLowSurrogate((*back)[1]));
            EXPECT_EQ(codePointFromSurrogates((*back)[0], (*back)[1]), c.codePoint);
        } else {
            EXPECT_EQ(*back, std::u16string(1, static_cast<char16_t>(c.codePoint)));
        }
    }
}

TEST(UtfTextTest, CutsAtTheCapWithoutSplittingAPair) {
    const std::string text = std::string("a") + "\xF0\x9F\x94\x8C" + "b";  // U+1F50C: a pair
    EXPECT_EQ(utf8ToUtf16(text, 0), u"");
    EXPECT_EQ(utf8ToUtf16(text, 1), u"a");
    EXPECT_EQ(utf8ToUtf16(text, 2), u"a");  // the pair does not fit in one unit
    EXPECT_EQ(utf8ToUtf16(text, 3), u"a\U0001F50C");
    EXPECT_EQ(utf8ToUtf16(text, 4), u"a\U0001F50Cb");
    EXPECT_FALSE(utf8ToUtf16("a\xC3", 1)) << "invalid beyond the cut";
}

}  // namespace
}  // namespace sorvane
