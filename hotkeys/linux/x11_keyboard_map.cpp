// SPDX-License-Identifier: MIT
#include "hotkeys/linux/x11_keyboard_map.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

namespace sorvane {
namespace {

// Asks the X server which keycodes carry a keysym and which modifier bits Alt, NumLock and
// ScrollLock sit on. The X11KeyboardMap constructor needs the symbol table first, since it finds a
// modifier by looking for a key's keycodes in the rows of the modifier map. The masks are set once
// there and not updated later, so a changed layout calls for a new object.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The modifier bit whose row in the modifier map holds one of the keycodes; 0 for none.
std::uint16_t modifierOf(const xcb_get_modifier_mapping_reply_t& mapping,
                         const std::vector<xcb_keycode_t>& keycodes) {
    const xcb_keycode_t* table = xcb_get_modifier_mapping_keycodes(&mapping);
    const int perModifier = mapping.keycodes_per_modifier;
    // Rows follow one another in the order Shift, Lock, Control, Mod1 to Mod5, so the row's index
    // is its bit: a keycode found in row 4 (Mod2) gives 1 << 4 = 0x10.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = table[modifier * perModifier + i];
            // Unused places in a row hold 0, which is no keycode.
            if (keycode != 0 &&
                std::find(keycodes.begin(), keycodes.end(), keycode) != keycodes.end()) {
                return static_cast<std::uint16_t>(1u << modifier);
            }
        }
    }
    return 0;
}

}  // namespace

KeySymbolTable::KeySymbolTable(xcb_connection_t* connection)
    : symbols_(xcb_key_symbols_alloc(connection)) {}

std::vector<xcb_keycode_t> KeySymbolTable::keycodesOf(xcb_keysym_t keysym) const {
    std::vector<xcb_keycode_t> keycodes;
    if (!symbols_) {
        return keycodes;
    }
    // The list ends with XCB_NO_SYMBOL, and names a keycode once for each column that has it.
    std::unique_ptr<xcb_keycode_t, FreeReply> found(
        xcb_key_symbols_get_keycode(symbols_.get(), keysym));
    for (const xcb_keycode_t* code = found.get(); code != nullptr && *code != XCB_NO_SYMBOL;
         ++code) {
        keycodes.push_back(*code);
    }
    // unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(keycodes.begin(), keycodes.end());
    keycodes.erase(std::unique(keycodes.begin(), keycodes.end()), keycodes.end());
    return keycodes;
}

X11KeyboardMap::X11KeyboardMap(xcb_connection_t* connection) : symbols_(connection) {
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, FreeReply> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    // Without a reply the initial masks stay: Alt on Mod1, NumLock and ScrollLock unbound.
    if (!mapping) {
        return;
    }
    // A 0 here must not overwrite the Mod1 default; for the two locks below, 0 is a valid answer
    // meaning unbound.
    if (const std::uint16_t alt = modifierOf(*mapping, keycodesOf(XK_Alt_L))) {
        altMask_ = alt;
    }
    numLockMask_ = modifierOf(*mapping, keycodesOf(XK_Num_Lock));
    scrollLockMask_ = modifierOf(*mapping, keycodesOf(XK_Scroll_Lock));
}

std::vector<std::uint16_t> X11KeyboardMap::lockMasks() const {
    std::vector<std::uint16_t> masks = {XCB_MOD_MASK_LOCK};
    for (const std::uint16_t mask : {numLockMask_, scrollLockMask_}) {
        // Two locks may share one bit; listing it once keeps callers from building the same
        // combination twice.
        if (mask != 0 && std::find(masks.begin(), masks.end(), mask) == masks.end()) {
            masks.push_back(mask);
        }
    }
    return masks;
}

std::uint16_t X11KeyboardMap::allLocksMask() const {
    return static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_ | scrollLockMask_);
}

}  // namespace sorvane
