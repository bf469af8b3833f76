// SPDX-License-Identifier: MIT
// Who holds a combination: the grabs of X11Hotkeys as another X client sees them.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>

#include "hotkeys/hotkey_bindings.h"
#include "tests/hotkeys_linux/x11_hotkeys_fixture.h"

namespace sorvane::test {
namespace {

constexpr unsigned kCtrlAltMods = kModControl | kModAlt;
constexpr std::uint16_t kCaps = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t kNum = XCB_MOD_MASK_2;  // where Xvfb's keymap binds NumLock
constexpr std::array<std::uint16_t, 4> kLockStates = {0, kCaps, kNum, kCaps | kNum};

using X11HotkeysGrabTest = X11HotkeysFixture;

TEST_F(X11HotkeysGrabTest, HeldHotkeyIsRefusedToAnotherClientInEveryLockState) {
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));
    for (const std::uint16_t locks : kLockStates) {
        SCOPED_TRACE(locks);
        EXPECT_EQ(other().grabKey(kCtrlAlt | locks, key(XK_1)), XCB_ACCESS);
    }
    // Only the combination itself is taken.
    EXPECT_EQ(other().grabKey(XCB_MOD_MASK_CONTROL, key(XK_1)), 0);
}

TEST_F(X11HotkeysGrabTest, CombinationHeldElsewhereInAnyLockStateFailsAndLeavesNothingHeld) {
    const xcb_keycode_t two = key(XK_2);
    for (const std::uint16_t theirs : kLockStates) {
        SCOPED_TRACE(theirs);
        ASSERT_EQ(other().grabKey(kCtrlAlt | theirs, two), 0);

        const HotkeyResult refused = hotkeys().registerHotKey(HOTKEY_AUDIO, kCtrlAltMods, 0x32);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.reason, "another X11 program holds these keys");

        // The variants that were granted to us before the refusal are free again.
        for (const std::uint16_t locks : kLockStates) {
            if (locks != theirs) {
                EXPECT_EQ(other().grabKey(kCtrlAlt | locks, two), 0) << "lock state " << locks;
            }
        }
        for (const std::uint16_t locks : kLockStates) {
            other().ungrabKey(kCtrlAlt | locks, two);
        }
    }
    // And the failures left no entry behind that would refuse it now.
    EXPECT_TRUE(hotkeys().registerHotKey(HOTKEY_ALL, kCtrlAltMods, 0x32));
}

TEST_F(X11HotkeysGrabTest, SameCombinationUnderAnotherIdFailsUntilTheFirstLetsGo) {
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));
    EXPECT_EQ(hotkeys().registerHotKey(HOTKEY_ALL, kCtrlAltMods, 0x31).reason,
              "another Sorvane hotkey holds these keys");

    // Releasing the refused id, or one never registered, leaves the holder's grab alone.
    hotkeys().unregisterHotKey(HOTKEY_ALL);
    hotkeys().unregisterHotKey(12345);
    EXPECT_EQ(other().grabKey(kCtrlAlt, key(XK_1)), XCB_ACCESS);

    hotkeys().unregisterHotKey(HOTKEY_KVM);
    for (const std::uint16_t locks : kLockStates) {
        EXPECT_EQ(other().grabKey(kCtrlAlt | locks, key(XK_1)), 0) << "lock state " << locks;
    }
}

TEST_F(X11HotkeysGrabTest, FreedCombinationCanBeTakenByAnotherIdHere) {
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));
    hotkeys().unregisterHotKey(HOTKEY_KVM);
    EXPECT_TRUE(hotkeys().registerHotKey(HOTKEY_ALL, kCtrlAltMods, 0x31));
}

TEST_F(X11HotkeysGrabTest, RegisteringAnIdAgainReplacesItsCombination) {
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x32));
    EXPECT_EQ(other().grabKey(kCtrlAlt, key(XK_1)), 0);
    EXPECT_EQ(other().grabKey(kCtrlAlt, key(XK_2)), XCB_ACCESS);
    // The same combination again is not "taken by another id".
    EXPECT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x32));
    // Ctrl+Alt+1 is no longer in our table either: another id may have it.
    other().ungrabKey(kCtrlAlt, key(XK_1));
    EXPECT_TRUE(hotkeys().registerHotKey(HOTKEY_AUDIO, kCtrlAltMods, 0x31));
}

TEST_F(X11HotkeysGrabTest, DestroyingTheHotkeysLetsGoOfEveryGrab) {
    {
        X11Hotkeys scoped(ours(), other().root());
        ASSERT_TRUE(scoped.registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));
        ASSERT_TRUE(scoped.registerHotKey(HOTKEY_AUDIO, kCtrlAltMods, 0x32));
    }
    EXPECT_EQ(other().grabKey(kCtrlAlt | kNum, key(XK_1)), 0);
    EXPECT_EQ(other().grabKey(kCtrlAlt | kCaps, key(XK_2)), 0);
}

// What can be a hotkey: the stored digit is used unchanged, so 17 gives 'A' (0x41), -1 Help
// (0x2F) and 10 the code 0x3A, which is no key.
struct KeyCase {
    const char* name;
    unsigned modifiers;
    unsigned virtualKey;
    bool removeHelpKey;
    bool registers;
    xcb_keysym_t grabbedKeysym;  // checked with another client's grab when it registers
    const char* reason;          // why it is refused
};

class X11HotkeysKeyTest : public X11HotkeysFixture,
                          public ::testing::WithParamInterface<KeyCase> {};

TEST_P(X11HotkeysKeyTest, RegistersExactlyTheKeysWithAnXEquivalent) {
    const KeyCase& c = GetParam();
    if (c.removeHelpKey) {
        ASSERT_NE(key(XK_Help), 0) << "Xvfb's keymap was expected to have a Help key";
        ASSERT_TRUE(other().setKeysyms(key(XK_Help), {}));
        ASSERT_EQ(key(XK_Help), 0);
    }
    const HotkeyResult result = hotkeys().registerHotKey(HOTKEY_KVM, c.modifiers, c.virtualKey);
    EXPECT_EQ(result.ok, c.registers);
    EXPECT_EQ(result.reason, c.reason);
    if (c.registers) {
        EXPECT_EQ(other().grabKey(kCtrlAlt | kNum, key(c.grabbedKeysym)), XCB_ACCESS);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, X11HotkeysKeyTest,
    ::testing::Values(
        KeyCase{"DigitZero", kCtrlAltMods, 0x30, false, true, XK_0, ""},
        KeyCase{"Stored17IsLetterA", kCtrlAltMods, 0x41, false, true, XK_a, ""},
        KeyCase{"LetterZ", kCtrlAltMods, 0x5A, false, true, XK_z, ""},
        KeyCase{"HelpWhenTheKeymapHasIt", kCtrlAltMods, 0x2F, false, true, XK_Help, ""},
        KeyCase{"HelpWhenTheKeymapHasNone", kCtrlAltMods, 0x2F, true, false, 0,
                "this keyboard has no such key"},
        KeyCase{"StoredTenHasNoKey", kCtrlAltMods, 0x3A, false, false, 0,
                "the key has no name on X11"},
        KeyCase{"NoKeyAtAll", kCtrlAltMods, 0, false, false, 0, "the key has no name on X11"},
        KeyCase{"ShiftIsNotOffered", kCtrlAltMods | 0x0004, 0x31, false, false, 0,
                "only Ctrl and Alt can be held with the key"}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sorvane::test
