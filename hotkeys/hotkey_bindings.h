// SPDX-License-Identifier: MIT
// The three global hotkeys, in one table: their ids, the keys that store their digits, the
// boxes that show them, their targets, and the names the desktop's shortcut settings know
// them by. Everything that names a hotkey reads it from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/reports.h"
#include "ui/view.h"

namespace sorvane {

inline constexpr int HOTKEY_KVM = 4097;
inline constexpr int HOTKEY_AUDIO = 4098;
inline constexpr int HOTKEY_ALL = 4099;

inline constexpr const char* kHotKeySection = "HotKey";

struct HotkeyBinding {
    int id;
    const char* iniKey;
    // What a missing or unreadable key reads as: each hotkey its own digit, so that a first
    // start, with no settings file yet, registers three different combinations.
    int defaultDigit;
    std::uint8_t target;
    const char* action;  // what it does, in words for the user
    Control box;         // the digit box on the window that shows it
    // How the desktop's shortcut settings file it: the id it is stored under there (a new
    // one would lose what the user set), and a description a person understands.
    const char* shortcutId;
    const char* shortcutDescription;
};

inline constexpr HotkeyBinding kHotkeyBindings[] = {
    {HOTKEY_KVM, "Key0", 1, kTargetKvm, "KVM switch", Control::KVMHotKeyBox, "switch-kvm",
     "Switch keyboard, video and mouse (KVM Switch)"},
    {HOTKEY_AUDIO, "Key1", 2, kTargetAudio, "audio switch", Control::PC1HotKeyBox, "switch-audio",
     "Switch the audio (Audio Switch)"},
    {HOTKEY_ALL, "Key2", 3, kTargetAll, "all switch", Control::PC2HotKeyBox, "switch-all",
     "Switch keyboard, video, mouse and audio (All Switch)"},
};
inline constexpr std::size_t kHotkeyCount = sizeof(kHotkeyBindings) / sizeof(kHotkeyBindings[0]);

// The binding of a hotkey id, or null for an id that is none of the three.
constexpr const HotkeyBinding* bindingOf(int id) {
    for (const HotkeyBinding& binding : kHotkeyBindings) {
        if (binding.id == id) {
            return &binding;
        }
    }
    return nullptr;
}

// Virtual key of Ctrl+Alt+digit: the digit keys start at 0x30, and a stored value is used
// unchanged, so 17 gives 0x41 ('A') and -1 (no selection) gives 0x2F. A value so far out that
// it names no key at all gives 0, which no system can register.
constexpr unsigned digitVirtualKey(int digit) {
    const long long key = 0x30LL + digit;
    return key > 0 && key <= 0xFF ? static_cast<unsigned>(key) : 0U;
}

// How the user writes Ctrl+Alt and a virtual key: "Ctrl+Alt+1", "Ctrl+Alt+A"; a key that is
// neither a digit nor a letter shows its code.
std::string hotkeyText(unsigned virtualKey);

}  // namespace sorvane
