// SPDX-License-Identifier: MIT
#include "hotkeys/hotkey_bindings.h"

#include <cstdio>

namespace sorvane {

// Builds a hotkey's label, using digit and letter key codes directly as their ASCII characters.
std::string hotkeyText(unsigned virtualKey) {
    const bool digit = virtualKey >= '0' && virtualKey <= '9';
    const bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
    if (digit || letter) {
        return std::string("Ctrl+Alt+") + static_cast<char>(virtualKey);
    }
    // Room for any 32-bit code: "0x", eight hex digits and the terminator take 11.
    char code[16];
    std::snprintf(code, sizeof code, "0x%02X", virtualKey);
    return std::string("Ctrl+Alt+key ") + code;
}

}  // namespace sorvane
