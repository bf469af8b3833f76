// SPDX-License-Identifier: MIT
// Another program on the same X display, for the hotkey tests: it grabs keys, holds keys down
// with XTest, reads which keys are down and changes the keyboard's maps.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace sorvane::test {

inline constexpr std::uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// Every request is finished by the server when a method returns. Keys it pressed and did not
// release are released by the destructor, so a failing test leaves no key down.
class OtherXClient {
public:
    explicit OtherXClient(const std::string& display);
    ~OtherXClient();
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // The lowest keycode that carries the keysym; 0 when none does.
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) const;

    // 0 when granted, else the X error code (XCB_ACCESS when another client holds it).
    std::uint8_t grabKey(std::uint16_t modifiers, xcb_keycode_t keycode);
    void ungrabKey(std::uint16_t modifiers, xcb_keycode_t keycode);

    void press(xcb_keycode_t keycode);
    void release(xcb_keycode_t keycode);
    void tap(xcb_keycode_t keycode);  // press and release: toggles a lock key
    // Presses the keys in order, then releases them in the reverse order.
    void type(std::initializer_list<xcb_keycode_t> keycodes);
    bool isDown(xcb_keycode_t keycode) const;

    // Gives the keycode these keysyms (an empty list leaves it with none). True when accepted.
    bool setKeysyms(xcb_keycode_t keycode, const std::vector<xcb_keysym_t>& keysyms);
    // Binds the keycode to one modifier (0 Shift, 1 Lock, 2 Control, 3-7 Mod1-Mod5) and to no
    // other. True when the server accepted the new map.
    bool bindToModifier(xcb_keycode_t keycode, int modifierIndex);

    void sync() const;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    std::vector<xcb_keycode_t> held_;
};

}  // namespace sorvane::test
