// SPDX-License-Identifier: MIT
// RegisterHotKey for the main window, a real Ctrl+Alt+digit typed with keybd_event reaching
// the handler, and the releases that leave no key down.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hotkeys/windows/key_releases.h"
#include "hotkeys/windows/typed_text.h"
#include "hotkeys/windows/win32_hotkeys.h"
#include "tests/support/win32_message_pump.h"
#include "ui/windows/main_window.h"

namespace sorvane {
namespace {

constexpr unsigned kCtrlAlt = kModControl | kModAlt;

bool isDown(int key) {
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

class HotkeysTest : public ::testing::Test {
protected:
    HotkeysTest() {
        window.addMessageHandler([this](UINT m, WPARAM w, LPARAM l, LRESULT& r) {
            return hotkeys.handleMessage(m, w, l, r);
        });
    }
    ~HotkeysTest() override {
        for (int id : {4097, 4098, 4099}) {
            hotkeys.unregisterHotKey(id);
        }
        // Never leave a key down for the next test.
        for (BYTE key : {BYTE{VK_CONTROL}, BYTE{VK_MENU}, BYTE{'1'}, BYTE{'2'}}) {
            keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        }
        keybd_event(VK_RCONTROL, 0x1D, KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY, 0);
        keybd_event(VK_RMENU, 0x38, KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY, 0);
    }

    void pumpUntilPressed(std::size_t count) {
        test::pumpMessagesUntil([&] { return pressed.size() >= count; }, 3000);
    }

    Win32MainWindow window;
    std::vector<int> pressed;
    Win32Hotkeys hotkeys{window.handle(), [this](int id) { pressed.push_back(id); }};
    Win32KeyInjector keys;
};

TEST_F(HotkeysTest, ACombinationIsHeldByOneIdOnly) {
    EXPECT_TRUE(hotkeys.registerHotKey(4097, kCtrlAlt, '1'));
    const HotkeyResult refused = hotkeys.registerHotKey(4098, kCtrlAlt, '1');
    EXPECT_FALSE(refused);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_EQ(refused.reason, "another program, or another Sorvane hotkey, holds these keys");
    EXPECT_TRUE(hotkeys.registerHotKey(4099, kCtrlAlt, '2'));

    // Freed, it can be had under the other id.
    hotkeys.unregisterHotKey(4097);
    EXPECT_TRUE(hotkeys.registerHotKey(4098, kCtrlAlt, '1'));
}

TEST_F(HotkeysTest, TheRegistrationIsCtrlAltOnTheMainWindow) {
    ASSERT_TRUE(hotkeys.registerHotKey(4098, kCtrlAlt, '2'));
    // The same combination for another window of this program is refused too.
    Win32MainWindow other;
    EXPECT_FALSE(RegisterHotKey(other.handle(), 1, MOD_CONTROL | MOD_ALT, '2'));
    // Ctrl+Alt is not Ctrl alone.
    EXPECT_TRUE(RegisterHotKey(other.handle(), 1, MOD_CONTROL, '2'));
    UnregisterHotKey(other.handle(), 1);
}

TEST_F(HotkeysTest, APressReachesTheHandlerAndTheReleasesLeaveNoKeyDown) {
    ASSERT_TRUE(hotkeys.registerHotKey(4099, kCtrlAlt, '2'));
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_MENU, 0, 0, 0);
    keybd_event('2', 0, 0, 0);
    pumpUntilPressed(1);
    ASSERT_EQ(pressed, std::vector<int>{4099});
    EXPECT_TRUE(isDown(VK_CONTROL));
    EXPECT_TRUE(isDown(VK_MENU));

    // What the hotkey handler does before it switches.
    keys.releaseKeys({'2', 0x11, 0x12});
    EXPECT_FALSE(isDown('2'));
    EXPECT_FALSE(isDown(VK_CONTROL));
    EXPECT_FALSE(isDown(VK_MENU));
}

// Pressed with the right-hand keys (Right Ctrl, or AltGr, which is Right Alt with Left
// Ctrl), the hotkey's modifiers are let go of on the sides that are down.
TEST_F(HotkeysTest, RightHandModifiersAreReleasedToo) {
    ASSERT_TRUE(hotkeys.registerHotKey(4099, kCtrlAlt, '2'));
    keybd_event(VK_RCONTROL, 0x1D, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event('2', 0, 0, 0);
    pumpUntilPressed(1);
    ASSERT_EQ(pressed, std::vector<int>{4099});
    ASSERT_TRUE(isDown(VK_RCONTROL));
    ASSERT_TRUE(isDown(VK_RMENU));
    keys.releaseKeys({'2', 0x11, 0x12});
    for (int key : {int{'2'}, VK_RCONTROL, VK_RMENU, VK_LCONTROL, VK_LMENU, VK_CONTROL, VK_MENU}) {
        EXPECT_FALSE(isDown(key)) << "key " << key << " is still down";
    }
}

// The decision, over the keys a real keyboard can hold down (which Wine cannot show for
// every layout): the sides that are down, each by its scan code, the right ones extended.
TEST(KeyReleasesTest, EachSideThatIsDownByItsOwnScanCode) {
    // Scan codes as MAPVK_VK_TO_VSC_EX gives them on a PC keyboard.
    const auto scanCode = [](unsigned key) -> unsigned {
        switch (key) {
            case VK_LCONTROL:
                return 0x1D;
            case VK_RCONTROL:
                return 0xE01D;
            case VK_LMENU:
                return 0x38;
            case VK_RMENU:
                return 0xE038;
            case '2':
                return 0x03;
            default:
                return 0;
        }
    };
    const KeyRelease digit{'2', 0x03, false};
    const KeyRelease leftControl{VK_LCONTROL, 0x1D, false};
    const KeyRelease rightControl{VK_RCONTROL, 0x1D, true};
    const KeyRelease leftAlt{VK_LMENU, 0x38, false};
    const KeyRelease rightAlt{VK_RMENU, 0x38, true};
    struct Case {
        const char* pressed;
        std::vector<unsigned> down;
        std::vector<KeyRelease> expected;
    };
    const Case cases[] = {
        {"left Ctrl + left Alt", {VK_LCONTROL, VK_LMENU}, {digit, leftControl, leftAlt}},
        {"AltGr", {VK_LCONTROL, VK_RMENU}, {digit, leftControl, rightAlt}},
        {"right Ctrl + right Alt", {VK_RCONTROL, VK_RMENU}, {digit, rightControl, rightAlt}},
        {"both Ctrls + left Alt",
         {VK_LCONTROL, VK_RCONTROL, VK_LMENU},
         {digit, leftControl, rightControl, leftAlt}},
        {"nothing seen down", {}, {digit, leftControl, leftAlt}},
    };
    for (const Case& c : cases) {
        const auto isDown = [&c](unsigned key) {
            return std::find(c.down.begin(), c.down.end(), key) != c.down.end();
        };
        EXPECT_EQ(plannedReleases({'2', VK_CONTROL, VK_MENU}, isDown, scanCode), c.expected)
            << c.pressed;
    }
    // Where the lookup gives no extended code, the right-hand keys are still extended.
    EXPECT_EQ(plannedReleases(
                  {VK_CONTROL}, [](unsigned key) { return key == VK_RCONTROL; },
                  [](unsigned) { return 0x1Du; }),
              std::vector<KeyRelease>{rightControl});
    const auto noneDown = [](unsigned) { return false; };
    EXPECT_TRUE(plannedReleases({0x130}, noneDown, scanCode).empty());
}

// What AltGr+digit types, as ToUnicodeEx reports it for the layouts where it collides
// (Wine gives only its own layout, so the layouts' answers are written down here).
TEST(TypedTextTest, WhatAltGrAndADigitTypeOnEachLayout) {
    struct Case {
        const char* layout;
        int result;
        std::wstring buffer;
        std::wstring typed;
    };
    const Case cases[] = {
        {"US, AltGr+2", 0, L"", L""},
        {"Swedish, AltGr+2", 1, L"@", L"@"},
        {"German, AltGr+7", 1, L"{", L"{"},
        {"French, AltGr+3", 1, L"#", L"#"},
        {"Spanish, AltGr+4", -1, L"~", L"~"},  // a dead key: the accent it holds
        {"a control character", 1, L"\x1b", L""},
        {"two characters", 2, L"a\x7f", L"a"},
    };
    for (const Case& c : cases) {
        std::wstring buffer = c.buffer + L"\0\0";
        EXPECT_EQ(typedText(c.result, buffer.c_str()), c.typed) << c.layout;
    }
}

// Wine's keyboard is a US one: no digit types anything with AltGr there, and anything but
// Ctrl+Alt is not AltGr at all.
TEST_F(HotkeysTest, OnAUsLayoutNoDigitTypesWithAltGr) {
    if (LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0))) != 0x0409) {
        GTEST_SKIP() << "the keyboard layout here is not US English";
    }
    for (unsigned digit = '0'; digit <= '9'; ++digit) {
        EXPECT_EQ(hotkeys.alsoTypes(kCtrlAlt, digit), "") << static_cast<char>(digit);
    }
    EXPECT_EQ(hotkeys.alsoTypes(kModControl, '2'), "");
    EXPECT_FALSE(isDown(VK_CONTROL)) << "looking left a key down";
}

TEST_F(HotkeysTest, NoSelectionReleasesHelpAndAKeyBeyondAByteIsSkipped) {
    keys.releaseKeys({0x2F, 0x130});  // a box without selection: VK_HELP, harmless
    EXPECT_FALSE(isDown(VK_HELP));
}

}  // namespace
}  // namespace sorvane
