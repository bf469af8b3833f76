// SPDX-License-Identifier: MIT
// Key presses sent with XTest by another client, as X11Hotkeys and its event filter see them.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>
#include <vector>

#include "hotkeys/hotkey_bindings.h"
#include "hotkeys/linux/x11_hotkey_event_filter.h"
#include "tests/hotkeys_linux/x11_hotkeys_fixture.h"

namespace sorvane::test {
namespace {

// Checks which key presses count as hotkeys, first by asking X11Hotkeys::hotkeyFor() and then
// through the Qt event filter built on it. Typed presses travel from the second client through the
// server to our connection, where drainEvents() copies them out for the check. Hand-built events
// cover what typing does not bring there, such as a release, a null event or a foreign event type.
constexpr unsigned kCtrlAltMods = kModControl | kModAlt;

struct PressCase {
    const char* name;
    std::vector<xcb_keysym_t> locksOn;  // lock keys tapped before the press
    std::vector<xcb_keysym_t> held;     // modifier keys held during the press
    xcb_keysym_t keysym;
    // An empty value means the press still has to arrive, but must not be taken for a hotkey.
    std::optional<int> expected;
};

class X11HotkeysPressTest : public X11HotkeysFixture,
                            public ::testing::WithParamInterface<PressCase> {
protected:
    // Types the combination and returns the presses of its last key that reached us.
    std::vector<xcb_key_press_event_t> typeAndCollect(const std::vector<xcb_keysym_t>& held,
                                                      xcb_keysym_t keysym) {
        const xcb_keycode_t target = key(keysym);
        for (const xcb_keysym_t modifier : held) {
            other().press(key(modifier));
        }
        other().tap(target);
        // The modifiers go up only after the tap, so the target's press carries all of them in its
        // state.
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            other().release(key(*it));
        }
        std::vector<xcb_key_press_event_t> presses;
        for (const auto& press : drainEvents()) {
            // Lock and modifier presses are in the queue too. For Ctrl+Alt+1 our connection gets
            // Ctrl, Alt and 1, and only the 1 is kept.
            if (press.detail == target) {
                presses.push_back(press);
            }
        }
        return presses;
    }
};

TEST_P(X11HotkeysPressTest, PressIsTheHotkeyOnlyWithExactlyItsModifiers) {
    const PressCase& c = GetParam();
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_AUDIO, kCtrlAltMods, 0x32));
    // Needed for the cases that expect no hotkey: no grab takes Ctrl+Alt+3 or a plain 1, so
    // without this those presses would not reach our connection.
    listenToAllKeyPresses();
    for (const xcb_keysym_t lock : c.locksOn) {
        other().tap(key(lock));
    }

    const auto presses = typeAndCollect(c.held, c.keysym);

    // Exactly one: a grabbed press must not also arrive a second time through the root window's
    // event mask.
    ASSERT_EQ(presses.size(), 1u);
    // The lock keys really were on during the press.
    if (!c.locksOn.empty()) {
        // One set bit of the two is enough: NumLock shows as Mod2 in Xvfb's keymap, CapsLock as
        // Lock.
        EXPECT_NE(presses[0].state & (XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK), 0);
    }
    const auto* event = reinterpret_cast<const xcb_generic_event_t*>(&presses[0]);
    EXPECT_EQ(hotkeys().hotkeyFor(event), c.expected);
}

// The case with both locks holds the right-hand Ctrl and Alt, which set the same modifier bits as
// the left ones, so it must match the same registration.
INSTANTIATE_TEST_SUITE_P(
    Presses, X11HotkeysPressTest,
    ::testing::Values(
        PressCase{"CtrlAlt1", {}, {XK_Control_L, XK_Alt_L}, XK_1, HOTKEY_KVM},
        PressCase{"CtrlAlt1WithNumLock", {XK_Num_Lock}, {XK_Control_L, XK_Alt_L}, XK_1, HOTKEY_KVM},
        PressCase{"CtrlAlt2WithNumAndCapsLock",
                  {XK_Num_Lock, XK_Caps_Lock},
                  {XK_Control_R, XK_Alt_R},
                  XK_2,
                  HOTKEY_AUDIO},
        PressCase{"CtrlAlt3IsNotRegistered", {}, {XK_Control_L, XK_Alt_L}, XK_3, std::nullopt},
        PressCase{"CtrlWithoutAlt", {}, {XK_Control_L}, XK_1, std::nullopt},
        PressCase{"ShiftAdded", {}, {XK_Control_L, XK_Alt_L, XK_Shift_L}, XK_1, std::nullopt},
        PressCase{"NoModifiers", {XK_Num_Lock}, {}, XK_1, std::nullopt}),
    [](const ::testing::TestParamInfo<PressCase>& p) { return std::string(p.param.name); });

using X11HotkeyEventsTest = X11HotkeysFixture;

TEST_F(X11HotkeyEventsTest, ReleasesAndOtherEventsAreNotHotkeys) {
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_KVM, kCtrlAltMods, 0x31));
    // Keycode and state stay the same throughout the test, so each change in the answer comes from
    // the event type or from the registration alone.
    xcb_key_press_event_t event{};
    event.detail = key(XK_1);
    event.state = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    event.response_type = XCB_KEY_PRESS;
    EXPECT_EQ(hotkeys().hotkeyFor(reinterpret_cast<xcb_generic_event_t*>(&event)), HOTKEY_KVM);
    event.response_type = XCB_KEY_RELEASE;
    EXPECT_EQ(hotkeys().hotkeyFor(reinterpret_cast<xcb_generic_event_t*>(&event)), std::nullopt);
    EXPECT_EQ(hotkeys().hotkeyFor(nullptr), std::nullopt);
    // After the id is released its key is no hotkey any more.
    event.response_type = XCB_KEY_PRESS;
    hotkeys().unregisterHotKey(HOTKEY_KVM);
    EXPECT_EQ(hotkeys().hotkeyFor(reinterpret_cast<xcb_generic_event_t*>(&event)), std::nullopt);
}

TEST_F(X11HotkeyEventsTest, EventFilterReportsAndConsumesOnlyHotkeyPresses) {
    ASSERT_TRUE(hotkeys().registerHotKey(HOTKEY_ALL, kCtrlAltMods, 0x33));
    // Lets Ctrl, Alt and the 4 reach our connection as well, so the filter has presses to turn
    // down.
    listenToAllKeyPresses();
    std::vector<int> reported;
    X11HotkeyEventFilter filter(hotkeys(), [&reported](int id) { reported.push_back(id); });
    // The type name Qt passes along with native events on X11; the filter has to look at it before
    // it reads the message.
    const QByteArray xcbEvents("xcb_generic_event_t");

    other().press(key(XK_Control_L));
    other().press(key(XK_Alt_L));
    // The 4 is typed with the same modifiers held as the 3, so only the key itself tells them
    // apart.
    other().tap(key(XK_4));
    other().tap(key(XK_3));
    other().release(key(XK_Alt_L));
    other().release(key(XK_Control_L));
    std::vector<bool> consumed;
    for (auto& press : drainEvents()) {
        // True tells Qt to stop handling the event, false lets it go on. The presses come in
        // typing order, which gives one entry each for Ctrl, Alt, 4 and 3.
        consumed.push_back(filter.nativeEventFilter(xcbEvents, &press, nullptr));
    }

    EXPECT_EQ(reported, std::vector<int>{HOTKEY_ALL});
    // Ctrl, Alt and 4 go on to Qt; 3 is ours.
    EXPECT_EQ(consumed, (std::vector<bool>{false, false, false, true}));

    // The same combination that was reported above, so the first refusal below can only come from
    // the event type's name.
    xcb_key_press_event_t hotkeyPress{};
    hotkeyPress.response_type = XCB_KEY_PRESS;
    hotkeyPress.detail = key(XK_3);
    hotkeyPress.state = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    EXPECT_FALSE(filter.nativeEventFilter("windows_generic_MSG", &hotkeyPress, nullptr));
    EXPECT_FALSE(filter.nativeEventFilter(xcbEvents, nullptr, nullptr));
    // Still the one report from the typed 3: neither refused call ran the callback.
    EXPECT_EQ(reported.size(), 1u);
}

}  // namespace
}  // namespace sorvane::test
