// SPDX-License-Identifier: MIT
// The rules by which the keys service tells a hotkey from ordinary typing: Ctrl+Alt+digit,
// with either Ctrl and either Alt, and no Shift or Meta held. The keys come from every
// keyboard of the machine, and the modifiers held on one count on all of them, as a desktop
// counts them. A key is looked at for these combinations and then forgotten: nothing of it
// is kept but whether a modifier is down.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "hotkeys/hotkey_bindings.h"

namespace sorvane {

// The keys the rules know; every other key is Other.
enum class Key : std::uint8_t {
    Other,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    LeftShift,
    RightShift,
    LeftMeta,
    RightMeta,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
};

enum class KeyAction : std::uint8_t {
    Release,
    Press,
    Repeat,  // the keyboard's auto-repeat of a key held down
    // The state of a key as found again after the system dropped events: it tells which
    // modifiers are held, but a digit found down that way was not just pressed.
    FoundDown,
    FoundUp,
};

// The digits of the three hotkeys, in the order of kHotkeyBindings; a value outside 0 to 9
// binds no key.
using HotkeyDigits = std::array<int, kHotkeyCount>;

// The digits the settings file holds where it has none: each hotkey its own.
constexpr HotkeyDigits defaultHotkeyDigits() {
    HotkeyDigits digits{};
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        digits[i] = kHotkeyBindings[i].defaultDigit;
    }
    return digits;
}

class KeyCombos {
public:
    explicit KeyCombos(const HotkeyDigits& digits = defaultHotkeyDigits()) : digits_(digits) {}

    void setDigits(const HotkeyDigits& digits) { digits_ = digits; }
    const HotkeyDigits& digits() const { return digits_; }

    // One key event of one keyboard. Returns the index (into kHotkeyBindings) of the hotkey
    // whose combination this event completes, or nothing. Where two hotkeys share a digit,
    // the first one has it, as the first registration would.
    std::optional<std::size_t> feed(int keyboard, Key key, KeyAction action);

    // The keyboard is gone (unplugged, or its events can no longer be read): whatever it held
    // down is up.
    void forget(int keyboard);

private:
    // One bit per modifier key, by its Key value.
    using Held = std::uint16_t;
    Held heldEverywhere() const;

    HotkeyDigits digits_;
    std::map<int, Held> held_;  // per keyboard, only while it holds a modifier
};

}  // namespace sorvane
