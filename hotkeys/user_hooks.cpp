// SPDX-License-Identifier: MIT
#include "hotkeys/user_hooks.h"

#include "base/diagnostics.h"
#include "device/reports.h"
#include "hotkeys/ini_file.h"

namespace sorvane {

bool HookSettings::any() const {
    for (const std::string& command : commands) {
        if (!command.empty()) {
            return true;
        }
    }
    return false;
}

HookSettings readHookSettings(const std::string& settingsPath, IHookLauncher& launcher) {
    HookSettings hooks;
    const IniFile settings(settingsPath);
    for (std::size_t i = 0; i < kHookCount; ++i) {
        hooks.commands[i] = settings.ReadString(kHooksSection, kHookKeys[i], "");
    }
    // Only a file that names a command is looked at: without hooks nothing is refused.
    if (hooks.any()) {
        hooks.unsafe = launcher.unsafeReason(settingsPath);
    }
    return hooks;
}

std::string hookTargetName(std::uint8_t target) {
    switch (target) {
        case kTargetKvm:
            return "kvm";
        case kTargetAudio:
            return "audio";
        case kTargetAll:
            return "all";
        case kTargetPc3:
            return "pc3";
        case kTargetPc4:
            return "pc4";
        default:
            return "";
    }
}

std::string hookSourceName(SwitchSource source) {
    switch (source) {
        case SwitchSource::Hotkey:
            return "hotkey";
        case SwitchSource::Button:
            return "button";
        case SwitchSource::Tray:
            return "tray";
        case SwitchSource::Command:
            return "command";
    }
    return "";
}

std::string hookStatusLines(const HookSettings& hooks) {
    if (!hooks.any()) {
        return "  none ([Hooks] OnSwitch, OnLine, OffLine in the settings file)\n";
    }
    std::string lines;
    for (std::size_t i = 0; i < kHookCount; ++i) {
        lines += std::string("  ") + kHookKeys[i] + ": ";
        if (hooks.commands[i].empty()) {
            lines += "not set\n";
        } else if (!hooks.unsafe.empty()) {
            lines += hooks.commands[i] + " (will not run: " + hooks.unsafe + ")\n";
        } else {
            lines += hooks.commands[i] + " (will run)\n";
        }
    }
    return lines;
}

UserHooks::UserHooks(IHookLauncher& launcher, IUserNotices* notices, std::string settingsPath)
    : launcher_(launcher), notices_(notices), settingsPath_(std::move(settingsPath)) {}

void UserHooks::check() {
    refused(readHookSettings(settingsPath_, launcher_));
}

bool UserHooks::refused(const HookSettings& hooks) {
    if (hooks.unsafe.empty()) {
        unsafeTold_.clear();
        return false;
    }
    if (hooks.unsafe != unsafeTold_) {
        unsafeTold_ = hooks.unsafe;
        if (notices_ != nullptr) {
            notices_->notice("Sorvane: the commands in " + settingsPath_ +
                             " are ignored: " + hooks.unsafe +
                             ". Only a settings file that no one else can change may run "
                             "commands.");
        }
    }
    return true;
}

void UserHooks::switched(std::uint8_t target, SwitchSource source) {
    const std::string name = hookTargetName(target);
    if (name.empty()) {
        return;
    }
    run(Hook::OnSwitch, {{"SORVANE_EVENT", "switch"},
                         {"SORVANE_TARGET", name},
                         {"SORVANE_SOURCE", hookSourceName(source)}});
}

void UserHooks::onLine(const std::string& device) {
    run(Hook::OnLine, {{"SORVANE_EVENT", "online"}, {"SORVANE_DEVICE", device}});
}

void UserHooks::offLine(const std::string& device) {
    run(Hook::OffLine, {{"SORVANE_EVENT", "offline"}, {"SORVANE_DEVICE", device}});
}

void UserHooks::run(Hook hook, const HookEnvironment& environment) {
    const HookSettings hooks = readHookSettings(settingsPath_, launcher_);
    const std::size_t index = static_cast<std::size_t>(hook);
    const std::string& command = hooks.commands[index];
    if (command.empty()) {
        return;
    }
    const std::string key = kHookKeys[index];
    if (refused(hooks)) {
        diagnose("hooks", Severity::Debug, key + ": not run: " + hooks.unsafe);
        return;
    }
    // A slow hook must not pile up runs of itself: while one runs, the next event passes.
    if (runs_[index] && !runs_[index]->finished()) {
        diagnose("hooks", Severity::Debug, key + ": still running, this event is skipped");
        return;
    }
    runs_[index] = launcher_.start(key, command, environment);
}

}  // namespace sorvane
