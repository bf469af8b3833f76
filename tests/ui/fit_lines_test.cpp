// SPDX-License-Identifier: MIT
// Fitting lines into a tooltip's room: whole lines, never half a word.
#include <gtest/gtest.h>

#include <string>

#include "ui/fit_lines.h"

namespace sorvane {
namespace {

TEST(FitLinesTest, KeepsWholeLinesThatFit) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"Sorvane\nCtrl+Alt+1: KVM switch", 100, "Sorvane\nCtrl+Alt+1: KVM switch"},
        {"abc\ndef", 7, "abc\ndef"},       // exactly full
        {"abc\ndef", 6, "abc"},            // one short: the whole second line goes
        {"abc\ndef\nghi", 8, "abc\ndef"},  // the break itself at the limit
        {"abc\ndef\nghi", 3, "abc"},
        // A first line too long alone: at its last space, else at the limit.
        {"all switch (not working)\nx", 14, "all switch"},
        {"abcdefghij", 4, "abcd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitLines(c.text, c.limit), c.expected) << c.text << " in " << c.limit;
    }
    EXPECT_EQ(fitLines(std::wstring(L"ab\ncd"), 4), L"ab");
}

}  // namespace
}  // namespace sorvane
