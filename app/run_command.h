// SPDX-License-Identifier: MIT
// Carries out a command line other than the plain start: help, version, or one switch
// command. Plain C++ over the HID interface, so every platform's entry point can use it.
#pragma once

#include <chrono>
#include <ostream>
#include <string_view>

#include "app/command_line.h"
#include "device/hid_access.h"
#include "hotkeys/user_hooks.h"

namespace sorvane {

// The same wait as a hotkey's before it switches.
inline constexpr std::chrono::milliseconds kSwitchCommandSettle{500};

// Returns the process's exit code. Messages for people go to `out` (help, version) or `err`.
// `hooks`, when given, runs the user's OnSwitch hook once a switch command went out.
int runCommand(const CommandLine& command, IHidAccess& hid, std::ostream& out, std::ostream& err,
               std::string_view version, UserHooks* hooks = nullptr);

}  // namespace sorvane
