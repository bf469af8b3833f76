// SPDX-License-Identifier: MIT
// RegisterHotKey for the main window, a real Ctrl+Alt+digit typed with keybd_event reaching
// the handler, and the releases that leave no key down.
#include <gtest/gtest.h>

#include <vector>

#include "hotkeys/windows/win32_hotkeys.h"
#include "tests/support/win32_message_pump.h"
#include "ui/windows/main_window.h"

namespace sorvane::win32 {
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
    }

    void pumpUntilPressed(std::size_t count) {
        test::pumpMessagesUntil([&] { return pressed.size() >= count; }, 3000);
    }

    MainWindow window;
    std::vector<int> pressed;
    Win32Hotkeys hotkeys{window.handle(), [this](int id) { pressed.push_back(id); }};
    KeybdEventInjector keys;
};

TEST_F(HotkeysTest, ACombinationIsHeldByOneIdOnly) {
    EXPECT_TRUE(hotkeys.registerHotKey(4097, kCtrlAlt, '1'));
    EXPECT_FALSE(hotkeys.registerHotKey(4098, kCtrlAlt, '1'));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_TRUE(hotkeys.registerHotKey(4099, kCtrlAlt, '2'));

    // Freed, it can be had under the other id.
    hotkeys.unregisterHotKey(4097);
    EXPECT_TRUE(hotkeys.registerHotKey(4098, kCtrlAlt, '1'));
}

TEST_F(HotkeysTest, TheRegistrationIsCtrlAltOnTheMainWindow) {
    ASSERT_TRUE(hotkeys.registerHotKey(4098, kCtrlAlt, '2'));
    // The same combination for another window of this program is refused too.
    MainWindow other;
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

TEST_F(HotkeysTest, NoSelectionReleasesHelpAndAKeyBeyondAByteIsSkipped) {
    keys.releaseKeys({0x2F, 0x130});  // a box without selection: VK_HELP, harmless
    EXPECT_FALSE(isDown(VK_HELP));
}

}  // namespace
}  // namespace sorvane::win32
