// SPDX-License-Identifier: MIT
// Decimal integers from typed text.
#include <gtest/gtest.h>

#include "base/decimal_integer.h"

namespace sorvane {
namespace {

TEST(DecimalIntegerTest, AcceptsWholeDecimalIntegersOnly) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // 2147483647 is the largest 32-bit int and is accepted; 2147483648, one more, is refused,
    // neither wrapped nor clamped. The twenty-digit row is beyond 64 bits too.
    const Case cases[] = {
        {"0", true, 0},    {"03", true, 3},          {" 300 ", true, 300},
        {"-1", true, -1},  {"+7", true, 7},          {"2147483647", true, 2147483647},
        {"", false, 0},    {" ", false, 0},          {"-", false, 0},
        {"abc", false, 0}, {"1a", false, 0},         {"0x10", false, 0},
        {"1 2", false, 0}, {"2147483648", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(parseDecimalInteger(c.text, value), c.ok) << '"' << c.text << '"';
        // For refused text only the return value is checked: the zeros in those rows are filler,
        // not a promise about value after a failure.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
}  // namespace sorvane
