// SPDX-License-Identifier: MIT
#include "hotkeys/settings_summary.h"

#include <climits>
#include <filesystem>

#include "hotkeys/hotkey_bindings.h"
#include "hotkeys/ini_file.h"
#include "hotkeys/narrow_path.h"

namespace sorvane {
namespace {

// A value no file holds by chance, so that a missing key can be told from a present one.
constexpr int kMissing = INT_MIN;

}  // namespace

// Reads each binding with kMissing as the fallback; getting that value back means the file gave no
// number, so the binding's default digit is shown and marked.
std::string settingsValuesText(const std::string& settingsPath) {
    // Passing an error code keeps exists() from throwing; a check that fails counts as no file.
    std::error_code error;
    std::string text;
    if (!std::filesystem::exists(pathFromNarrow(settingsPath), error)) {
        text = "(no file yet: the defaults) ";
    }
    const IniFile settings(settingsPath);
    for (const HotkeyBinding& binding : kHotkeyBindings) {
        const int value = settings.ReadInteger(kHotKeySection, binding.iniKey, kMissing);
        text += std::string(binding.iniKey) + "=" +
                std::to_string(value == kMissing ? binding.defaultDigit : value);
        text += value == kMissing ? " (default) " : " ";
    }
    // The note and each entry end in a space, and the last one is dropped here. This needs text to
    // be non-empty, so at least one binding or the note must have been added.
    text.pop_back();
    return text;
}

std::string hotkeyLinesFromSettings(const std::string& settingsPath, const std::string& state) {
    const IniFile settings(settingsPath);
    std::string lines;
    for (const HotkeyBinding& binding : kHotkeyBindings) {
        // The default digit is itself the fallback here, since these lines don't tell a stored
        // digit from a default one.
        const int digit =
            settings.ReadInteger(kHotKeySection, binding.iniKey, binding.defaultDigit);
        lines += "  " + hotkeyText(digitVirtualKey(digit)) + ": " + binding.action + state + "\n";
    }
    return lines;
}

}  // namespace sorvane
