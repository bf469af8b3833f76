// SPDX-License-Identifier: MIT
// The grabs follow the keyboard when its keymap or modifier map changes.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>

#include "hotkeys/hotkey_bindings.h"
#include "tests/hotkeys_linux/x11_hotkeys_fixture.h"

namespace sorvane::test {
namespace {

// Each test changes the server's keyboard maps through the second client and then asks for grabs
// from that client: XCB_ACCESS means the hotkeys hold the combination, 0 means it was free. A
// change made after registering reaches the hotkeys only when drainEvents() hands them the queued
// notification, so it has to be called before probing. Two tests also type the combination and
// pass the received press to hotkeyFor().
constexpr unsigned kCtrlAltMods = kModControl | kModAlt;
// Rows of the modifier map counted from Shift at 0, so 1 << 5 is XCB_MOD_MASK_3 and 1 << 7 is
// XCB_MOD_MASK_5.
constexpr int kMod3Index = 5;
constexpr int kMod5Index = 7;

using X11HotkeysMappingTest = X11HotkeysFixture;

TEST_F(X11HotkeysMappingTest, LockKeysAreTakenFromTheModifierMap) {
    // A layout that puts NumLock on Mod3 and binds ScrollLock to Mod5.
    ASSERT_TRUE(other().bindToModifier(key(XK_Num_Lock), kMod3Index));
    ASSERT_TRUE(other().bindToModifier(key(XK_Scroll_Lock), kMod5Index));

    // The first hotkeys() call creates the object, so it starts with the modifier map already
    // changed and needs no notification.
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));

    const std::array<std::uint16_t, 3> locks = {XCB_MOD_MASK_LOCK, XCB_MOD_MASK_3, XCB_MOD_MASK_5};
    // Walks all eight on/off combinations of the three locks: subset 5 (binary 101) probes
    // Ctrl+Alt with Lock and Mod5.
    for (unsigned subset = 0; subset < 8; ++subset) {
        std::uint16_t state = kCtrlAlt;
        for (unsigned bit = 0; bit < 3; ++bit) {
            if ((subset & (1u << bit)) != 0) {
                state = static_cast<std::uint16_t>(state | locks[bit]);
            }
        }
        EXPECT_EQ(other().grabKey(state, key(XK_1)), XCB_ACCESS) << "state " << state;
    }
    // Mod2 is no lock in this layout: Ctrl+Alt+Mod2+1 is some other combination.
    EXPECT_EQ(other().grabKey(kCtrlAlt | XCB_MOD_MASK_2, key(XK_1)), 0);

    // A press with NumLock on (Mod3 now) is still the hotkey.
    listenToAllKeyPresses();
    other().tap(key(XK_Num_Lock));
    other().press(key(XK_Control_L));
    other().press(key(XK_Alt_L));
    other().tap(key(XK_1));
    other().release(key(XK_Alt_L));
    other().release(key(XK_Control_L));
    // Only presses are returned, so the last one is the 1 even though Alt and Ctrl were released
    // after it.
    const auto presses = drainEvents();
    ASSERT_FALSE(presses.empty());
    const auto& last = presses.back();
    ASSERT_EQ(last.detail, key(XK_1));
    EXPECT_NE(last.state & XCB_MOD_MASK_3, 0);
    EXPECT_EQ(hotkeys().hotkeyFor(reinterpret_cast<const xcb_generic_event_t*>(&last)), HOTKEY_KVM);
}

TEST_F(X11HotkeysMappingTest, GrabsMoveWithTheNumLockModifier) {
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));
    ASSERT_TRUE(other().bindToModifier(key(XK_Num_Lock), kMod3Index));
    // The returned presses don't matter here; without this call the hotkeys would not have been
    // told of the new modifier map.
    drainEvents();

    EXPECT_EQ(other().grabKey(kCtrlAlt | XCB_MOD_MASK_3, key(XK_1)), XCB_ACCESS);
    EXPECT_EQ(other().grabKey(kCtrlAlt | XCB_MOD_MASK_2, key(XK_1)), 0);
}

TEST_F(X11HotkeysMappingTest, GrabsMoveWhenTheKeyMovesToAnotherKeycode) {
    const xcb_keycode_t oldOne = key(XK_1);
    const xcb_keycode_t oldThree = key(XK_3);
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));
    listenToAllKeyPresses();

    // Swap the keys 1 and 3.
    ASSERT_TRUE(other().setKeysyms(oldOne, {XK_3, XK_numbersign}));
    ASSERT_TRUE(other().setKeysyms(oldThree, {XK_1, XK_exclam}));
    // Both halves of the swap are queued by now and are handled in this one drain.
    drainEvents();

    // The old keycode must be let go as well as the new one taken.
    EXPECT_EQ(other().grabKey(kCtrlAlt, oldOne), 0);
    EXPECT_EQ(other().grabKey(kCtrlAlt, oldThree), XCB_ACCESS);

    other().press(key(XK_Control_L));
    other().press(key(XK_Alt_L));
    other().tap(oldThree);
    other().release(key(XK_Alt_L));
    other().release(key(XK_Control_L));
    const auto presses = drainEvents();
    ASSERT_FALSE(presses.empty());
    ASSERT_EQ(presses.back().detail, oldThree);
    EXPECT_EQ(hotkeys().hotkeyFor(reinterpret_cast<const xcb_generic_event_t*>(&presses.back())),
              HOTKEY_KVM);
}

TEST_F(X11HotkeysMappingTest, HotkeyWhoseKeyLeavesTheKeyboardStaysRegistered) {
    const xcb_keycode_t help = key(XK_Help);
    ASSERT_NE(help, 0);
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x2F));

    ASSERT_TRUE(other().setKeysyms(help, {}));
    drainEvents();
    EXPECT_EQ(other().grabKey(kCtrlAlt, help), 0);
    // This client was just granted the combination and must give it up, or the hotkeys could not
    // grab it when the key returns.
    other().ungrabKey(kCtrlAlt, help);

    // Its id takes the key back when it returns.
    ASSERT_TRUE(other().setKeysyms(help, {XK_Help}));
    drainEvents();
    EXPECT_EQ(other().grabKey(kCtrlAlt, help), XCB_ACCESS);
}

}  // namespace
}  // namespace sorvane::test
