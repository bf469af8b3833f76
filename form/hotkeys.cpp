// SPDX-License-Identifier: MIT
// The three Ctrl+Alt+digit hotkeys: loading and registering them, keeping the three digits
// apart when the user picks one, telling the user which of them work, and what a press does.
#include <chrono>
#include <vector>

#include "form/main.h"
#include "hotkeys/ini_file.h"

namespace sorvane {

namespace {

constexpr unsigned kCtrlAlt = kModControl | kModAlt;
constexpr auto kReleaseSettleTime = std::chrono::milliseconds(500);

// A box shows only the digits 0 to 9; any other value leaves it without a selection.
int boxIndexFor(int value) {
    return value >= 0 && value <= 9 ? value : -1;
}

}  // namespace

void TUSBHIDForm::LoadAndRegisterHotkeys() {
    int digits[kHotkeyCount] = {};
    {
        IniFile settings(s_.settingsPath);
        ReportSettingsRead(settings);
        for (std::size_t i = 0; i < kHotkeyCount; ++i) {
            digits[i] = settings.ReadInteger(kHotKeySection, kHotkeyBindings[i].iniKey,
                                             kHotkeyBindings[i].defaultDigit);
        }
    }
    unsigned keys[kHotkeyCount] = {};
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        keys[i] = digitVirtualKey(digits[i]);
    }
    RegisterHotkeys(keys);
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        s_.view.setItemIndex(kHotkeyBindings[i].box, boxIndexFor(digits[i]));
    }
}

void TUSBHIDForm::PC1HotKeyBoxChange(Control sender) {
    IniFile settings(s_.settingsPath);
    for (const HotkeyBinding& changed : kHotkeyBindings) {
        if (changed.box != sender) {
            continue;
        }
        // The box that showed the digit just picked takes the sender's old, stored digit.
        const int previous =
            settings.ReadInteger(kHotKeySection, changed.iniKey, changed.defaultDigit);
        const int picked = s_.view.itemIndex(sender);
        for (const HotkeyBinding& other : kHotkeyBindings) {
            if (other.box != sender && s_.view.itemIndex(other.box) == picked) {
                s_.view.setItemIndex(other.box, boxIndexFor(previous));
            }
        }
    }
    for (const HotkeyBinding& binding : kHotkeyBindings) {
        settings.WriteInteger(kHotKeySection, binding.iniKey, s_.view.itemIndex(binding.box));
    }
    if (ReportSettingsRead(settings)) {
        ReportSettingsWrite(settings.UpdateFile());
    }
    UnregisterHotkeys();
    RegisterFromBoxes();
}

bool TUSBHIDForm::ReportSettingsRead(const IniFile& settings) {
    if (settings.ReadFailure().empty()) {
        return true;
    }
    if (!settingsReadReported_) {
        settingsReadReported_ = true;
        s_.notices.notice("Sorvane cannot read its settings file " + s_.settingsPath + ": " +
                          settings.ReadFailure() +
                          ". It uses Ctrl+Alt+1, 2 and 3 and leaves the file as it is.");
    }
    return false;
}

void TUSBHIDForm::ReportSettingsWrite(const IniWriteResult& written) {
    // Said once, and again only after a write has worked in between: every pick would
    // otherwise say the same thing.
    if (written.ok) {
        settingsWriteReported_ = false;
        return;
    }
    if (settingsWriteReported_) {
        return;
    }
    settingsWriteReported_ = true;
    s_.notices.notice("Sorvane cannot save its settings to " + s_.settingsPath + ": " +
                      written.reason + ". The hotkeys picked work until Sorvane ends.");
}

void TUSBHIDForm::RegisterFromBoxes() {
    unsigned keys[kHotkeyCount] = {};
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        keys[i] = digitVirtualKey(s_.view.itemIndex(kHotkeyBindings[i].box));
    }
    RegisterHotkeys(keys);
}

void TUSBHIDForm::RegisterHotkeys(const unsigned (&virtualKeys)[kHotkeyCount]) {
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        hotkeyKeys_[i] = virtualKeys[i];
        hotkeyResults_[i] =
            s_.hotkeys.registerHotKey(kHotkeyBindings[i].id, kCtrlAlt, virtualKeys[i]);
    }
    ShowHotkeyStatus();
}

void TUSBHIDForm::ShowHotkeyStatus() {
    // A hotkey that could not be registered does nothing when pressed, and nothing on screen
    // would say why: the tray's tooltip lists the three and which of them work, and a
    // combination that something else holds is reported once. A system that answers later
    // may have changed its answer since the registration.
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        if (auto now = s_.hotkeys.currentResult(kHotkeyBindings[i].id)) {
            hotkeyResults_[i] = std::move(*now);
        }
    }
    std::string toolTip;
    for (std::size_t i = 0; i < kHotkeyCount; ++i) {
        const std::string combination = hotkeyText(hotkeyKeys_[i]);
        toolTip += (i == 0 ? "" : "\n") + combination + ": " + kHotkeyBindings[i].action;
        if (hotkeyResults_[i].ok) {
            ShowTypingCollision(i, combination, toolTip);
            continue;
        }
        // Which of our own hotkeys already holds this combination, if any.
        std::size_t holder = 0;
        while (holder < i &&
               !(hotkeyResults_[holder].ok && hotkeyKeys_[holder] == hotkeyKeys_[i])) {
            ++holder;
        }
        if (holder < i) {
            toolTip +=
                std::string(" (not working: same keys as ") + kHotkeyBindings[holder].action + ")";
            continue;
        }
        const std::string& reason = hotkeyResults_[i].reason;
        toolTip += " (not working: keys taken" + (reason.empty() ? "" : "; " + reason) + ")";
        bool reported = false;
        for (const unsigned key : reportedTakenKeys_) {
            reported = reported || key == hotkeyKeys_[i];
        }
        if (!reported) {
            reportedTakenKeys_.push_back(hotkeyKeys_[i]);
            s_.notices.notice("Sorvane: the hotkey " + combination + " (" +
                              kHotkeyBindings[i].action +
                              ") could not be registered: another program uses it, or this "
                              "keyboard has no such key. Pick another digit in Sorvane's "
                              "window (tray menu, Setting)." +
                              (reason.empty() ? "" : " The system says: " + reason + "."));
        }
    }
    const std::string note = s_.hotkeys.note();
    if (!note.empty()) {
        toolTip += "\n" + note;
    }
    hotkeyStatus_ = toolTip;
    ShowToolTip();
    if (hotkeyStatusChanged_) {
        hotkeyStatusChanged_();
    }
}

void TUSBHIDForm::ShowTypingCollision(std::size_t binding, const std::string& combination,
                                      std::string& toolTip) {
    const std::string typed = s_.hotkeys.alsoTypes(kCtrlAlt, hotkeyKeys_[binding]);
    if (typed.empty()) {
        return;
    }
    toolTip += " (also types " + typed + ")";
    const std::string key = std::to_string(hotkeyKeys_[binding]) + " " + typed;
    for (const std::string& reported : reportedTypingKeys_) {
        if (reported == key) {
            return;
        }
    }
    reportedTypingKeys_.push_back(key);
    s_.notices.notice("Sorvane: " + combination + " also types " + typed +
                      " on this keyboard: pick another digit (tray menu, Setting).");
}

void TUSBHIDForm::KeyboardLayoutChanged() {
    ShowHotkeyStatus();
}

void TUSBHIDForm::UnregisterHotkeys() {
    for (const HotkeyBinding& binding : kHotkeyBindings) {
        s_.hotkeys.unregisterHotKey(binding.id);
    }
}

void TUSBHIDForm::WMHotKey(int id) {
    OutReport = switchReport(0);
    std::vector<unsigned> heldKeys;
    if (const HotkeyBinding* binding = bindingOf(id)) {
        OutReport[2] = binding->target;
        heldKeys.push_back(digitVirtualKey(s_.view.itemIndex(binding->box)));
    }
    heldKeys.push_back(kVkControl);
    heldKeys.push_back(kVkMenu);
    // The switch is about to take the keyboard away: let go of the hotkey's keys here first,
    // so they do not stay held down on this computer.
    s_.keys.releaseKeys(heldKeys);
    s_.sleeper.sleepFor(kReleaseSettleTime);
    if (SendReport() && hooks_) {
        hooks_->switched(OutReport[2], SwitchSource::Hotkey);
    }
}

}  // namespace sorvane
