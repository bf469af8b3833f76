// SPDX-License-Identifier: MIT
#include "keys/linux/evdev_keys.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

namespace sorvane {
namespace {

// Translates what the kernel tells of input devices into the terms of the hotkey rules, keeping no
// state between calls. An event's code goes through keyOf and its value becomes a KeyAction;
// whatever fits neither gives nothing. For a device's capabilities, bitsOf turns the sysfs text
// into bits, which are then looked up by event type or key code.
std::optional<Key> keyOf(unsigned code) {
    switch (code) {
        case KEY_LEFTCTRL:
            return Key::LeftCtrl;
        case KEY_RIGHTCTRL:
            return Key::RightCtrl;
        case KEY_LEFTALT:
            return Key::LeftAlt;
        case KEY_RIGHTALT:
            return Key::RightAlt;
        case KEY_LEFTSHIFT:
            return Key::LeftShift;
        case KEY_RIGHTSHIFT:
            return Key::RightShift;
        case KEY_LEFTMETA:
            return Key::LeftMeta;
        case KEY_RIGHTMETA:
            return Key::RightMeta;
        case KEY_0:
            return Key::Digit0;
        default:
            break;
    }
    // The digit row, 1 to 9, has consecutive codes.
    if (code >= KEY_1 && code <= KEY_9) {
        // KEY_3 is two past KEY_1 and so gives Digit1 + 2, which is Digit3; Key must keep its
        // digits in order for this. KEY_0 comes after KEY_9, hence its own case above.
        return static_cast<Key>(static_cast<unsigned>(Key::Digit1) + (code - KEY_1));
    }
    return std::nullopt;
}

// The bits of a sysfs bitmap: hex words separated by blanks, the most significant first,
// each as wide as the kernel's long. Empty for text that is not such a bitmap.
std::vector<bool> bitsOf(const std::string& words) {
    constexpr std::size_t kWordBits = sizeof(unsigned long) * CHAR_BIT;
    std::vector<std::string> parts;
    std::istringstream in(words);
    for (std::string part; in >> part;) {
        parts.push_back(part);
    }
    std::vector<bool> bits(parts.size() * kWordBits, false);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Counts from the last word, which holds the lowest bits. With 64-bit words, "1 0" gives
        // bits 0 to 63 from the "0", and the "1" sets bit 64.
        const std::string& part = parts[parts.size() - 1 - i];
        // A hex digit holds four bits, so 16 digits fill a 64-bit word; more would push the top
        // bits out.
        if (part.size() > kWordBits / 4) {
            return {};
        }
        std::uint64_t word = 0;
        for (const char c : part) {
            int digit = 0;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return {};
            }
            word = (word << 4) | static_cast<std::uint64_t>(digit);
        }
        for (std::size_t b = 0; b < kWordBits; ++b) {
            bits[i * kWordBits + b] = ((word >> b) & 1U) != 0;
        }
    }
    return bits;
}

// A bitmap may be shorter than the number asked for, or empty after unreadable text; a bit beyond
// its end counts as not set.
bool has(const std::vector<bool>& bits, unsigned bit) {
    return bit < bits.size() && bits[bit];
}

}  // namespace

std::optional<KeyEvent> keyEventOf(const input_event& event, bool found) {
    if (event.type != EV_KEY) {
        return std::nullopt;
    }
    const std::optional<Key> key = keyOf(event.code);
    if (!key) {
        return std::nullopt;
    }
    KeyAction action{};
    switch (event.value) {
        case 0:
            action = found ? KeyAction::FoundUp : KeyAction::Release;
            break;
        case 1:
            action = found ? KeyAction::FoundDown : KeyAction::Press;
            break;
        case 2:
            // A key found anew is either up or down, so a repeat tells nothing there.
            if (found) {
                return std::nullopt;
            }
            action = KeyAction::Repeat;
            break;
        default:
            return std::nullopt;
    }
    return KeyEvent{*key, action};
}

bool hasKeyboardCapabilities(const std::string& evWords, const std::string& keyWords) {
    if (!has(bitsOf(evWords), EV_KEY)) {
        return false;
    }
    const std::vector<bool> keys = bitsOf(keyWords);
    static constexpr unsigned kLetters[] = {
        KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    // The letters' codes are not consecutive, so each is looked up by itself, and a single one
    // missing is enough to say no.
    for (const unsigned letter : kLetters) {
        if (!has(keys, letter)) {
            return false;
        }
    }
    return true;
}

}  // namespace sorvane
