// SPDX-License-Identifier: MIT
// The view as the form and the user use it: clicks, the user's digit picks against the code's
// selections, texts, the log, showing and hiding, and a close request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/windows/wide_text.h"
#include "tests/ui/recorded_events.h"
#include "ui/windows/win32_view.h"

namespace sorvane {
namespace {

// Drives a real Win32View with window messages and checks the outcome twice over: what the
// recorder noted, and what Windows itself reports about the controls. Each test gets its own view
// and recorder from the fixture. SendMessageW returns only after the message has been handled, so
// an expectation can follow directly without a message loop. Only the quit test reads the thread's
// message queue.
std::wstring textOf(HWND window) {
    // GetWindowTextW counts the terminating null in the buffer size but not in its result, hence
    // one extra character here and the resize afterwards. "Stop" needs a buffer of 5 and ends up
    // with length 4.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

class ViewActions : public ::testing::Test {
protected:
    // Attached in the constructor body, when both members exist, although events is declared after
    // view.
    ViewActions() { view.attachEvents(events); }

    HWND control(Control c) { return view.window().control(c); }

    // What the shell was asked; the icon itself is not this test's concern.
    Win32View view{nullptr, 0, [](DWORD, NOTIFYICONDATAW*) { return TRUE; }};
    test::RecordedEvents events;
    std::vector<Control>& picks = events.picks;
};

TEST_F(ViewActions, AClickOnAnyButtonReachesTheFormHiddenOnesIncluded) {
    const Control buttons[] = {Control::Button_KVM, Control::Button_OTP, Control::Button_All,
                               Control::Button3,    Control::Button4,    Control::SettingExit,
                               Control::HIDStart,   Control::HIDWrite,   Control::HIDEcho};
    for (const Control button : buttons) {
        // BM_CLICK makes the button notify its parent as a mouse click would, and needs no visible
        // window, so hidden buttons can be tested too.
        SendMessageW(control(button), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(events.calls,
              (std::vector<std::string>{"Button_KVMClick", "Button_OTPClick", "Button_AllClick",
                                        "Button3Click", "Button4Click", "SettingExitClick",
                                        "HIDStartClick", "HIDWriteClick", "HIDEchoClick"}));

    // Once detached, nothing reaches the form any more.
    view.detachEvents();
    SendMessageW(control(Control::Button_KVM), BM_CLICK, 0, 0);
    // Still the nine calls from the loop above.
    EXPECT_EQ(events.calls.size(), 9u);
}

TEST_F(ViewActions, OnlyTheUsersPickInADigitBoxRunsTheChangeHandler) {
    view.setItemIndex(Control::KVMHotKeyBox, 4);
    view.setText(Control::PC1HotKeyBox, "7");
    EXPECT_TRUE(picks.empty()) << "a selection made by code is not the user's pick";
    EXPECT_EQ(view.itemIndex(Control::KVMHotKeyBox), 4);
    EXPECT_EQ(view.text(Control::KVMHotKeyBox), "4");
    EXPECT_EQ(view.itemIndex(Control::PC1HotKeyBox), 7);

    // The user moves the closed list on with the arrow key, as with the keyboard, and leaves
    // it: the digit is taken as the focus goes.
    const auto leave = [&](Control box) {
        HWND window = control(box);
        SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), CBN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(window));
    };
    SendMessageW(control(Control::KVMHotKeyBox), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(picks.empty()) << "a step is not yet a choice";
    leave(Control::KVMHotKeyBox);
    EXPECT_EQ(picks, std::vector<Control>{Control::KVMHotKeyBox});
    EXPECT_EQ(view.itemIndex(Control::KVMHotKeyBox), 5);

    // The hidden boxes share the handler.
    view.setItemIndex(Control::PC4HotKeyBox, 0);
    SendMessageW(control(Control::PC4HotKeyBox), WM_KEYDOWN, VK_DOWN, 0);
    leave(Control::PC4HotKeyBox);
    EXPECT_EQ(picks.back(), Control::PC4HotKeyBox);
}

TEST_F(ViewActions, AnIndexOutsideTheDigitsLeavesNoSelection) {
    view.setItemIndex(Control::PC2HotKeyBox, 3);
    for (const int index : {17, -1, 10}) {
        // Selecting 3 again in every round makes sure the -1 comes from this round's index and is
        // not left over from the round before. 10 is the first index past the digits 0 to 9.
        view.setItemIndex(Control::PC2HotKeyBox, 3);
        view.setItemIndex(Control::PC2HotKeyBox, index);
        EXPECT_EQ(view.itemIndex(Control::PC2HotKeyBox), -1) << index;
        EXPECT_EQ(view.text(Control::PC2HotKeyBox), "") << index;
    }
}

TEST_F(ViewActions, TextsAndEnablingReadBackAsSet) {
    EXPECT_EQ(view.text(Control::HIDStart), "Start");
    EXPECT_EQ(view.text(Control::Edit2), "03");
    view.setText(Control::HIDStart, "Stop");
    EXPECT_EQ(textOf(control(Control::HIDStart)), L"Stop");
    view.setText(Control::Edit4, "300");
    EXPECT_EQ(view.text(Control::Edit4), "300");

    EXPECT_TRUE(view.enabled(Control::HIDWrite));
    view.setEnabled(Control::HIDWrite, false);
    EXPECT_FALSE(view.enabled(Control::HIDWrite));
    EXPECT_FALSE(IsWindowEnabled(control(Control::HIDWrite)));
}

// A switch that keeps sending fills the log for months in the tray: it keeps the newest
// entries, in the memo as in the list, and an entry of two lines goes whole.
TEST_F(ViewActions, TheLogKeepsTheNewestEntries) {
    HWND memo = view.window().memo();
    view.appendLog("first\nof two lines");
    for (std::size_t i = 1; i < kMaxLogEntries + 5; ++i) {
        view.appendLog("entry " + std::to_string(i));
    }
    ASSERT_EQ(view.logEntries().size(), kMaxLogEntries);
    EXPECT_EQ(view.logEntries().front(), "entry 5");
    const std::wstring text = textOf(memo);
    EXPECT_EQ(text.substr(0, 9), L"entry 5\r\n");
    const std::wstring last = L"\r\nentry " + std::to_wstring(kMaxLogEntries + 4);
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST_F(ViewActions, TheLogShowsOneLineAnEntryAndKeepsALineFeedAsAnEmptyLine) {
    HWND memo = view.window().memo();
    view.appendLog("Find USB...");
    view.appendLog("SORRY NO USB\n");
    view.appendLog("\twrite :\t 0x03 0x00 0x00 0x00 0x00 ");
    // A line break separates entries and does not follow the last one. The line feed ending the
    // second entry becomes a break of its own, and the separator after it leaves the empty line.
    EXPECT_EQ(textOf(memo),
              L"Find USB...\r\nSORRY NO USB\r\n\r\n\twrite :\t 0x03 0x00 0x00 0x00 0x00 ");
    EXPECT_EQ(view.logEntries().size(), 3u);

    view.clearLog();
    EXPECT_EQ(textOf(memo), L"");
    EXPECT_TRUE(view.logEntries().empty());
    view.appendLog("");  // an empty first entry is still a line
    // The memo's text is still empty here, so its length cannot tell that an entry exists, yet
    // this one must start on a second line.
    view.appendLog("x");
    EXPECT_EQ(textOf(memo), L"\r\nx");
}

TEST_F(ViewActions, TheLogTakesNarrowTextInTheAnsiCodePage) {
    // The two bytes above 0x7F depend on the code page, so the expected text is converted at run
    // time instead of being written out.
    const std::string guidLine = "HID\xAA\xBA:4d1e55b2-f16f-11cf-88cb-001111000030\n";
    view.appendLog(guidLine);
    EXPECT_EQ(textOf(view.window().memo()),
              wideFromNarrow(guidLine.substr(0, guidLine.size() - 1)) + L"\r\n");
    EXPECT_EQ(narrowFromWide(wideFromNarrow(guidLine)), guidLine);
}

TEST_F(ViewActions, TheLogIsNotCutAtTheControlsOwnLimitOfCharacters) {
    const std::string line(1000, 'x');
    for (int i = 0; i < 100; ++i) {
        view.appendLog(line);
    }
    EXPECT_EQ(GetWindowTextLengthW(view.window().memo()), 100 * 1000 + 99 * 2);
}

TEST_F(ViewActions, TheWindowIsShownCentredAndHiddenAgain) {
    view.showMainWindow();
    HWND w = view.window().handle();
    EXPECT_TRUE(IsWindowVisible(w));
    RECT frame{};
    GetWindowRect(w, &frame);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    // Halving in whole pixels can round, hence the tolerance of one.
    EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);

    EXPECT_EQ(GetFocus(), control(Control::SettingExit)) << "the first in the focus order";

    // "Setting" while it is shown leaves it shown, where it is.
    SetWindowPos(w, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Centring again here would move the frame away from 10.
    view.showMainWindow();
    EXPECT_TRUE(IsWindowVisible(w));
    GetWindowRect(w, &frame);
    EXPECT_EQ(frame.left, 10);

    view.hideMainWindow();
    EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(ViewActions, ACloseRequestGoesToTheFormAndTheWindowStays) {
    view.showMainWindow();
    // Windows' default handling of WM_CLOSE destroys the window, so the view has to keep the
    // message from it.
    SendMessageW(view.window().handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(events.count("WMClose"), 1);
    EXPECT_TRUE(IsWindow(view.window().handle()));
    EXPECT_TRUE(IsWindowVisible(view.window().handle()));
    // A posted WM_DESTROY is only a message: the window does not go.
    SendMessageW(view.window().handle(), WM_DESTROY, 0, 0);
    EXPECT_TRUE(IsWindow(view.window().handle()));
    view.hideMainWindow();
}

TEST_F(ViewActions, QuitEndsTheMessageLoopWithCodeZero) {
    view.quitApplication();
    EXPECT_TRUE(view.quitRequested());
    MSG message{};
    // GetMessageW returns 0 only for WM_QUIT, whose wParam is the exit code. Without a quit posted
    // it would wait instead of failing.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 0u);
}

}  // namespace
}  // namespace sorvane
