// The three Ctrl+Alt+digit hotkeys: loading and registering them, keeping the three digits
// apart when the user picks one, and what a press does.
#include <chrono>
#include <iterator>
#include <thread>

#include "hotkeys/hotkey_bindings.h"
#include "hotkeys/ini_file.h"
#include "ui/main.h"

namespace sorvane {

namespace {

constexpr unsigned kCtrlAlt = kModControl | kModAlt;
constexpr auto kReleaseSettleTime = std::chrono::milliseconds(500);

// A box shows only the digits 0 to 9; any other value leaves it without a selection.
int BoxIndexFor(int value) {
    return value >= 0 && value <= 9 ? value : -1;
}

const HotkeyBinding* BindingOf(int id) {
    for (const HotkeyBinding& binding : kHotkeyBindings) {
        if (binding.id == id) {
            return &binding;
        }
    }
    return nullptr;
}

}  // namespace

void TUSBHIDForm::LoadAndRegisterHotkeys() {
    int digits[std::size(kHotkeyBindings)] = {};
    {
        IniFile settings(s_.settingsPath);
        for (std::size_t i = 0; i < std::size(kHotkeyBindings); ++i) {
            digits[i] =
                settings.ReadInteger(kHotKeySection, kHotkeyBindings[i].iniKey, kDefaultDigit);
        }
    }
    for (std::size_t i = 0; i < std::size(kHotkeyBindings); ++i) {
        s_.hotkeys.registerHotKey(kHotkeyBindings[i].id, kCtrlAlt, DigitVirtualKey(digits[i]));
    }
    for (std::size_t i = 0; i < std::size(kHotkeyBindings); ++i) {
        s_.view.setItemIndex(kHotkeyBindings[i].box, BoxIndexFor(digits[i]));
    }
}

void TUSBHIDForm::PC1HotKeyBoxChange(Control sender) {
    {
        IniFile settings(s_.settingsPath);
        // The box that showed the digit just picked takes the sender's old, stored digit.
        const auto swapWith = [&](const char* storedKey, Control first, Control second) {
            const int previous = settings.ReadInteger(kHotKeySection, storedKey, kDefaultDigit);
            const int picked = s_.view.itemIndex(sender);
            if (picked == s_.view.itemIndex(first)) {
                s_.view.setItemIndex(first, BoxIndexFor(previous));
            }
            if (picked == s_.view.itemIndex(second)) {
                s_.view.setItemIndex(second, BoxIndexFor(previous));
            }
        };
        if (sender == Control::KVMHotKeyBox) {
            swapWith("Key0", Control::PC1HotKeyBox, Control::PC2HotKeyBox);
        } else if (sender == Control::PC1HotKeyBox) {
            swapWith("Key1", Control::KVMHotKeyBox, Control::PC2HotKeyBox);
        } else if (sender == Control::PC2HotKeyBox) {
            swapWith("Key2", Control::PC1HotKeyBox, Control::KVMHotKeyBox);
        }
        for (const HotkeyBinding& binding : kHotkeyBindings) {
            settings.WriteInteger(kHotKeySection, binding.iniKey, s_.view.itemIndex(binding.box));
        }
    }
    UnregisterHotkeys();
    RegisterFromBoxes();
}

void TUSBHIDForm::RegisterFromBoxes() {
    for (const HotkeyBinding& binding : kHotkeyBindings) {
        s_.hotkeys.registerHotKey(binding.id, kCtrlAlt,
                                  DigitVirtualKey(s_.view.itemIndex(binding.box)));
    }
}

void TUSBHIDForm::UnregisterHotkeys() {
    for (const HotkeyBinding& binding : kHotkeyBindings) {
        s_.hotkeys.unregisterHotKey(binding.id);
    }
}

void TUSBHIDForm::WMHotKey(int id) {
    OutReport = {REPORT_ID, CMD_SWITCH, 0, 0, 0};
    if (const HotkeyBinding* binding = BindingOf(id)) {
        OutReport[2] = binding->target;
        s_.keys.releaseKey(DigitVirtualKey(s_.view.itemIndex(binding->box)));
    }
    // The switch is about to take the keyboard away: let go of the hotkey's keys here first,
    // so they do not stay held down on this computer.
    s_.keys.releaseKey(kVkControl);
    s_.keys.releaseKey(kVkMenu);
    std::this_thread::sleep_for(kReleaseSettleTime);
    SendReport();
}

}  // namespace sorvane
