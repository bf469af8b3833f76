// SPDX-License-Identifier: MIT
#include "keys/key_combos.h"

namespace sorvane {
namespace {

// Keeps a set of held modifier bits for each keyboard and turns a digit press into a hotkey index
// when the sets together hold a Ctrl, an Alt and nothing else. Modifier events only change the
// sets and digit events only read them, so events must be fed in the order they happened.
constexpr std::uint16_t bit(Key key) {
    return static_cast<std::uint16_t>(1U << static_cast<unsigned>(key));
}

constexpr std::uint16_t kCtrl = bit(Key::LeftCtrl) | bit(Key::RightCtrl);
constexpr std::uint16_t kAlt = bit(Key::LeftAlt) | bit(Key::RightAlt);
constexpr std::uint16_t kOthers =
    bit(Key::LeftShift) | bit(Key::RightShift) | bit(Key::LeftMeta) | bit(Key::RightMeta);

// Needs the modifiers to stay together in Key, from LeftCtrl to RightMeta.
constexpr bool isModifier(Key key) {
    return key >= Key::LeftCtrl && key <= Key::RightMeta;
}

constexpr bool isDigit(Key key) {
    return key >= Key::Digit0 && key <= Key::Digit9;
}

}  // namespace

KeyCombos::Held KeyCombos::heldEverywhere() const {
    Held all = 0;
    for (const auto& [keyboard, held] : held_) {
        all = static_cast<Held>(all | held);
    }
    return all;
}

std::optional<std::size_t> KeyCombos::feed(int keyboard, Key key, KeyAction action) {
    if (isModifier(key)) {
        if (action == KeyAction::Repeat) {
            return std::nullopt;
        }
        Held& held = held_[keyboard];
        const bool down = action == KeyAction::Press || action == KeyAction::FoundDown;
        held = static_cast<Held>(down ? (held | bit(key)) : (held & ~bit(key)));
        if (held == 0) {
            held_.erase(keyboard);
        }
        return std::nullopt;
    }
    if (!isDigit(key) || action != KeyAction::Press) {
        return std::nullopt;
    }
    const Held held = heldEverywhere();
    // Left Ctrl on one keyboard (0x02) and Right Alt on another (0x10) give 0x12, which passes;
    // adding Left Shift (0x20) makes it fail.
    if ((held & kCtrl) == 0 || (held & kAlt) == 0 || (held & kOthers) != 0) {
        return std::nullopt;
    }
    const int digit = static_cast<int>(key) - static_cast<int>(Key::Digit0);
    for (std::size_t i = 0; i < digits_.size(); ++i) {
        if (digits_[i] == digit) {
            return i;
        }
    }
    return std::nullopt;
}

void KeyCombos::forget(int keyboard) {
    held_.erase(keyboard);
}

}  // namespace sorvane
