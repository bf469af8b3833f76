// SPDX-License-Identifier: MIT
// What the X server's keyboard looks like right now: which keycodes carry a keysym, and which
// modifier bits Alt and the lock keys sit on. Both change with the layout, so neither is
// hard-coded: a new map is read after every mapping change.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace sorvane {

// The keysym table of a connection, fetched on first use.
class KeySymbolTable {
public:
    explicit KeySymbolTable(xcb_connection_t* connection);

    // Every keycode that carries the keysym in any column, each once, in ascending order.
    std::vector<xcb_keycode_t> keycodesOf(xcb_keysym_t keysym) const;

private:
    struct Free {
        void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
    };
    std::unique_ptr<xcb_key_symbols_t, Free> symbols_;
};

class X11KeyboardMap {
public:
    explicit X11KeyboardMap(xcb_connection_t* connection);

    std::vector<xcb_keycode_t> keycodesOf(xcb_keysym_t keysym) const {
        return symbols_.keycodesOf(keysym);
    }
    // The modifier that the Alt keys set (Mod1 when the map does not say).
    std::uint16_t altMask() const { return altMask_; }
    // CapsLock, and NumLock and ScrollLock where the map binds them to a modifier.
    std::vector<std::uint16_t> lockMasks() const;
    std::uint16_t allLocksMask() const;

private:
    KeySymbolTable symbols_;
    std::uint16_t altMask_ = XCB_MOD_MASK_1;
    std::uint16_t numLockMask_ = 0;
    std::uint16_t scrollLockMask_ = 0;
};

}  // namespace sorvane
