// SPDX-License-Identifier: MIT
// What the programs do with an error that escapes everything else.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/guarded_run.h"

namespace sorvane::test {
namespace {

// Checks that `runGuarded` returns 0 for a body that finishes, and turns an escaping exception
// into `kExitFailure` while handing a text to `show`.
TEST(GuardedRunTest, AnEscapingErrorIsShownAndEndsWithAFailureStatus) {
    std::vector<std::string> shown;
    const auto show = [&](const std::string& text) { shown.push_back(text); };
    EXPECT_EQ(runGuarded([] {}, show), 0);
    EXPECT_EQ(runGuarded([] { throw std::runtime_error("no memory for the window"); }, show),
              kExitFailure);
    EXPECT_EQ(runGuarded([] { throw 42; }, show), kExitFailure);
    // The run that finished adds nothing; a thrown int carries no what(), so a fixed sentence is
    // shown.
    EXPECT_EQ(shown, (std::vector<std::string>{"no memory for the window",
                                               "An unexpected error ended Sorvane."}));
    EXPECT_NE(kExitFailure, 0);
}

}  // namespace
}  // namespace sorvane::test
