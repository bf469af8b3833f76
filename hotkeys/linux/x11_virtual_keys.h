// SPDX-License-Identifier: MIT
// The virtual keys of the hotkey code as X keysyms.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane {

// Keysym of a key that can be a hotkey: 0x30-0x39 the digits, 0x41-0x5A the letters, 0x2F Help.
// Any other virtual key has no X equivalent here.
std::optional<std::uint32_t> hotkeyKeysym(unsigned virtualKey);

// Keysyms of every key that a release of the virtual key lets go: Control is both Control keys,
// Alt both Alt keys, any other key its hotkey keysym. Empty when it has no X equivalent.
std::vector<std::uint32_t> releaseKeysyms(unsigned virtualKey);

}  // namespace sorvane
