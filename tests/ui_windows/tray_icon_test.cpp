// SPDX-License-Identifier: MIT
// The tray icon against the real Shell_NotifyIconW, with every call recorded: added once,
// changed only when the image changes, added again for a new taskbar, removed at the end;
// the click (a double click counts once), the keyboard and the menu.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/icon_contrast.h"
#include "tests/ui/recorded_events.h"
#include "ui/windows/icon_resources.h"
#include "ui/windows/win32_view.h"

namespace sorvane {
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
    ASSERT_EQ(calls.size(), 2u);  // added, then asked for the current callbacks
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_TRUE(calls[0].result);
    EXPECT_EQ(calls[0].tip, L"Sorvane");
    EXPECT_EQ(calls[0].flags & (NIF_ICON | NIF_TIP | NIF_MESSAGE),
              static_cast<UINT>(NIF_ICON | NIF_TIP | NIF_MESSAGE));
    const HICON offLine = calls[0].icon;
    EXPECT_NE(offLine, nullptr);

    calls.erase(calls.begin() + 1);
    view->setTrayImage(kTrayOffLine);  // already off line: the shell is not asked
    EXPECT_EQ(calls.size(), 1u);

    view->setTrayImage(kTrayOnLine);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_TRUE(calls[1].result);
    EXPECT_NE(calls[1].icon, offLine);
    view->setTrayImage(kTrayOnLine);
    view->setTrayImage(static_cast<TrayImage>(5));  // not an image: ignored
    EXPECT_EQ(calls.size(), 2u);

    view->setTrayImage(kTrayOffLine);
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

// Every hotkey out of order is the longest text the form gives: in Windows' words, without the
// system's reasons, it fits whole. Anything longer loses whole lines from the end, never half a
// word.
TEST_F(TrayIconTest, TheToolTipFitsInShorterWordsAndIsCutAtALine) {
    auto view = makeView();
    const std::string hotkeys =
        "\nCtrl+Alt+1: KVM switch (not working: keys taken)"
        "\nCtrl+Alt+2: audio switch (not working: keys taken; another program holds these keys)"
        "\nCtrl+Alt+3: all switch (not working: same keys as KVM switch)";
    view->setTrayToolTip("Sorvane" + hotkeys);
    EXPECT_EQ(calls.back().tip,
              L"Sorvane\nCtrl+Alt+1: KVM switch (in use)\nCtrl+Alt+2: audio switch (in use)"
              L"\nCtrl+Alt+3: all switch (same as KVM switch)");
    view->setTrayToolTip("Sorvane" + std::string(40, '-') + hotkeys);
    const std::wstring tip = calls.back().tip;
    EXPECT_LE(tip.size(), 127u);
    EXPECT_EQ(tip.substr(tip.rfind(L'\n')), L"\nCtrl+Alt+2: audio switch (in use)");
}

TEST_F(TrayIconTest, TheImagesAreTheProgramsOwnSmallIcons) {
    auto view = makeView();
    view->setTrayImage(kTrayOnLine);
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

// The pixels of one of the program's icons at a size, as 0xAARRGGBB.
std::vector<std::uint32_t> iconPixels(int resource, int size) {
    auto* icon =
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size));
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return {};
    }
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(),
                               &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    return rows == size ? pixels : std::vector<std::uint32_t>{};
}

// Today's taskbars are light (about #f3f3f3) or dark (about #202020): both pictures keep
// their outline on either, at the sizes of 100 % and 200 %.
TEST(TrayIconPictures, ReadOnLightAndDarkTaskbars) {
    for (int resource : {SORVANE_ICON_ONLINE, SORVANE_ICON_OFFLINE}) {
        for (int size : {16, 32}) {
            const std::vector<std::uint32_t> pixels = iconPixels(resource, size);
            ASSERT_FALSE(pixels.empty()) << resource << " at " << size;
            for (std::uint32_t panel : {0xF3F3F3u, 0x202020u}) {
                EXPECT_EQ(test::outlineShortfall(pixels, size, panel, 1 + size / 16), "")
                    << (resource == SORVANE_ICON_ONLINE ? "on line" : "off line") << ", " << size
                    << " px, on " << std::hex << panel;
            }
        }
    }
}

TEST_F(TrayIconTest, ANewTaskbarGetsTheIconAgainWithTheCurrentImage) {
    auto view = makeView();
    view->setTrayImage(kTrayOnLine);
    const HICON onLine = calls.back().icon;
    calls.clear();
    SendMessageW(view->window().handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_SETVERSION));
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls[0].icon, onLine);
}

// What the shell sends to the icon's window: the event and the icon in lParam and, with
// the current callbacks, the point in wParam.
void shellSends(HWND window, UINT event, POINT at = {}) {
    SendMessageW(window, kTrayCallbackMessage, MAKEWPARAM(at.x, at.y), MAKELPARAM(event, 1));
}

TEST_F(TrayIconTest, TheIconAsksForTheCurrentCallbacks) {
    auto view = makeView();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_SETVERSION));
    EXPECT_TRUE(calls[1].result);
}

// A click or Enter on the icon selects it; a double click, as the shell reports it, is a click
// followed by a double click and a second selection: it switches once. A later click counts.
TEST_F(TrayIconTest, ASelectionIsAClickAndADoubleClickCountsOnce) {
    auto view = makeView();
    HWND w = view->window().handle();
    shellSends(w, WM_LBUTTONDOWN);
    shellSends(w, WM_LBUTTONUP);
    EXPECT_EQ(events.count("TrayIcon1Click"), 0) << "the selection is the click";
    shellSends(w, NIN_SELECT);
    EXPECT_EQ(events.count("TrayIcon1Click"), 1);
    shellSends(w, WM_LBUTTONDOWN);
    shellSends(w, WM_LBUTTONDBLCLK);
    shellSends(w, WM_LBUTTONUP);
    shellSends(w, NIN_SELECT);
    EXPECT_EQ(events.count("TrayIcon1Click"), 1) << "a double click switched twice";

    Sleep(GetDoubleClickTime() + 100);
    shellSends(w, NIN_KEYSELECT);  // Enter, the icon having the keyboard focus
    EXPECT_EQ(events.count("TrayIcon1Click"), 2);
}

// A shell that refuses the current callbacks sends plain mouse messages: the release is the
// click, and the double click's second release is not another one.
TEST_F(TrayIconTest, WithTheOlderCallbacksTheReleaseIsTheClick) {
    auto view = std::make_unique<Win32View>(nullptr, 0, [](DWORD message, NOTIFYICONDATAW* data) {
        return message == NIM_SETVERSION ? FALSE : Shell_NotifyIconW(message, data);
    });
    view->attachEvents(events);
    HWND w = view->window().handle();
    for (UINT event : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        shellSends(w, event);
    }
    EXPECT_EQ(events.count("TrayIcon1Click"), 1);
}

TEST_F(TrayIconTest, TheMenuHoldsSettingStartAtLoginAndExit) {
    auto view = makeView();
    HWND w = view->window().handle();
    HMENU menu = view->tray().menu();
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    wchar_t text[32] = {};
    GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Setting");
    GetMenuStringW(menu, 1, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Start at login");
    GetMenuStringW(menu, 2, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Exit");

    SendMessageW(w, WM_COMMAND, GetMenuItemID(menu, 0), 0);
    SendMessageW(w, WM_COMMAND, GetMenuItemID(menu, 2), 0);
    EXPECT_EQ(events.count("Setting1Click"), 1);
    EXPECT_EQ(events.count("exit1Click"), 1);
}

// The menu runs its own loop on this thread until it closes; a helper presses keys in it
// once it is up, and says where it opened.
class MenuKeys {
public:
    explicit MenuKeys(std::vector<WPARAM> keys)
        : helper_([this, keys] {
              for (int i = 0; i < 500; ++i) {
                  if (HWND popup = FindWindowW(L"#32768", nullptr);
                      popup && IsWindowVisible(popup)) {
                      GetWindowRect(popup, &place_);
                      shown_ = true;
                      for (WPARAM key : keys) {
                          PostMessageW(popup, WM_KEYDOWN, key, 0);
                      }
                      return;
                  }
                  Sleep(10);
              }
          }) {}
    ~MenuKeys() { join(); }
    void join() {
        if (helper_.joinable()) {
            helper_.join();
        }
    }
    bool shown() const { return shown_; }
    RECT place() const { return place_; }

private:
    std::atomic<bool> shown_{false};
    RECT place_{};
    std::thread helper_;
};

void dispatchPosted() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
}

// The shell's context menu request opens the menu at the point it gives (the icon, when the
// keyboard asked), and the choice is made there.
TEST_F(TrayIconTest, TheContextMenuOpensAtTheShellsPointAndTheChoiceIsMade) {
    auto view = makeView();
    HWND w = view->window().handle();
    const POINT anchor{300, 400};
    MenuKeys keys({VK_UP, VK_RETURN});  // "Exit", the last item
    shellSends(w, WM_CONTEXTMENU, anchor);
    keys.join();
    dispatchPosted();
    ASSERT_TRUE(keys.shown()) << "the menu never showed";
    EXPECT_EQ(keys.place().left, anchor.x);
    EXPECT_EQ(keys.place().top, anchor.y);
    EXPECT_EQ(events.count("exit1Click"), 1);
    EXPECT_EQ(events.count("Setting1Click"), 0);
}

// Esc closes the menu with no choice, and the keyboard focus goes back to the icon.
TEST_F(TrayIconTest, AMenuLeftWithEscGivesTheFocusBackToTheIcon) {
    auto view = makeView();
    HWND w = view->window().handle();
    calls.clear();
    MenuKeys keys({VK_ESCAPE});
    shellSends(w, WM_CONTEXTMENU, POINT{100, 100});
    keys.join();
    dispatchPosted();
    ASSERT_TRUE(keys.shown());
    EXPECT_EQ(events.count("exit1Click") + events.count("Setting1Click"), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_SETFOCUS));
}

// "Start at login" writes and removes the Run value the installer's choice writes (here in a
// key of the test's own), and shows a change made elsewhere the next time the menu opens.
TEST_F(TrayIconTest, StartAtLoginWritesTheRunValueAndFollowsItsChanges) {
    const std::wstring key = L"Software\\SorvaneTest\\Run";
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    const StartAtLogin place(key);
    auto view = makeView();
    view->tray().setStartAtLogin(place);
    HWND w = view->window().handle();
    HMENU menu = view->tray().menu();
    const auto ticked = [&] {
        // The state is shown as the menu opens; Esc closes it again.
        MenuKeys keys({VK_ESCAPE});
        shellSends(w, WM_CONTEXTMENU, POINT{100, 100});
        keys.join();
        dispatchPosted();
        return (GetMenuState(menu, Win32TrayIcon::kStartAtLoginCommand, MF_BYCOMMAND) &
                MF_CHECKED) != 0;
    };
    const auto runValue = [&] {
        wchar_t text[MAX_PATH * 2] = {};
        DWORD size = sizeof text;
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Sorvane", RRF_RT_REG_SZ, nullptr, text,
                         &size) != ERROR_SUCCESS) {
            return std::wstring();
        }
        return std::wstring(text);
    };
    EXPECT_FALSE(ticked());

    SendMessageW(w, WM_COMMAND, Win32TrayIcon::kStartAtLoginCommand, 0);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(runValue(), L"\"" + std::wstring(self) + L"\"");
    EXPECT_TRUE(ticked());

    SendMessageW(w, WM_COMMAND, Win32TrayIcon::kStartAtLoginCommand, 0);
    EXPECT_EQ(runValue(), L"");
    EXPECT_FALSE(ticked());

    // The installer writes it meanwhile.
    const std::wstring installed = L"\"C:\\Programs\\Sorvane\\sorvane.exe\"";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Sorvane", REG_SZ, installed.c_str(),
                              static_cast<DWORD>((installed.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_TRUE(ticked());
    SendMessageW(w, WM_COMMAND, Win32TrayIcon::kStartAtLoginCommand, 0);
    EXPECT_EQ(runValue(), L"");
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

}  // namespace
}  // namespace sorvane
