// SPDX-License-Identifier: MIT
// Global hotkeys on X11: passive key grabs on the root window.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hotkeys/hotkey_services.h"
#include "hotkeys/linux/x11_keyboard_map.h"

namespace sorvane {

// A grab matches the modifier state exactly, so each hotkey is grabbed once for every
// combination of the lock keys (CapsLock, NumLock, ScrollLock where bound), on every keycode
// that carries its key. X lets one client grab the same combination twice, so this class keeps
// its own table to refuse a combination that another id here already has.
//
// Runs on the thread that owns the connection's events; every request it makes is checked on
// the spot, so an expected refusal never reaches the connection's event queue as an error.
class X11Hotkeys final : public IHotkeys {
public:
    X11Hotkeys(xcb_connection_t* connection, xcb_window_t root);
    ~X11Hotkeys() override;  // lets go of every grab
    X11Hotkeys(const X11Hotkeys&) = delete;
    X11Hotkeys& operator=(const X11Hotkeys&) = delete;

    // Refused, holding nothing, when another client has any of the combinations, when another
    // id here has the same one, when a modifier other than Ctrl and Alt is asked for, or when
    // the key is not on the keyboard; the reason says which. An id that is already registered
    // is released first.
    HotkeyResult registerHotKey(int id, unsigned modifiers, unsigned virtualKey) override;
    void unregisterHotKey(int id) override;  // an unknown id is ignored

    // Every keycode that carries the keysym in the keyboard map as it is now (the map follows
    // the keyboard's changes; see followKeyboardChanges).
    std::vector<xcb_keycode_t> keycodesOf(xcb_keysym_t keysym) const {
        return map_.keycodesOf(keysym);
    }

    // The id of the hotkey that a key press event is, if it is one.
    std::optional<int> hotkeyFor(const xcb_generic_event_t* event) const;

    // Give it the connection's events: after a change of the keyboard or modifier map the keys
    // may sit on other keycodes and the locks on other bits, and the grabs follow them. The
    // changes come as XCB_MAPPING_NOTIFY, or, on a connection that uses XKB (Qt's does), for a
    // new layout only as XKB's own keyboard notifications. A grab that another client has taken
    // meanwhile is left out; the registration itself stays. True when the event was such a
    // change.
    bool followKeyboardChanges(const xcb_generic_event_t* event);

private:
    struct Grab {
        xcb_keycode_t keycode;
        std::uint16_t modifiers;
    };
    struct Registration {
        unsigned modifiers = 0;
        unsigned virtualKey = 0;
        std::uint16_t xModifiers = 0;
        std::vector<xcb_keycode_t> keycodes;
        std::vector<Grab> grabs;  // what the server has granted us
    };

    // The keycodes and X modifiers of a hotkey in the current map; none when it has no match,
    // with the reason in `why` when it is given.
    std::optional<Registration> resolve(unsigned modifiers, unsigned virtualKey,
                                        std::string* why = nullptr) const;
    bool isKeyboardChange(const xcb_generic_event_t* event) const;
    void grabAgainInNewMap();
    bool takenByAnotherId(int id, const Registration& wanted) const;
    std::vector<Grab> grabsFor(const Registration& registration) const;
    // Asks for every grab; returns those granted. `refusal` gets the X error of the first
    // grab refused, 0 when all were granted.
    std::vector<Grab> grab(const std::vector<Grab>& wanted, std::uint8_t* refusal);
    void ungrab(const std::vector<Grab>& grabs);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::uint8_t xkbFirstEvent_;  // 0 when the server has no XKB
    X11KeyboardMap map_;
    std::map<int, Registration> registrations_;
};

}  // namespace sorvane
