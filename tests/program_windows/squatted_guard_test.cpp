// SPDX-License-Identifier: MIT
// Another program holds the name of Sorvane's single-copy guard, and no Sorvane window is
// there to answer: a start says so once and fails, instead of ending silently with 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "sorvane_process.h"

namespace sorvane::test {
namespace {

TEST(SquattedGuard, AStartThatFindsTheGuardHeldButNoCopySaysSoAndFails) {
    const HANDLE squatter = CreateMutexA(nullptr, TRUE, "Zemrik-Sorvane");
    ASSERT_NE(squatter, nullptr);
    SorvaneProcess sorvane;
    sorvane.start();
    // The start gives a copy that is still starting a few seconds to make its window.
    HWND box = waitForQuestion(20000);
    ASSERT_NE(box, nullptr) << "no message";
    const std::wstring text = questionText(box);
    EXPECT_NE(text.find(L"seems to run, but it does not answer"), std::wstring::npos);
    EXPECT_NE(text.find(L"\"Zemrik-Sorvane\""), std::wstring::npos);
    answerQuestion(box, IDOK);
    EXPECT_EQ(sorvane.waitForExit(), 1);
    EXPECT_EQ(waitForQuestion(500), nullptr) << "said more than once";
    CloseHandle(squatter);
}

}  // namespace
}  // namespace sorvane::test
