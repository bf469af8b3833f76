// SPDX-License-Identifier: MIT
#include "keys/hotkey_digits.h"

#include "hotkeys/ini_file.h"

namespace sorvane {

// Reads one digit per hotkey from the settings file, in the order of kHotkeyBindings, and joins
// such digits into text.
HotkeyDigits readHotkeyDigits(const std::string& settingsPath) {
    const IniFile settings(settingsPath);
    HotkeyDigits digits{};
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        // No range check here: a 12 would be stored, and KeyCombos::feed would match no key to it.
        digits[i] = settings.ReadInteger(kHotKeySection, kHotkeyBindings[i].iniKey,
                                         kHotkeyBindings[i].defaultDigit);
    }
    return digits;
}

std::string digitsText(const HotkeyDigits& digits) {
    std::string text;
    for (const int digit : digits) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(digit);
    }
    return text;
}

}  // namespace sorvane
