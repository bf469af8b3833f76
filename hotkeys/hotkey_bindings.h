// The three global hotkeys: their ids, the keys that store their digits and their targets.
#pragma once

#include <cstdint>

#include "device/reports.h"
#include "ui/view.h"

namespace sorvane {

inline constexpr int HOTKEY_KVM = 4097;
inline constexpr int HOTKEY_AUDIO = 4098;
inline constexpr int HOTKEY_ALL = 4099;

inline constexpr const char* kHotKeySection = "HotKey";
inline constexpr int kDefaultDigit = 1;

struct HotkeyBinding {
    int id;
    const char* iniKey;
    Control box;
    std::uint8_t target;
};

inline constexpr HotkeyBinding kHotkeyBindings[] = {
    {HOTKEY_KVM, "Key0", Control::KVMHotKeyBox, kTargetKvm},
    {HOTKEY_AUDIO, "Key1", Control::PC1HotKeyBox, kTargetAudio},
    {HOTKEY_ALL, "Key2", Control::PC2HotKeyBox, kTargetAll},
};

// Virtual key of Ctrl+Alt+digit: the digit keys start at 0x30, and a stored value is used
// unchanged, so 17 gives 0x41 ('A') and -1 (no selection) gives 0x2F. A value so far out that
// it names no key at all gives 0, which no system can register.
constexpr unsigned DigitVirtualKey(int digit) {
    const long long key = 0x30LL + digit;
    return key > 0 && key <= 0xFF ? static_cast<unsigned>(key) : 0U;
}

}  // namespace sorvane
