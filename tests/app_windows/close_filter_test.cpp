// SPDX-License-Identifier: MIT
// The message loop's filter sees close and destroy requests posted to the application's
// windows before they are dispatched; the application window swallows the ones let through;
// the session's end is agreed to; and the title guard's window search.
#include <gtest/gtest.h>

#include <vector>

#include "app/windows/application_window.h"
#include "app/windows/message_loop.h"
#include "app/windows/running_copy.h"
#include "app/windows/session_end.h"

namespace sorvane {
namespace {

TEST(CloseFilter, PostedClosesPassTheFilterAndOnlyTheLetThroughOnesAreDispatched) {
    ApplicationWindow app(L"Filter test");
    ApplicationWindow window(L"Filter test main");
    int closesSeen = 0;
    window.addMessageHandler([&](UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_CLOSE) {
            return false;
        }
        ++closesSeen;
        r = 0;
        return true;
    });

    std::vector<std::pair<HWND, UINT>> filtered;
    int asked = 0;
    PostMessageW(window.handle(), WM_CLOSE, 0, 0);     // discarded
    PostMessageW(window.handle(), WM_CLOSE, 0, 0);     // let through
    PostMessageW(app.handle(), WM_DESTROY, 0, 0);      // let through, swallowed by the window
    PostMessageW(window.handle(), WM_USER + 5, 0, 0);  // not a close: passes unasked
    PostQuitMessage(3);
    const int code = runMessageLoop(window.handle(), [&](const MSG& m) {
        filtered.emplace_back(m.hwnd, m.message);
        if (m.message == WM_CLOSE || m.message == WM_DESTROY) {
            return ++asked == 1;
        }
        return false;
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(closesSeen, 1);
    EXPECT_TRUE(IsWindow(app.handle()));
    EXPECT_TRUE(IsWindow(window.handle()));
    ASSERT_GE(filtered.size(), 4u);
    EXPECT_EQ(filtered[2], std::make_pair(app.handle(), static_cast<UINT>(WM_DESTROY)));
}

TEST(CloseFilter, TheSessionsEndIsAgreedToAndEndsTheProgramOnlyWhenItReallyEnds) {
    int ends = 0;
    const auto end = [&] { ++ends; };
    LRESULT result = 0;
    EXPECT_TRUE(handleSessionEnd(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, result, end));
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(handleSessionEnd(WM_ENDSESSION, FALSE, 0, result, end));
    EXPECT_EQ(ends, 0) << "another program refused: the session goes on";
    EXPECT_TRUE(handleSessionEnd(WM_ENDSESSION, TRUE, 0, result, end));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(handleSessionEnd(WM_CLOSE, 0, 0, result, end));
}

TEST(RunningCopy, TheApplicationWindowIsFoundByClassAndTitleAndRestoredWhenMinimised) {
    ApplicationWindow running(L"Sorvane test copy");
    ApplicationWindow self(L"Sorvane test copy");
    EXPECT_EQ(FindWindowA("TApplication", "Sorvane test copy") != nullptr, true);

    ShowWindow(running.handle(), SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(running.handle()));
    EXPECT_TRUE(bringRunningCopyForward(self.handle(), "Sorvane test copy"));
    EXPECT_FALSE(IsIconic(running.handle()));
    // This copy's own window no longer answers to the title.
    wchar_t text[64] = {};
    GetWindowTextW(self.handle(), text, 64);
    EXPECT_EQ(std::wstring(text), L"");
    ShowWindow(running.handle(), SW_HIDE);

    EXPECT_FALSE(bringRunningCopyForward(self.handle(), "No such title"));
}

}  // namespace
}  // namespace sorvane
