// SPDX-License-Identifier: MIT
// The tray icon against the real Shell_NotifyIconW, with every call recorded: added once,
// changed only when the image changes, added again for a new taskbar, removed at the end;
// and the click and the menu.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "recorded_events.h"
#include "ui/windows/win32_view.h"

namespace sorvane::win32 {
namespace {

struct ShellCall {
    DWORD message;
    UINT flags;
    HICON icon;
    std::wstring tip;
    BOOL result;
};

class TrayIconTest : public ::testing::Test {
protected:
    std::unique_ptr<Win32View> makeView() {
        auto view =
            std::make_unique<Win32View>(nullptr, 0, [this](DWORD message, NOTIFYICONDATAW* data) {
                const BOOL result = Shell_NotifyIconW(message, data);
                calls.push_back({message, data->uFlags, data->hIcon, data->szTip, result});
                return result;
            });
        view->attachEvents(events);
        return view;
    }

    std::vector<ShellCall> calls;
    test::RecordedEvents events;
};

TEST_F(TrayIconTest, AddedOffLineChangedOnlyWhenTheImageChangesAndRemovedAtTheEnd) {
    auto view = makeView();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_TRUE(calls[0].result);
    EXPECT_EQ(calls[0].tip, L"Sorvane");
    EXPECT_EQ(calls[0].flags & (NIF_ICON | NIF_TIP | NIF_MESSAGE),
              static_cast<UINT>(NIF_ICON | NIF_TIP | NIF_MESSAGE));
    const HICON offLine = calls[0].icon;
    EXPECT_NE(offLine, nullptr);

    view->setTrayImage(1);  // already off line: the shell is not asked
    EXPECT_EQ(calls.size(), 1u);

    view->setTrayImage(0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_TRUE(calls[1].result);
    EXPECT_NE(calls[1].icon, offLine);
    view->setTrayImage(0);
    view->setTrayImage(5);  // not an image: ignored
    EXPECT_EQ(calls.size(), 2u);

    view->setTrayImage(1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].icon, offLine);

    view.reset();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_TRUE(calls[3].result);
}

TEST_F(TrayIconTest, TheToolTipChangesOnlyWhenItsTextDoes) {
    auto view = makeView();
    calls.clear();
    view->setTrayToolTip("Sorvane");
    EXPECT_TRUE(calls.empty());
    view->setTrayToolTip("Sorvane\nCtrl+Alt+1: KVM switch");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(calls[0].flags, static_cast<UINT>(NIF_TIP));
    EXPECT_EQ(calls[0].tip, L"Sorvane\nCtrl+Alt+1: KVM switch");
    EXPECT_TRUE(calls[0].result);
    // The shell holds 127 characters: a longer text is cut, not refused.
    view->setTrayToolTip(std::string(300, 'x'));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].tip, std::wstring(127, L'x'));
}

TEST_F(TrayIconTest, TheImagesAreTheProgramsOwnSmallIcons) {
    auto view = makeView();
    view->setTrayImage(0);
    for (const ShellCall& call : calls) {
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(call.icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXSMICON));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_NE(call.icon, LoadIconW(nullptr, MAKEINTRESOURCEW(32512)))
            << "the stand-in, not our artwork";
    }
}

TEST_F(TrayIconTest, ANewTaskbarGetsTheIconAgainWithTheCurrentImage) {
    auto view = makeView();
    view->setTrayImage(0);
    const HICON onLine = calls.back().icon;
    calls.clear();
    SendMessageW(view->window().handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls[0].icon, onLine);
}

TEST_F(TrayIconTest, ALeftButtonReleaseIsAClickAndTheMenuHoldsSettingAndExit) {
    auto view = makeView();
    HWND w = view->window().handle();
    SendMessageW(w, kTrayCallbackMessage, 1, WM_LBUTTONDOWN);
    EXPECT_EQ(events.count("TrayIcon1Click"), 0) << "taken when the button is released";
    SendMessageW(w, kTrayCallbackMessage, 1, WM_LBUTTONUP);
    EXPECT_EQ(events.count("TrayIcon1Click"), 1);

    HMENU menu = view->tray().menu();
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    wchar_t text[32] = {};
    GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Setting");
    GetMenuStringW(menu, 1, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Exit");

    SendMessageW(w, WM_COMMAND, GetMenuItemID(menu, 0), 0);
    SendMessageW(w, WM_COMMAND, GetMenuItemID(menu, 1), 0);
    EXPECT_EQ(events.count("Setting1Click"), 1);
    EXPECT_EQ(events.count("exit1Click"), 1);
}

TEST_F(TrayIconTest, TheRightButtonOpensTheMenuWhereTheUserChoosesAnItem) {
    auto view = makeView();
    HWND w = view->window().handle();
    // The menu runs its own loop on this thread until an item is chosen; a helper picks
    // "Exit" (the last item) with the keyboard once the menu is up.
    std::atomic<bool> menuShown{false};
    std::thread helper([&menuShown] {
        for (int i = 0; i < 500; ++i) {
            if (HWND popup = FindWindowW(L"#32768", nullptr); popup && IsWindowVisible(popup)) {
                menuShown = true;
                PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
                PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
                return;
            }
            Sleep(10);
        }
    });
    SendMessageW(w, kTrayCallbackMessage, 1, WM_RBUTTONUP);
    helper.join();
    // The choice arrives as a posted command.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    EXPECT_TRUE(menuShown) << "the menu never showed";
    EXPECT_EQ(events.count("exit1Click"), 1);
    EXPECT_EQ(events.count("Setting1Click"), 0);
}

}  // namespace
}  // namespace sorvane::win32
