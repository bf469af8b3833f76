// SPDX-License-Identifier: MIT
// Wide text to and from the ANSI code page and UTF-8. Wine's code page follows the locale;
// Windows-1252 is the one the code page cases are written for.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "base/windows/wide_text.h"

namespace sorvane {
namespace {

TEST(WideTextTest, AnsiCodePage1252) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    }
    EXPECT_EQ(wideFromNarrow("Gr\xFCn \x80"), L"Gr\u00fcn \u20ac");
    EXPECT_EQ(narrowFromWide(L"Gr\u00fcn \u20ac"), "Gr\xFCn \x80");
    EXPECT_EQ(narrowFromWide(L"\u7684"), "?") << "the code page's default character";

    struct Case {
        std::wstring in;
        LookAlikes lookAlikes;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {L"Gr\u00fcn", LookAlikes::Refused, "Gr\xFCn"},
        {L"", LookAlikes::Refused, ""},
        {L"\u0101", LookAlikes::Allowed, "a"},  // a with macron, by best fit
        {L"\u0101", LookAlikes::Refused, std::nullopt},
        {L"x\u7684", LookAlikes::Allowed, std::nullopt},  // no form, not even a look-alike
        {L"\U0001F5A5", LookAlikes::Refused, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrowFromWideExactly(c.in, c.lookAlikes), c.out)
            << static_cast<int>(c.lookAlikes) << " " << c.in.size();
    }
}

TEST(WideTextTest, Utf8WhateverTheCodePage) {
    const std::string utf8 =
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
        "\xE7\x9A\x84 \xF0\x9F\x96\xA5";
    const std::wstring wide = L"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u7684 \U0001F5A5";
    EXPECT_EQ(wideFromUtf8(utf8), wide);
    EXPECT_EQ(utf8FromWide(wide), utf8);
    EXPECT_EQ(wideFromUtf8(""), L"");
    EXPECT_EQ(utf8FromWide(L""), "");
    EXPECT_EQ(wideFromUtf8(std::string("a\xFF") + "b"), L"a\ufffdb")
        << "invalid UTF-8 becomes U+FFFD";
}

}  // namespace
}  // namespace sorvane
